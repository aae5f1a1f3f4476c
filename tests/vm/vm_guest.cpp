// SPDX-License-Identifier: GPL-3.0-or-later
// Runs inside the test machine, against the kernel's HID stack: starts the uhid bridge, then drives our
// hidraw backend, transport and command wrappers through the kernel, and a whole firmware update as the
// program runs it, and prints one PASS or FAIL line per check. Exit code 0 only when every check ran and
// passed.
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "device/HidrawAccess.h"
#include "device/USBFiture.h"
#include "device/define.h"
#include "service/FirmwareImage.h"
#include "service/FirmwareUpload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// A value read, or -1 for a failed read, for tables of expected answers.
template <typename T>
qint64 Val(std::optional<T> value) {
    // The -1 can mark a failed read because every expected answer in the command table is
    // non-negative. A qint64 holds any 32-bit unsigned answer, such as 0x01040000, without a sign
    // change.
    return value ? qint64(*value) : -1;
}


// Generous: the kernel answers within milliseconds even under emulation; this only keeps a lost
// notification from hanging the machine until the outer time-out.
constexpr int WaitMs = 15000;

// These counters are shared by every Check call, and main's summary line and exit code are read
// from them.
int Checks = 0;
int Failures = 0;

// Every call is counted, including those whose caller then returns 1. Returning ok lets a caller
// stop at once when later checks would depend on this one.
bool Check(bool ok, const QString& what) {
    ++Checks;
    if (!ok)
        ++Failures;
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", qPrintable(what));
    return ok;
}

// The two-space indent keeps notes apart from the PASS and FAIL lines.
void Note(const QString& text) {
    std::printf("  %s\n", qPrintable(text));
}

// Runs the event loop (where arrival and removal are delivered) until done() or the wait ends.
bool WaitFor(const std::function<bool()>& done, int ms = WaitMs) {
    // done() is tested before each slice, so a condition that is already true returns at once
    // without running the event loop.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // A fresh local loop runs for about 10 ms and then quits from the single-shot timer. The
        // time limit is checked between slices, so a wait can overrun by about one slice.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Holds one run of the uhid bridge program. The log is filled only in Stop, so Count gives results
// only after Stop.
struct Bridge {
    QProcess process;
    QByteArray log;

    bool Start(const QString& program, const QStringList& arguments) {
        process.start(program, arguments);
        return process.waitForStarted(WaitMs);
    }
    // SIGTERM: the bridge destroys its device and prints what it was asked.
    bool Stop() {
        process.terminate();
        // The log is read after the process ends, so that the bridge's closing line is included.
        const bool ended = process.waitForFinished(WaitMs);
        log += process.readAllStandardError();
        for (const QByteArray& line : log.split('\n'))
            if (!line.isEmpty())
                Note(QStringLiteral("bridge: ") + QString::fromUtf8(line));
        // A crash, a time-out or a non-zero exit code all count as a failure.
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // From the bridge's closing line "opens=N sets=N gets=N restarts=N"; -1 when missing.
    int Count(const char* name) const {
        // This takes the first "name=digits" in the log. For example, with "opens=0 sets=0" and
        // the name "sets", it gives 0.
        const auto match = QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(name)))
                               .match(QString::fromUtf8(log));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

// One arrival or removal signal, kept in the order the backend sent it.
struct Event {
    bool arrived;
    QString path;
};

QString Describe(const std::vector<Event>& events) {
    QStringList parts;
    for (const Event& e : events)
        parts << (e.arrived ? QStringLiteral("arrived ") : QStringLiteral("removed ")) + e.path;
    // Each event is shown as "arrived P" or "removed P", where P is its path, separated by commas.
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

// Keeps only devices with both instrument ids, in enumeration order; the ordering check below
// depends on that order.
QList<HidDeviceInfo> InstrumentIds(HidAccess& hid) {
    QList<HidDeviceInfo> found;
    for (const HidDeviceInfo& info : hid.Enumerate())
        if (info.vendorId == InstrumentVendorId && info.productId == InstrumentProductId)
            found << info;
    return found;
}

// Turns a setter's result into 1 or 0, so setters can share the qint64 column of the table with
// getters.
qint64 Ok(bool ok) {
    return ok ? 1 : 0;
}

struct CommandCase {
    const char* name;
    std::function<qint64(TUSBFiture&)> call;
    qint64 expected;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line buffering sends each PASS or FAIL line out as soon as it is printed, even if the
    // machine stops later.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString bridgeProgram =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/bin/vardo-uhid-instrument");
    QElapsedTimer clock;
    clock.start();

    HidrawAccess hid;
    std::vector<Event> events;
    QObject::connect(&hid, &HidAccess::DeviceArrived, [&](const QString& path) {
        events.push_back({true, path});
    });
    QObject::connect(&hid, &HidAccess::DeviceRemoved, [&](const QString& path) {
        events.push_back({false, path});
    });
    // Whether udevd is running changes only the wording of the message; Watching() must be true in
    // either case.
    const bool udevd = QFile::exists(QStringLiteral("/run/udev/control"));
    if (!Check(hid.Watching(), QStringLiteral("the backend listens for arrival and removal (%1)")
                                   .arg(udevd ? QStringLiteral("udevd's events")
                                              : QStringLiteral("the kernel's events, no udevd"))))
        return 1;
    // Counts the arrivals among the events recorded since the last clear; the wait conditions
    // compare against this count.
    auto arrivals = [&] {
        return std::count_if(events.begin(), events.end(), [](const Event& e) { return e.arrived; });
    };

    // The device with the instrument's ids and a 64-byte feature report comes first, so that it is the
    // first candidate a search meets.
    Bridge shortDevice, instrument;
    // The short device is started and awaited alone, so its arrival is always events[0] before the
    // instrument appears.
    const bool shortUp = shortDevice.Start(bridgeProgram, {QStringLiteral("--short-report")}) &&
                         WaitFor([&] { return arrivals() == 1; });
    if (!Check(shortUp, QStringLiteral("arrival of the 64-byte device seen: ") + Describe(events)))
        return 1;
    const bool instrumentUp = instrument.Start(bridgeProgram, {}) && WaitFor([&] { return arrivals() == 2; });
    if (!Check(instrumentUp, QStringLiteral("arrival of the instrument seen: ") + Describe(events)))
        return 1;

    const QList<HidDeviceInfo> found = InstrumentIds(hid);
    QString instrumentPath, shortPath;
    for (const HidDeviceInfo& info : found) {
        Note(QStringLiteral("enumerated %1 %2:%3 feature report length %4")
                 .arg(info.path)
                 .arg(info.vendorId, 4, 16, QLatin1Char('0'))
                 .arg(info.productId, 4, 16, QLatin1Char('0'))
                 .arg(info.featureReportLength));
        (info.featureReportLength == 65 ? instrumentPath : shortPath) = info.path;
    }
    // This also requires that enumeration lists the short device first and that the arrival order
    // matched the start order.
    if (!Check(
            found.size() == 2 && !instrumentPath.isEmpty() && !shortPath.isEmpty() &&
                found.first().path == shortPath && events[0].path == shortPath &&
                events[1].path == instrumentPath,
            QStringLiteral(
                "enumeration: the 64-byte device first, then the instrument with feature report length 65")))
        return 1;

    // Incremented by the transports' callbacks. Later checks compare them with snapshots taken
    // before a restart or a removal.
    int mainConnects = 0, mainDisconnects = 0, bootConnects = 0;
    // Our own transports; they go before the device link's update (see there) and the main one comes
    // back for the removal at the end.
    std::optional<TUSBFiture> usb, boot;
    // Kept as a lambda so that usb can be rebuilt after it is reset for the device-link update.
    auto openMain = [&] {
        usb.emplace(
            hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId, [&] { ++mainConnects; },
            [&] { ++mainDisconnects; });
    };
    openMain();
    // This transport uses the boot loader's device id and gets only a connect callback.
    boot.emplace(hid, InstrumentProductId, InstrumentVendorId, BootLoaderDeviceId, [&] { ++bootConnects; });
    if (!Check(usb->UsbOpen() && usb->Connectet() && mainConnects == 1,
               QStringLiteral("the probe connects the main transport")))
        return 1;
    // This check is not fatal, since the main transport is all the next steps need.
    Check(!boot->UsbOpen() && !boot->Connectet(), QStringLiteral("the boot transport finds no boot loader"));

    // A transfer of many answer reports: the instrument's demonstration log in channel 0, streamed in
    // blocks until one of status 0.
    {
        const bool selected = SetLogChannel(*usb, 0);
        // value_or(0) makes a failed size read fail the size > 0 check.
        const uint32_t size = GetLogSize(*usb).value_or(0);
        uint32_t streamed = 0;
        int blocks = 0;
        bool ok = StartLogRead(*usb);
        TRetortLog block{};
        // The 10000-block limit stops the loop if a device never sends a block with status 0.
        while (ok && blocks < 10000) {
            ok = ReadLogBlock(*usb, block);
            ++blocks;
            if (!ok || block.status == 0)
                break;
            // Only blocks before the final status-0 block are counted. So streamed must cover the
            // size but stay less than one buffer above it; for example, a 1000-byte log with
            // 256-byte buffers needs 4 blocks, and 1024 lies in [1000, 1256).
            streamed += sizeof block.buffer;
        }
        Check(selected && size > 0 && ok && block.status == 0 && streamed >= size &&
                  streamed < size + sizeof block.buffer,
              QStringLiteral("log stream: %1 blocks carry the %2 log bytes GetLogSize announced")
                  .arg(blocks)
                  .arg(size));
    }

    // Answers of the simulated instrument as it starts (SimInstrument's defaults).
    uint8_t max[3] = {};
    // Both list cases share this buffer and ask for 20 bytes. Each picks one 32-bit little-endian
    // entry: offset 16 is entry 4 and offset 8 is entry 2.
    uint8_t list[64] = {};
    // The table runs in order on one transport. Each Set comes before its Get, which expects the
    // value just written, and GetSenseIndex gives 1 before SetSenseIndex 3 and 3 after it.
    const CommandCase cases[] = {
        {"GetDeviceID", [](TUSBFiture& u) { return Val(GetDeviceID(u)); }, MainFirmwareDeviceId},
        {"GetVersion", [](TUSBFiture& u) { return Val(GetVersion(u)); }, 0x01040000},
        {"GetSenseMaker", [](TUSBFiture& u) { return Val(GetSenseMaker(u)); }, SenseMakerBosch},
        {"GetSenseIndex", [](TUSBFiture& u) { return Val(GetSenseIndex(u)); }, 1},
        {"GetBoschCount", [](TUSBFiture& u) { return Val(GetBoschCount(u)); }, 5},
        {"GetBoschList [4]",
         [&](TUSBFiture& u) {
             return GetBoschList(u, list, 20) ? qFromLittleEndian<quint32>(list + 16) : -1;
         },
         0x01010898},
        {"GetDensoList [2]",
         [&](TUSBFiture& u) { return GetDensoList(u, list, 20) ? qFromLittleEndian<quint32>(list + 8) : -1; },
         0x02010708},
        {"SetSenseIndex 3", [](TUSBFiture& u) { return Ok(SetSenseIndex(u, 3)); }, 1},
        {"GetSenseIndex", [](TUSBFiture& u) { return Val(GetSenseIndex(u)); }, 3},
        {"SetPressureMax 0x1234", [](TUSBFiture& u) { return Ok(SetPressureMax(u, 0x1234)); }, 1},
        {"GetPressureMax",
         [&](TUSBFiture& u) { return GetPressureMax(u, max) ? max[0] | max[1] << 8 | max[2] << 16 : -1; },
         0xF01234},
        {"SetStartRange 300", [](TUSBFiture& u) { return Ok(SetStartRange(u, 300)); }, 1},
        {"GetStartRange", [](TUSBFiture& u) { return Val(GetStartRange(u)); }, 300},
        {"SetLogTime 5000", [](TUSBFiture& u) { return Ok(SetLogTime(u, 5000)); }, 1},
        {"GetLogTime 1", [](TUSBFiture& u) { return Val(GetLogTime(u, LogModeCompression)); }, 5000},
        {"GetFlashType", [](TUSBFiture& u) { return Val(GetFlashType(u)); }, 3},
        {"GetBattery", [](TUSBFiture& u) { return Val(GetBattery(u)); }, 4},
    };
    // A failed case does not stop the loop. A failed read prints as 0x-1, because arg writes -1 in
    // base 16 as "-1".
    for (const CommandCase& c : cases) {
        const qint64 result = c.call(*usb);
        Check(result == c.expected, QStringLiteral("%1 through the kernel gave 0x%2, expected 0x%3")
                                        .arg(QLatin1String(c.name))
                                        .arg(result, 0, 16)
                                        .arg(c.expected, 0, 16));
    }

    // Round trips through the kernel: one command report and one answer report each.
    {
        constexpr int Rounds = 2000;
        QElapsedTimer timer;
        std::vector<qint64> ns;
        ns.reserve(Rounds);
        int right = 0;
        for (int i = 0; i < Rounds; ++i) {
            // The timer is restarted each round, so each sample covers exactly one exchange.
            timer.start();
            right += GetDeviceID(*usb) == MainFirmwareDeviceId;
            ns.push_back(timer.nsecsElapsed());
        }
        Check(right == Rounds,
              QStringLiteral("%1 of %2 GetDeviceID exchanges answered").arg(right).arg(Rounds));
        // After sorting, index 1000 is the median, index 1980 is the 99th percentile and the last
        // entry is the maximum. The TIMING line is printed but is not a check.
        const double mean = std::accumulate(ns.begin(), ns.end(), 0.0) / Rounds;
        std::sort(ns.begin(), ns.end());
        std::printf(
            "TIMING: feature round trip (SetFeature + GetFeature) over %d: mean %.1f us, median %.1f us, "
            "99th percentile %.1f us, max %.1f us\n",
            Rounds, mean / 1000, ns[Rounds / 2] / 1000.0, ns[Rounds * 99 / 100] / 1000.0, ns.back() / 1000.0);
    }

    // The instrument restarts as its boot loader: removal, then the arrival of the loader.
    events.clear();
    const int disconnectsBefore = mainDisconnects;
    Check(EnterLoader(*usb), QStringLiteral("EnterLoader accepted by the instrument"));
    // Waits both for the boot transport's own connect and for at least one arrival since the
    // clear.
    const bool bootUp = WaitFor([&] { return boot->Connectet() && arrivals() >= 1; });
    Check(bootUp && bootConnects == 1, QStringLiteral("boot transport connected on the loader's arrival"));
    // The first event must be the instrument's removal and the last must be an arrival.
    Check(!events.empty() && !events.front().arrived && events.front().path == instrumentPath &&
              events.back().arrived,
          QStringLiteral("removal, then arrival seen by the backend: ") + Describe(events));
    Check(!usb->Connectet() && mainDisconnects > disconnectsBefore,
          QStringLiteral("main transport disconnected"));
    Check(!usb->UsbOpen(), QStringLiteral("the main transport's search fails while the boot loader is up"));
    Check(boot->UsbOpen() && GetDeviceID(*boot) == BootLoaderDeviceId && GetVersion(*boot) == 0x01000000,
          QStringLiteral("boot loader answers its id 0x5A12 and version 1.0.0.0"));

    // A firmware upload: the loader restarts as main firmware with the uploaded version.
    events.clear();
    const uint32_t imageLength = 1000;
    const uint32_t newVersion = 0x01050007;
    // The buffer is 1024 bytes: 1000 pattern bytes, then the version at offsets 1000 to 1003, then
    // zeros. For example, byte 40 is 280 truncated to 24.
    QByteArray data(1024, 0);
    for (uint32_t i = 0; i < imageLength; ++i)
        data[i] = char(i * 7);
    qToLittleEndian<quint32>(newVersion, data.data() + imageLength);
    // StartFirmwareLoad is told 1000 bytes, while SetData sends the whole 1024-byte buffer.
    Check(StartFirmwareLoad(*boot, imageLength) && boot->SetData(data.constData(), uint32_t(data.size())),
          QStringLiteral("firmware image sent to the boot loader"));
    // The existing usb object reconnects through its own callbacks when the restarted firmware
    // arrives.
    const bool mainUp = WaitFor([&] { return usb->Connectet() && arrivals() >= 1; });
    Check(mainUp && !boot->Connectet(),
          QStringLiteral("main transport reconnected after the upload: ") + Describe(events));
    Check(GetVersion(*usb) == newVersion, QStringLiteral("the instrument runs the uploaded version"));

    // The whole update as the program runs it: FirmwareUpload on a device link, with the program's own
    // image. Once the upload has begun the boot loader takes every report as image data, so the link's
    // transports must be the only ones left: ours would probe the loader on its arrival.
    boot.reset();
    usb.reset();
    {
        // The program's image is read from its compiled-in Qt resource. If the resource cannot be
        // opened, image is nullopt and the check fails.
        QFile resource(QStringLiteral(":/rcdata/UPD"));
        const std::optional<FirmwareImage> image = resource.open(QIODevice::ReadOnly)
                                                       ? FirmwareImage::FromResource(resource.readAll())
                                                       : std::nullopt;
        // The image's version must differ from the one uploaded by hand, or the later version
        // check would pass even if no update happened.
        if (!Check(image && image->Version() != newVersion,
                   QStringLiteral("the program's firmware image: %1 bytes, %2 blocks, version 0x%3")
                       .arg(image ? image->Length() : 0)
                       .arg(image ? image->BlockCount() : 0)
                       .arg(image ? image->Version() : 0, 0, 16)))
            return 1;

        DeviceLink link(hid);
        std::optional<uint32_t> versionBefore;
        // Only the first snapshot is kept. A missing version becomes 0, which fails the comparison
        // below.
        QObject::connect(&link, &DeviceLink::MainConnected, &link, [&](const InstrumentSnapshot& snapshot) {
            if (!versionBefore)
                versionBefore = snapshot.version.value_or(0);
        });
        link.Start();
        // Connected() turns true from its own queued call, which can be handled before ours: wait for both.
        const bool linked = WaitFor([&] { return link.Connected() && versionBefore; });
        // The instrument should still be running the version uploaded by hand earlier.
        if (!Check(linked && versionBefore == newVersion,
                   QStringLiteral("the device link connects the instrument, version 0x%1")
                       .arg(versionBefore.value_or(0), 0, 16)))
            return 1;

        FirmwareUpload upload(link);
        // Its own limits below ours, so that a lost arrival shows as its outcome.
        upload.LoaderWaitMs = WaitMs;
        // The loader wait and the return wait add up to 2 * WaitMs, well inside the 4 * WaitMs
        // given to the whole update below.
        upload.ReturnWaitMs = WaitMs;
        QList<FirmwareUpload::Stage> stages;
        QElapsedTimer uploadClock;
        qint64 uploadNs = -1, updateNs = -1;
        // uploadNs measures from Uploading to WaitingForInstrument. The isValid guard leaves it at
        // -1 if Uploading was never reported.
        QObject::connect(&upload, &FirmwareUpload::StageChanged, [&](FirmwareUpload::Stage stage) {
            stages << stage;
            if (stage == FirmwareUpload::Stage::Uploading)
                uploadClock.start();
            else if (stage == FirmwareUpload::Stage::WaitingForInstrument && uploadClock.isValid())
                uploadNs = uploadClock.nsecsElapsed();
        });
        // Starting at -1 lets the first report pass. Equal values in a row still count as rising.
        int lastPercent = -1;
        bool rising = true;
        QObject::connect(&upload, &FirmwareUpload::Progress, [&](int percent) {
            rising = rising && percent >= lastPercent;
            lastPercent = percent;
        });
        std::optional<FirmwareUpload::Outcome> outcome;
        QObject::connect(&upload, &FirmwareUpload::Finished, [&](FirmwareUpload::Outcome o) { outcome = o; });

        QElapsedTimer updateClock;
        updateClock.start();
        const bool started = upload.Start(*image);
        const bool ended = WaitFor([&] { return outcome.has_value(); }, 4 * WaitMs);
        updateNs = updateClock.nsecsElapsed();
        using Stage = FirmwareUpload::Stage;
        // The comparison is exact, so a stage that is repeated or added fails the check.
        const QList<Stage> expectedStages = {Stage::WaitingForLoader, Stage::Uploading,
                                             Stage::WaitingForInstrument, Stage::Idle};
        Check(started && ended && outcome == FirmwareUpload::Outcome::Done && stages == expectedStages,
              QStringLiteral("firmware update through the device link ended %1, through the boot loader")
                  .arg(QLatin1String(
                      outcome ? QMetaEnum::fromType<FirmwareUpload::Outcome>().valueToKey(int(*outcome))
                              : "not at all")));
        // Both the upload's own count and the blocks it sent must match the image's block count.
        Check(upload.BlocksSent() == image->BlockCount() && upload.BlockCount() == image->BlockCount() &&
                  lastPercent == 100 && rising,
              QStringLiteral("%1 of %2 blocks sent, the gauge rose to %3")
                  .arg(upload.BlocksSent())
                  .arg(image->BlockCount())
                  .arg(lastPercent));
        Check(upload.NewVersion() == image->Version() && link.Connected(),
              QStringLiteral("the instrument is back with the image's version, read as 0x%1")
                  .arg(upload.NewVersion().value_or(0), 0, 16));
        // KiB/s is blocks times BlockSize over 1024, divided by seconds. When uploadNs is -1 or 0
        // the rate prints as 0.
        std::printf(
            "TIMING: firmware upload through the device link: %d blocks of %d bytes in %.1f ms (%.1f KiB/s); "
            "whole update %.1f ms\n",
            upload.BlocksSent(), FirmwareImage::BlockSize, uploadNs / 1e6,
            uploadNs > 0 ? upload.BlocksSent() * FirmwareImage::BlockSize / 1024.0 / (uploadNs / 1e9) : 0.0,
            updateNs / 1e6);
    }
    // The link was destroyed at the end of the block, so usb is the only transport again;
    // mainConnects keeps counting from before.
    openMain();
    Check(usb->UsbOpen() && usb->Connectet(),
          QStringLiteral("the main transport connects again after the update"));

    // Destroying the device is a removal like unplugging.
    events.clear();
    const int disconnectsBeforeStop = mainDisconnects;
    // Stop sends SIGTERM, and the bridge's removal of its device reaches usb's disconnect
    // callback.
    Check(instrument.Stop(), QStringLiteral("bridge destroyed the instrument and ended"));
    const bool gone = WaitFor([&] { return mainDisconnects > disconnectsBeforeStop; });
    Check(gone && !usb->Connectet() && !events.empty() && !events.back().arrived,
          QStringLiteral("removal seen, main transport disconnected: ") + Describe(events));
    const QList<HidDeviceInfo> left = InstrumentIds(hid);
    Check(left.size() == 1 && left.first().path == shortPath,
          QStringLiteral("only the 64-byte device is left"));
    // Four restarts: to the loader and back for the manual upload, and again for the device-link
    // update.
    Check(instrument.Count("restarts") == 4,
          QStringLiteral("the instrument restarted four times (to the loader and back, for each upload)"));

    // Count returns -1 when the bridge printed no closing line, so a missing line fails this check
    // as well.
    Check(shortDevice.Stop() && shortDevice.Count("opens") == 0 && shortDevice.Count("sets") == 0,
          QStringLiteral("the 64-byte device was never opened nor sent a report"));

    std::printf("guest checks took %.2f s\n", clock.elapsed() / 1000.0);
    if (Failures == 0)
        std::printf("VX-VM PASS: %d checks\n", Checks);
    else
        std::printf("VX-VM FAIL: %d of %d checks failed\n", Failures, Checks);
    // The exit code is 0 only if no check failed. An early return 1 never reaches the summary
    // line.
    return Failures == 0 ? 0 : 1;
}
