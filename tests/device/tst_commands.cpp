// SPDX-License-Identifier: GPL-3.0-or-later
// Every instrument command: the exact report each wrapper sends, how many answer reads follow, and
// what it hands back, checked against the simulated instrument and the traffic it recorded.
#include "device/FitureFun.h"
#include "simulator/SimulatedBus.h"
#include "device/define.h"

#include <QtTest>
#include <functional>

namespace {

// A value read, or -1 for a failed read, for tables of expected answers.
template <typename T>
qint64 Val(std::optional<T> value) {
    // An empty optional maps to -1, so a failed read never matches a table entry of 0 or more.
    return value ? qint64(*value) : -1;
}


// One row per wrapper. The rows run in table order against one instrument, so each Get row reads
// what the Set row before it stored.
struct CommandCase {
    const char* name;
    const char* sent;  // the report's leading bytes in hex; the rest of the 65 must be zero
    int reads;         // answer reports read after it
    std::function<qint64(TUSBFiture&)> call;
    qint64 expected;   // the wrapper's result
};

// Turns a wrapper's success flag into 1 or 0 so it fits the qint64 result column.
qint64 Ok(bool ok) {
    return ok ? 1 : 0;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with a freshly plugged simulated instrument whose firmware version,
    // battery, sensor tables and flash type are preset. The transport is then opened with the main
    // firmware's device id.
    void init() {
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->PlugInstrument();
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetFirmwareVersion(0x01030004);
            sim.SetBattery(3);
            sim.SetSensorTable(SenseMakerBosch, {0x01000064, 0x01010019, 0x01010640, 0x01010708, 0x01010898});
            sim.SetSensorTable(SenseMakerDenso, {0x02000064, 0x02010708});
            sim.SetFlashType(3);
        });
        FUsb = std::make_unique<TUSBFiture>(*FBus, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        QVERIFY(FUsb->UsbOpen());
    }
    // The transport goes first, before the bus it was built on.
    void cleanup() {
        FUsb.reset();
        FBus.reset();
    }

    void everyWrapperOnTheWire() {
        // These buffers are captured by reference in the lambdas below and outlive the table.
        uint8_t max[3] = {};
        uint8_t memState[7] = {};
        QByteArray list(64, 0);
        TRetortLog block{};
        // SetStartRange 300 is 0x012C, sent little-endian as 2c 01. SetLogTime 5000 is 0x1388,
        // sent as 88 13 00 00. GetBoschList reads 20 bytes, four per entry, so offset 12 holds the
        // fourth entry. GetDensoList's offset 4 holds the second entry. ReadLogBlock sends nothing
        // and only reads. EnterLoader comes last, since the loader test shows the main interface
        // cannot be reopened after it.
        const CommandCase cases[] = {
            {"GetDeviceID", "00550100", 1, [](TUSBFiture& u) { return Val(GetDeviceID(u)); }, 0x5A11},
            {"GetVersion", "00550600", 1, [](TUSBFiture& u) { return Val(GetVersion(u)); }, 0x01030004},
            {"SetPressureMax", "005503023412", 0, [](TUSBFiture& u) { return Ok(SetPressureMax(u, 0x1234)); }, 1},
            {"GetPressureMax", "00550202", 1,
             [&](TUSBFiture& u) { return GetPressureMax(u, max) ? max[0] | max[1] << 8 | max[2] << 16 : -1; },
             0xF01234},
            {"SetSenseIndex", "0055030302", 0, [](TUSBFiture& u) { return Ok(SetSenseIndex(u, 2)); }, 1},
            {"GetSenseIndex", "00550203", 1, [](TUSBFiture& u) { return Val(GetSenseIndex(u)); }, 2},
            {"GetBattery", "00550208", 1, [](TUSBFiture& u) { return Val(GetBattery(u)); }, 3},
            {"SetSenseMaker", "0055030602", 0, [](TUSBFiture& u) { return Ok(SetSenseMaker(u, 2)); }, 1},
            {"GetSenseMaker", "00550209", 1, [](TUSBFiture& u) { return Val(GetSenseMaker(u)); }, 2},
            {"GetGraficSize", "0055020a", 1, [](TUSBFiture& u) { return Val(GetGraficSize(u)); }, 0},
            {"SetGraficRun", "0055030701", 0, [](TUSBFiture& u) { return Ok(SetGraficRun(u, 1)); }, 1},
            {"GetGraficData", "0055020b", 2,
             [&](TUSBFiture& u) { return Ok(GetGraficData(u, list.data(), 65)); }, 1},
            {"GetBoschCount", "00550210", 1, [](TUSBFiture& u) { return Val(GetBoschCount(u)); }, 5},
            {"GetBoschList", "0055020f", 1,
             [&](TUSBFiture& u) { return GetBoschList(u, list.data(), 20) ? qFromLittleEndian<quint32>(list.constData() + 12) : 0; },
             0x01010708},
            {"GetDensoCount", "00550212", 1, [](TUSBFiture& u) { return Val(GetDensoCount(u)); }, 2},
            {"GetDensoList", "00550211", 1,
             [&](TUSBFiture& u) { return GetDensoList(u, list.data(), 8) ? qFromLittleEndian<quint32>(list.constData() + 4) : 0; },
             0x02010708},
            {"SetStartRange", "005503092c01", 0, [](TUSBFiture& u) { return Ok(SetStartRange(u, 300)); }, 1},
            {"GetStartRange", "00550214", 1, [](TUSBFiture& u) { return Val(GetStartRange(u)); }, 300},
            {"SetCilIndex", "0055030d03", 0, [](TUSBFiture& u) { return Ok(SetCilIndex(u, 3)); }, 1},
            {"GetCilIndex", "00550216", 1, [](TUSBFiture& u) { return Val(GetCilIndex(u)); }, 3},
            {"SetLogMode", "0055030c01", 0, [](TUSBFiture& u) { return Ok(SetLogMode(u, LogModeCompression)); }, 1},
            {"GetLogMode", "0055020e", 1, [](TUSBFiture& u) { return Val(GetLogMode(u)); }, 1},
            {"SetLogTime", "0055030a88130000", 0, [](TUSBFiture& u) { return Ok(SetLogTime(u, 5000)); }, 1},
            {"GetLogTime", "0055021301", 1, [](TUSBFiture& u) { return Val(GetLogTime(u, LogModeCompression)); }, 5000},
            {"SetLogChannel", "0055030802", 0, [](TUSBFiture& u) { return Ok(SetLogChannel(u, 2)); }, 1},
            {"GetLogPressureMax", "0055021701", 1, [](TUSBFiture& u) { return Val(GetLogPressureMax(u, 1)); }, 0},
            {"GetLogSize", "0055020c", 1, [](TUSBFiture& u) { return Val(GetLogSize(u)); }, 0},
            {"StartLogRead", "0055020d", 0, [](TUSBFiture& u) { return Ok(StartLogRead(u)); }, 1},
            {"ReadLogBlock", "", 1, [&](TUSBFiture& u) { return ReadLogBlock(u, block) ? block.status : -1; }, 0},
            {"SetRecordParam", "0055030f05", 0, [](TUSBFiture& u) { return Ok(SetRecordParam(u, 5)); }, 1},
            {"SetRecord", "0055030b01", 0, [](TUSBFiture& u) { return Ok(SetRecord(u, 1)); }, 1},
            {"GetRecordState", "00550215", 1, [](TUSBFiture& u) { return Val(GetRecordState(u)); }, 1},
            {"ClearLog", "0055030e", 0, [](TUSBFiture& u) { return Ok(ClearLog(u)); }, 1},
            {"GetFlashState", "00550219", 1, [](TUSBFiture& u) { return Val(GetFlashState(u)); }, 1},
            {"GetFlashType", "0055021c", 1, [](TUSBFiture& u) { return Val(GetFlashType(u)); }, 3},
            {"StartMemTest short", "005503110101", 0, [](TUSBFiture& u) { return Ok(StartMemTest(u, true)); }, 1},
            {"GetMemTestState", "0055021a", 1,
             [&](TUSBFiture& u) { return GetMemTestState(u, memState) ? memState[0] : -1; }, 1},
            {"StartMemTest full", "005503110001", 0, [](TUSBFiture& u) { return Ok(StartMemTest(u, false)); }, 1},
            {"GetPressure", "00550201", 1, [](TUSBFiture& u) { return Val(GetPressure(u)); }, 0x8005},
            {"EnterLoader", "00550400", 0, [](TUSBFiture& u) { return Ok(EnterLoader(u)); }, 1},
        };

        // Each case is checked on its own: the traffic is cleared just before its call and
        // inspected right after it.
        for (const CommandCase& c : cases) {
            // GetPressure is the only row that needs a preset pressure, so the pressure is set
            // just before that row.
            if (QByteArray(c.name) == "GetPressure")
                FBus->WithInstrument([](SimInstrument& sim) { sim.SetConstantPressure(-5); });
            FBus->ClearTraffic();
            const qint64 result = c.call(*FUsb);
            const QList<SimulatedBus::TrafficEntry> traffic = FBus->Traffic();
            const QByteArray sent = QByteArray::fromHex(c.sent);
            // An empty hex string means the wrapper sends no command and only reads.
            const int writes = sent.isEmpty() ? 0 : 1;
            // The count must match exactly, so an extra or missing write or read fails the case.
            QVERIFY2(traffic.size() == writes + c.reads, c.name);
            if (writes) {
                const SimulatedBus::TrafficEntry& out = traffic.first();
                QVERIFY2(out.direction == SimulatedBus::TrafficEntry::Out && out.ok, c.name);
                QByteArray expected = sent;
                // The table gives only the leading bytes. The rest of the 65-byte report must be
                // zero, so the expected report is padded out to full length.
                expected.append(QByteArray(65 - sent.size(), 0));
                QVERIFY2(out.report == expected, qPrintable(QStringLiteral("%1 sent %2")
                                                                .arg(QLatin1String(c.name), out.report.toHex())));
            }
            // Every entry after the command must be a successful read.
            for (int i = writes; i < traffic.size(); ++i)
                QVERIFY2(traffic[i].direction == SimulatedBus::TrafficEntry::In && traffic[i].ok, c.name);
            QVERIFY2(result == c.expected,
                     qPrintable(QStringLiteral("%1 gave %2, expected %3").arg(c.name).arg(result).arg(c.expected)));
        }
    }

    void firmwareLoadAnnouncedToTheLoader() {
        QVERIFY(EnterLoader(*FUsb));
        // Processing events lets the bus deliver the re-enumeration before the boot loader's
        // interface is opened.
        QCoreApplication::processEvents(); // the instrument re-enumerates as its boot loader
        TUSBFiture boot(*FBus, InstrumentProductId, InstrumentVendorId, BootLoaderDeviceId);
        QVERIFY(boot.UsbOpen());
        // The main firmware's device id no longer answers, so reopening the old transport fails.
        QVERIFY(!FUsb->UsbOpen());
        FBus->ClearTraffic();
        // The address 0x00001000 goes out little-endian as 00 10 00 00 after the bytes 00 55 05
        // 00, as one write with no read.
        QVERIFY(StartFirmwareLoad(boot, 0x00001000));
        const QList<SimulatedBus::TrafficEntry> traffic = FBus->Traffic();
        QCOMPARE(traffic.size(), 1);
        QCOMPARE(traffic.first().report.left(8).toHex(), QByteArray("0055050010000000"));
    }

    void failedExchangeGivesNothingAndReadsNoAnswer() {
        FBus->ClearTraffic();
        // Only the next transfer fails, so here it is the command write that fails.
        FBus->FailNextTransfers(1);
        QVERIFY(!GetVersion(*FUsb).has_value());
        QCOMPARE(FBus->Traffic().size(), 1); // the failed command, no answer read
        FBus->FailNextTransfers(1);
        uint8_t max[3] = {9, 9, 9};
        // GetPressureMax reports failure when its transfer fails.
        QVERIFY(!GetPressureMax(*FUsb, max));
        QVERIFY(SetSenseIndex(*FUsb, 1)); // the fault was used up: this one goes through
        // Once the instrument is unplugged, both a set and a get fail.
        FBus->UnplugInstrument();
        QVERIFY(!SetSenseIndex(*FUsb, 1));
        QVERIFY(!GetBattery(*FUsb).has_value());
    }

private:
    // The clock is a member, so it outlives each bus that init builds on it.
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<TUSBFiture> FUsb;
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
