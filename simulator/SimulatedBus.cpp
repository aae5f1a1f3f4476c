// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/SimulatedBus.h"

#include "simulator/SimProtocol.h"

#include <QMetaObject>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstring>

const QString SimulatedBus::InstrumentPath = QStringLiteral("sim://instrument");

namespace {

// These ids and this length all differ from the instrument's, so a filter on vendor and product
// alone rejects these devices before any transfer is tried.
constexpr uint16_t OtherVendorId = 0x046D;
constexpr uint16_t OtherProductId = 0xC52B;
constexpr int OtherReportLength = 20;
// One byte short of the instrument's 65, that is 64: a short-report device carries the right ids,
// so only this length tells it apart.
constexpr int ShortReportLength = SimProtocol::ReportLength - 1;

} // namespace

SimulatedBus::SimulatedBus(SimClock* clock, QObject* parent)
    : HidAccess(parent), clock_(clock), instrument_(clock) {}

SimulatedBus::~SimulatedBus() = default;

// ---- HidAccess ----

QList<HidDeviceInfo> SimulatedBus::Enumerate() {
    QMutexLocker lock(&mutex_);
    QList<HidDeviceInfo> list;
    // devices_ is in plug order and a re-enumerated instrument keeps its slot, so the order
    // changes only when a device is plugged or unplugged.
    for (const Device& device : devices_) {
        HidDeviceInfo info;
        info.path = device.path;
        const bool ours = device.kind != Kind::Other;
        // ShortReport and Foreign devices count as ours here: they show the instrument's vendor
        // and product and differ only in length or probe answer.
        info.vendorId = ours ? SimProtocol::VendorId : OtherVendorId;
        info.productId = ours ? SimProtocol::ProductId : OtherProductId;
        // For example Other gives 20, ShortReport 64, and both Instrument and Foreign 65.
        info.featureReportLength = device.kind == Kind::Other         ? OtherReportLength
                                   : device.kind == Kind::ShortReport ? ShortReportLength
                                                                      : SimProtocol::ReportLength;
        list << info;
    }
    return list;
}

HidAccess::Handle SimulatedBus::Open(const QString& path) {
    QMutexLocker lock(&mutex_);
    for (const Device& device : devices_) {
        if (device.path == path) {
            // nextHandle_ starts at 1, so 0 is never issued and can mean an unknown path; the
            // handle remembers the device's current generation, which DeviceFor later compares.
            const Handle handle = nextHandle_++;
            handles_.insert(handle, OpenHandle{path, device.generation});
            return handle;
        }
    }
    // No device under this path: no handle is made.
    return 0;
}

void SimulatedBus::Close(Handle handle) {
    QMutexLocker lock(&mutex_);
    // Removing an unknown handle does nothing; the device and other handles to it are untouched.
    handles_.remove(handle);
}

template <typename Exchange>
bool SimulatedBus::Transfer(TrafficEntry::Direction direction, Handle handle, const uint8_t* report,
                            std::size_t length, Exchange&& exchange) {
    // The sleep happens before the lock is taken, so other threads keep using the bus meanwhile;
    // delayMs_ is atomic for that reason.
    if (const int delay = delayMs_.load(); delay > 0)
        QThread::msleep(delay);
    QList<Notice> notices;
    bool ok = false;
    {
        QMutexLocker lock(&mutex_);
        // Taken before the exchange, which may unplug or re-enumerate; an unknown handle gives an
        // empty path in the record.
        const QString path = handles_.value(handle).path;
        // Fault countdowns run before the device is looked up, so every transfer counts, even one
        // on a stale handle; an unplug fired here makes this very transfer find no instrument.
        if (BeginTransfer(notices)) {
            // A null buffer or zero length fails without reaching the device, but is still counted
            // and recorded.
            if (Device* device = DeviceFor(handle); device && report && length > 0)
                ok = exchange(*device, notices);
        }
        // After the exchange, so that a read is recorded with what it read.
        Record(direction, path, report, length, ok);
    }
    // Always queued: a restart caused by this transfer must not reach the transport while it is
    // still inside SetFeature or GetFeature.
    Notify(notices, true);
    return ok;
}

bool SimulatedBus::SetFeature(Handle handle, const uint8_t* report, std::size_t length) {
    return Transfer(TrafficEntry::Out, handle, report, length, [&](Device& device, QList<Notice>& notices) {
        return SendLocked(device, report, length, notices);
    });
}

bool SimulatedBus::GetFeature(Handle handle, uint8_t* report, std::size_t length) {
    return Transfer(TrafficEntry::In, handle, report, length,
                    [&](Device& device, QList<Notice>&) { return ReceiveLocked(device, report, length); });
}

// ---- plugging ----

void SimulatedBus::PlugInstrument(bool asLoader) {
    QList<Notice> notices;
    {
        QMutexLocker lock(&mutex_);
        // Already plugged: return before any restart, so the instrument's state and its open
        // handles stay as they are.
        if (std::any_of(devices_.begin(), devices_.end(),
                        [](const Device& d) { return d.kind == Kind::Instrument; }))
            return;
        // A boot loader starts afresh on every connection: an upload cut off by the unplug is dropped.
        if (asLoader)
            instrument_.RestartAsLoader();
        else if (!asLoader && instrument_.InLoader())
            instrument_.RestartAsMain();
        Device device;
        device.path = InstrumentPath;
        device.kind = Kind::Instrument;
        // PlugLocked gives the device a fresh generation, so handles opened before an unplug stay
        // dead after the replug.
        PlugLocked(device, notices);
    }
    Notify(notices, false);
}

void SimulatedBus::UnplugInstrument() {
    UnplugDevice(InstrumentPath);
}

bool SimulatedBus::InstrumentPresent() const {
    QMutexLocker lock(&mutex_);
    return std::any_of(devices_.begin(), devices_.end(),
                       [](const Device& d) { return d.kind == Kind::Instrument; });
}

bool SimulatedBus::InstrumentInLoader() const {
    QMutexLocker lock(&mutex_);
    return instrument_.InLoader();
}

void SimulatedBus::SwitchToLoader() {
    QList<Notice> notices;
    {
        QMutexLocker lock(&mutex_);
        // If the instrument is unplugged, it still restarts below but ReenumerateInstrumentLocked
        // finds no device and makes no notices.
        if (instrument_.InLoader())
            return;
        instrument_.RestartAsLoader();
        ReenumerateInstrumentLocked(notices);
    }
    Notify(notices, false);
}

void SimulatedBus::SwitchToMainFirmware() {
    QList<Notice> notices;
    {
        QMutexLocker lock(&mutex_);
        if (!instrument_.InLoader())
            return;
        instrument_.RestartAsMain();
        ReenumerateInstrumentLocked(notices);
    }
    Notify(notices, false);
}

QString SimulatedBus::PlugOtherDevice() {
    return PlugNumbered(QStringLiteral("sim://other-"), Kind::Other);
}

QString SimulatedBus::PlugShortReportDevice() {
    return PlugNumbered(QStringLiteral("sim://short-"), Kind::ShortReport);
}

QString SimulatedBus::PlugForeignDevice(uint16_t deviceId) {
    return PlugNumbered(QStringLiteral("sim://foreign-"), Kind::Foreign, deviceId);
}

QString SimulatedBus::PlugNumbered(const QString& stem, Kind kind, uint16_t foreignId) {
    QList<Notice> notices;
    Device device;
    {
        QMutexLocker lock(&mutex_);
        // The suffix counter is shared by all stems, so plugging other, short, other gives
        // other-1, short-2, other-3.
        device.path = NextPath(stem);
        device.kind = kind;
        device.foreignId = foreignId;
        PlugLocked(device, notices);
    }
    Notify(notices, false);
    // device is a local copy, so its path can be read after the lock is released.
    return device.path;
}

void SimulatedBus::UnplugDevice(const QString& path) {
    QList<Notice> notices;
    {
        QMutexLocker lock(&mutex_);
        // An unknown path makes no notice and nothing is emitted; handles to a removed device stay
        // in handles_ but DeviceFor no longer matches them.
        UnplugLocked(path, notices);
    }
    Notify(notices, false);
}

QStringList SimulatedBus::OtherDevicePaths() const {
    QMutexLocker lock(&mutex_);
    QStringList paths;
    for (const Device& device : devices_)
        if (device.kind == Kind::Other)
            paths << device.path;
    return paths;
}

// ---- faults and traffic ----

void SimulatedBus::FailNextTransfers(int count) {
    QMutexLocker lock(&mutex_);
    // Replaces any earlier count rather than adding to it; a negative count is clamped to 0, which
    // cancels.
    failRemaining_ = std::max(0, count);
}

void SimulatedBus::FailTransferAt(int transfer) {
    QMutexLocker lock(&mutex_);
    // For example 3 makes the third transfer from now fail; 0 cancels a pending one.
    failCountdown_ = std::max(0, transfer);
}

void SimulatedBus::UnplugAtTransfer(int transfer) {
    QMutexLocker lock(&mutex_);
    // Same counting as FailTransferAt; 0 cancels.
    unplugCountdown_ = std::max(0, transfer);
}

void SimulatedBus::SetTransferDelayMs(int ms) {
    delayMs_.store(std::max(0, ms));
}

void SimulatedBus::SetRecording(bool on) {
    QMutexLocker lock(&mutex_);
    recording_ = on;
}

bool SimulatedBus::Recording() const {
    QMutexLocker lock(&mutex_);
    return recording_;
}

QList<SimulatedBus::TrafficEntry> SimulatedBus::Traffic() const {
    QMutexLocker lock(&mutex_);
    QList<TrafficEntry> list;
    // With MaxTraffic 8192, after 8194 records trafficNext_ is 2, so the list starts at
    // traffic_[2] and ends at traffic_[1].
    list.reserve(static_cast<qsizetype>(traffic_.size()));
    // trafficNext_ is 0 until the ring is full, and the oldest entry after that.
    for (std::size_t i = 0; i < traffic_.size(); ++i)
        list << traffic_[(trafficNext_ + i) % traffic_.size()];
    return list;
}

void SimulatedBus::ClearTraffic() {
    QMutexLocker lock(&mutex_);
    traffic_.clear();
    trafficNext_ = 0;
}

// ---- with the lock held ----

void SimulatedBus::PlugLocked(Device device, QList<Notice>& notices) {
    // Every plug takes a new generation, so a device unplugged and replugged under the same path
    // is not reachable through old handles.
    device.generation = nextGeneration_++;
    notices << Notice{true, device.path};
    devices_ << device;
}

void SimulatedBus::UnplugLocked(const QString& path, QList<Notice>& notices) {
    // Paths are unique: NextPath never repeats and a second instrument is refused, so erasing the
    // first match removes the device.
    const auto it =
        std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.path == path; });
    if (it == devices_.end())
        return;
    devices_.erase(it);
    notices << Notice{false, path};
}

// The instrument restarted: the old node goes, a new one comes at the same place in the list.
void SimulatedBus::ReenumerateInstrumentLocked(QList<Notice>& notices) {
    for (Device& device : devices_) {
        if (device.kind == Kind::Instrument) {
            // Removal goes first, then arrival, so a listener drops the old node before it sees
            // the new one; the fresh generation invalidates every handle opened before.
            device.generation = nextGeneration_++;
            notices << Notice{false, device.path} << Notice{true, device.path};
        }
    }
}

SimulatedBus::Device* SimulatedBus::DeviceFor(Handle handle) {
    const auto open = handles_.constFind(handle);
    if (open == handles_.constEnd())
        return nullptr;
    // Both path and generation must match: a path that was replugged or re-enumerated since Open
    // yields nullptr and the transfer fails.
    for (Device& device : devices_)
        if (device.path == open->path && device.generation == open->generation)
            return &device;
    return nullptr;
}

bool SimulatedBus::BeginTransfer(QList<Notice>& notices) {
    // The unplug comes before the failure checks, so the transfer it lands on also sees the
    // instrument gone.
    if (unplugCountdown_ > 0 && --unplugCountdown_ == 0)
        UnplugLocked(InstrumentPath, notices);
    // While failRemaining_ consumes transfers, failCountdown_ is not decremented, so a
    // FailTransferAt count pauses during them.
    if (failRemaining_ > 0) {
        --failRemaining_;
        return false;
    }
    if (failCountdown_ > 0 && --failCountdown_ == 0)
        return false;
    return true;
}

bool SimulatedBus::SendLocked(Device& device, const uint8_t* report, std::size_t length,
                              QList<Notice>& notices) {
    switch (device.kind) {
    case Kind::Instrument:
        // Any restart reported by the instrument re-enumerates it, yet this SetFeature itself
        // still succeeds.
        if (instrument_.SetFeature(report, length) != SimInstrument::Restart::None)
            ReenumerateInstrumentLocked(notices);
        return true;
    case Kind::ShortReport:
    case Kind::Foreign: {
        device.answer.clear();
        // Byte 0 is the report ID, then Marker, CmdDeviceId and Sub 0; any other command clears
        // the answer, so the next read gives zeros.
        const bool probe = length >= 4 && report[1] == SimProtocol::Marker &&
                           report[2] == SimProtocol::CmdDeviceId && report[3] == 0;
        if (probe) {
            // A short-report device answers like the main firmware; a foreign one gives its own
            // id.
            const uint16_t id = device.kind == Kind::Foreign ? device.foreignId : SimProtocol::MainDeviceId;
            device.answer.resize(2);
            qToLittleEndian<uint16_t>(id, device.answer.data());
        }
        return true;
    }
    case Kind::Other:
        // Unrelated devices refuse every transfer.
        break;
    }
    return false;
}

bool SimulatedBus::ReceiveLocked(Device& device, uint8_t* report, std::size_t length) {
    switch (device.kind) {
    case Kind::Instrument:
        // The instrument always fills the buffer itself, so the read always succeeds.
        instrument_.GetFeature(report, length);
        return true;
    case Kind::ShortReport:
    case Kind::Foreign:
        // Zero everything, then put the answer after byte 0, the report ID: foreign id 0x5A13 puts
        // 0x13 in byte 1 and 0x5A in byte 2.
        std::memset(report, 0, length);
        if (length > 1)
            std::memcpy(report + 1, device.answer.constData(),
                        std::min<std::size_t>(device.answer.size(), length - 1));
        // The answer is read only once; a second read gives zeros.
        device.answer.clear();
        return true;
    case Kind::Other:
        break;
    }
    return false;
}

void SimulatedBus::Record(TrafficEntry::Direction direction, const QString& path, const uint8_t* report,
                          std::size_t length, bool ok) {
    // Turning recording off keeps the ring as it is.
    if (!recording_)
        return;
    // A ring of fixed size, so that a long run neither grows nor moves entries about.
    TrafficEntry* entry = nullptr;
    if (traffic_.size() < std::size_t(MaxTraffic)) {
        entry = &traffic_.emplace_back();
    } else {
        // Full ring: overwrite the oldest entry and advance trafficNext_, which then again names
        // the oldest.
        entry = &traffic_[trafficNext_];
        trafficNext_ = (trafficNext_ + 1) % traffic_.size();
    }
    entry->direction = direction;
    entry->path = path;
    // For In this copies what the device wrote into the buffer, because Record runs after the
    // exchange; a null buffer records an empty report.
    entry->report = report ? QByteArray(reinterpret_cast<const char*>(report), static_cast<qsizetype>(length))
                           : QByteArray();
    entry->ok = ok;
}

QString SimulatedBus::NextPath(const QString& stem) {
    return stem + QString::number(nextSuffix_++);
}

void SimulatedBus::Notify(const QList<Notice>& notices, bool queued) {
    if (notices.isEmpty())
        return;
    // invokeMethod with this as context runs the lambda on the bus object's thread; notices is
    // captured by value, so the caller's list may go out of scope.
    if (queued || QThread::currentThread() != thread())
        QMetaObject::invokeMethod(
            this, [this, notices] { Emit(notices); }, Qt::QueuedConnection);
    else
        Emit(notices);
}

void SimulatedBus::Emit(const QList<Notice>& notices) {
    for (const Notice& notice : notices) {
        // Signals go out in notice order, so a re-enumeration gives DeviceRemoved before
        // DeviceArrived.
        if (notice.arrived)
            emit DeviceArrived(notice.path);
        else
            emit DeviceRemoved(notice.path);
    }
}
