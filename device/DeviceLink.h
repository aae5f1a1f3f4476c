// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class HidAccess;
class QThread;
class TUSBFiture;
class DeviceWorker;

// What the instrument says of itself when its main firmware connects, read on the device thread before
// the window hears of the connection. A read that failed is empty.
struct InstrumentSnapshot {
    std::optional<uint32_t> version;
    std::optional<uint8_t> maker;             // sensor maker: 1 BOSCH, 2 DENSO
    std::optional<QVector<uint32_t>> table;   // the sensor table of that maker
    std::optional<uint8_t> senseIndex;
    std::optional<uint8_t> flashState;        // asked only from firmware 1.3.0.4 on
    // The same instrument was connected before and has stayed: a search found it again (another HID
    // device came or went, or the window asked). What it says is news; nothing was plugged.
    bool again = false;
};
Q_DECLARE_METATYPE(InstrumentSnapshot)

// The one thread that talks to the instrument. It owns both transports (the main firmware and the boot
// loader), hears of HID interfaces coming and going, and runs jobs one after the other in the order they
// were given: a job runs on the device thread with the transports, and its result comes back to the
// thread of the one who asked, through its event loop. The window's thread never waits for a transfer.
//
// A job that runs while the instrument is away, or loses it midway, sees its transfers fail and reports
// that; nothing waits for an instrument that has gone.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    // Both transports look for the same instrument and tell its two firmware states apart by the device
    // id; neither is opened before Start.
    explicit DeviceLink(HidAccess& hid, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Opens both transports; from now on arrival and removal are reported.
    void Start();
    // Searches again for both, reporting the outcome as on arrival.
    void Reopen();

    // As last reported to this thread.
    bool Connected() const { return FConnected; }
    bool LoaderConnected() const { return FLoaderConnected; }

    // Runs work on the device thread with the main firmware's transport, then done with its result on
    // this thread, unless context has gone by then.
    template <typename R>
    void Run(QObject* context, std::function<R(TUSBFiture&)> work, std::function<void(R)> done) {
        auto result = std::make_shared<std::optional<R>>();
        Queue([work = std::move(work), result](TUSBFiture& main, TUSBFiture&) { result->emplace(work(main)); },
              context, [done = std::move(done), result] {
                  if (done && result->has_value())
                      done(std::move(**result));
              });
    }
    // A command whose outcome nobody waits for (the order of the queue is kept all the same).
    void Post(std::function<void(TUSBFiture&)> work);
    // Work with both transports, for the firmware update.
    void RunWithBoth(std::function<void(TUSBFiture& main, TUSBFiture& boot)> work, QObject* context = nullptr,
                     std::function<void()> done = {});

    // Jobs given whose results have not come back yet.
    int Pending() const { return FPending; }
    // Processes this thread's events until every job given so far, and every arrival or removal the
    // device thread has seen, has come back; false when that took longer than timeoutMs.
    bool WaitIdle(int timeoutMs = 5000);

signals:
    void MainConnected(const InstrumentSnapshot& snapshot);
    void MainDisconnected();
    void LoaderArrived();
    void LoaderGone();

private:
    friend class DeviceWorker;
    void Queue(std::function<void(TUSBFiture&, TUSBFiture&)> work, QObject* context, std::function<void()> done);

    QThread* FThread = nullptr;
    DeviceWorker* FWorker = nullptr;
    int FPending = 0;
    bool FConnected = false;
    bool FLoaderConnected = false;
};
