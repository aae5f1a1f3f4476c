// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/HidAccess.h"
#include "simulator/SimClock.h"
#include "simulator/SimInstrument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <type_traits>
#include <vector>

// A virtual HID bus holding the simulated instrument and a few other devices, for the program's
// --simulate mode and for tests. Devices (all listed by Enumerate in the order they were plugged in):
//  - the instrument, "sim://instrument": vendor 0x03EB, product 0x6301, feature report length 65, as main
//    firmware (probe answer 0x5A11) or as boot loader (0x5A12); behaviour in SimInstrument;
//  - unrelated HID devices, "sim://other-N": vendor 0x046D, product 0xC52B, length 20; they refuse every
//    feature transfer;
//  - a device with the right ids but feature report length 64, "sim://short-N", that would otherwise answer
//    the probe like the main firmware, so that only the length check tells it apart;
//  - a device with the right ids and length 65 that answers the probe (1/0) with another device id,
//    "sim://foreign-N", and every other read with zeros.
//
// Handles: Open gives a new handle bound to the device as it is enumerated now. Unplugging a device or its
// re-enumeration (the instrument restarting as boot loader or back) makes every handle opened before fail
// every transfer, like the node of a vanished device; Open the path again to talk to the new device.
//
// Notifications: DeviceRemoved/DeviceArrived are always emitted on the bus object's thread. A change made
// on that thread by a direct call (PlugInstrument, UnplugDevice, ...) is signalled before the call returns;
// a change made from another thread, or caused by a transfer (EnterLoader, the end of a firmware upload,
// UnplugAtTransfer), is queued to the bus's event loop, so a transport never hears of it in the middle of
// its own transfer.
//
// Every public method is thread-safe; one mutex guards the bus and the instrument. Signals are never
// emitted while it is held, so slots may call back into the bus.
class SimulatedBus : public HidAccess {
    Q_OBJECT
public:
    static const QString InstrumentPath;

    struct TrafficEntry {
        enum Direction { Out, In }; // Out = SetFeature (to the device), In = GetFeature
        Direction direction = Out;
        QString path;
        QByteArray report; // the whole report as passed, 65 bytes normally; what was read for In
        bool ok = false;
    };

    explicit SimulatedBus(SimClock* clock, QObject* parent = nullptr);
    ~SimulatedBus() override;

    // HidAccess
    QList<HidDeviceInfo> Enumerate() override;
    Handle Open(const QString& path) override;
    void Close(Handle handle) override;
    bool SetFeature(Handle handle, const uint8_t* report, std::size_t length) override;
    bool GetFeature(Handle handle, uint8_t* report, std::size_t length) override;

    // Plugging. The instrument keeps its state (it runs on its battery) while unplugged; plugged as boot
    // loader it starts afresh, so an upload cut off by the unplug is dropped.
    void PlugInstrument(bool asLoader = false); // no effect while plugged
    void UnplugInstrument();
    bool InstrumentPresent() const;
    bool InstrumentInLoader() const;
    // Restart the instrument in its other guise (removal, then arrival) as if its firmware did it.
    void SwitchToLoader();
    void SwitchToMainFirmware();
    QString PlugOtherDevice();
    QString PlugShortReportDevice();
    QString PlugForeignDevice(uint16_t deviceId = 0x5A13);
    void UnplugDevice(const QString& path);
    QStringList OtherDevicePaths() const; // the unrelated devices plugged now

    // Faults. Counted over all transfers on the bus, from the moment of the call.
    void FailNextTransfers(int count);   // they return false and never reach the device
    void FailTransferAt(int transfer);   // 1 = the next one: that one alone fails
    void UnplugAtTransfer(int transfer); // 1 = the next one: the instrument vanishes just before it
    void SetTransferDelayMs(int ms);     // every transfer sleeps this long first (outside the lock)

    // The record of transfers: on from the start, so that a test can read what a piece of the program
    // sent; a long-running user such as --simulate turns it off. It keeps the most recent MaxTraffic
    // transfers in a ring, oldest first, failed ones included; turning it off keeps what it holds.
    static constexpr int MaxTraffic = 8192;
    void SetRecording(bool on);
    bool Recording() const;
    QList<TrafficEntry> Traffic() const;
    void ClearTraffic();

    // Runs f(SimInstrument&) under the bus's lock: the way to set or inspect the instrument's state.
    template <typename F> auto WithInstrument(F&& f) -> std::invoke_result_t<F, SimInstrument&> {
        QMutexLocker lock(&mutex_);
        return f(instrument_);
    }

private:
    enum class Kind { Instrument, Other, ShortReport, Foreign };
    struct Device {
        QString path;
        Kind kind = Kind::Other;
        uint16_t foreignId = 0;
        quint64 generation = 0;
        QByteArray answer; // the probe answer of a stand-in device, until read
    };
    struct OpenHandle {
        QString path;
        quint64 generation = 0;
    };
    struct Notice {
        bool arrived = false;
        QString path;
    };

    // One transfer in either direction: delay, injected faults, the device's answer (exchange, called with
    // the lock held) and the traffic record, so that both directions follow the same rules.
    template <typename Exchange>
    bool Transfer(TrafficEntry::Direction direction, Handle handle, const uint8_t* report, std::size_t length,
                  Exchange&& exchange);
    // A stand-in device under the next free stem-N path.
    QString PlugNumbered(const QString& stem, Kind kind, uint16_t foreignId = 0);

    // With the lock held; they add the notices to send once it is released.
    void PlugLocked(Device device, QList<Notice>& notices);
    void UnplugLocked(const QString& path, QList<Notice>& notices);
    void ReenumerateInstrumentLocked(QList<Notice>& notices);
    bool BeginTransfer(QList<Notice>& notices);
    bool SendLocked(Device& device, const uint8_t* report, std::size_t length, QList<Notice>& notices);
    bool ReceiveLocked(Device& device, uint8_t* report, std::size_t length);
    Device* DeviceFor(Handle handle);
    void Record(TrafficEntry::Direction direction, const QString& path, const uint8_t* report,
                std::size_t length, bool ok);
    QString NextPath(const QString& stem);
    void Notify(const QList<Notice>& notices, bool queued);
    void Emit(const QList<Notice>& notices);

    mutable QMutex mutex_;
    SimClock* clock_;
    SimInstrument instrument_;
    QList<Device> devices_;
    QHash<Handle, OpenHandle> handles_;
    Handle nextHandle_ = 1;
    quint64 nextGeneration_ = 1;
    int nextSuffix_ = 1;
    bool recording_ = true;
    std::vector<TrafficEntry> traffic_; // grows to MaxTraffic, then overwritten from trafficNext_ on
    std::size_t trafficNext_ = 0;
    int failRemaining_ = 0;
    int failCountdown_ = 0;
    int unplugCountdown_ = 0;
    std::atomic<int> delayMs_{0};
};
