// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/DeviceLink.h"

#include "device/FitureFun.h"
#include "device/USBFiture.h"
#include "device/define.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// The snapshot the window's connect handler works from: the same reads, in the same order, that the
// handler would make itself.
InstrumentSnapshot ReadSnapshot(TUSBFiture& usb) {
    InstrumentSnapshot s;
    s.maker = GetSenseMaker(usb);
    if (s.maker == SenseMakerBosch || s.maker == SenseMakerDenso) {
        const bool bosch = *s.maker == SenseMakerBosch;
        if (const std::optional<uint8_t> count = bosch ? GetBoschCount(usb) : GetDensoCount(usb)) {
            QVector<uint32_t> table(*count, 0);
            // The instrument sends its codes little-endian, as they lie in memory here.
            const uint32_t bytes = uint32_t(*count) * 4;
            if (bosch ? GetBoschList(usb, table.data(), bytes) : GetDensoList(usb, table.data(), bytes))
                s.table = table;
        }
    }
    s.senseIndex = GetSenseIndex(usb);
    s.version = GetVersion(usb);
    if (s.version && *s.version >= 0x01030004)
        s.flashState = GetFlashState(usb);
    return s;
}

} // namespace

// Lives on the device thread: owns the transports there, so that their searches, their transfers and
// their arrival and removal events all happen on that one thread.
class DeviceWorker : public QObject {
public:
    DeviceWorker(HidAccess& hid, DeviceLink& link) : FHid(hid), FLink(link) {}

    void Create() {
        FMain = std::make_unique<TUSBFiture>(FHid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        FBoot = std::make_unique<TUSBFiture>(FHid, InstrumentProductId, InstrumentVendorId, BootLoaderDeviceId);
    }
    // Called from the window's thread while a job may be running here.
    void Abort() {
        if (FMain)
            FMain->Abort();
        if (FBoot)
            FBoot->Abort();
    }
    void Destroy() {
        FMain.reset();
        FBoot.reset();
    }
    void Start() {
        FMain->SetOnConnect([this] {
            InstrumentSnapshot snapshot = ReadSnapshot(*FMain);
            snapshot.again = FMainUp && FMain->usb_Path == FMainPath;
            FMainUp = true;
            FMainPath = FMain->usb_Path;
            emit FLink.MainConnected(snapshot);
        });
        FMain->SetOnDisconnect([this] {
            FMainUp = false;
            emit FLink.MainDisconnected();
        });
        FBoot->SetOnConnect([this] { emit FLink.LoaderArrived(); });
        FBoot->SetOnDisconnect([this] { emit FLink.LoaderGone(); });
        Reopen();
    }
    void Reopen() {
        FMain->UsbOpen();
        FBoot->UsbOpen();
    }
    TUSBFiture& Main() { return *FMain; }
    TUSBFiture& Boot() { return *FBoot; }

private:
    HidAccess& FHid;
    DeviceLink& FLink;
    std::unique_ptr<TUSBFiture> FMain;
    std::unique_ptr<TUSBFiture> FBoot;
    bool FMainUp = false; // the main firmware was reported connected and has not gone since
    QString FMainPath;
};

DeviceLink::DeviceLink(HidAccess& hid, QObject* parent) : QObject(parent) {
    qRegisterMetaType<InstrumentSnapshot>();
    // The state this thread sees changes when the report arrives here, in order with the jobs' results.
    connect(this, &DeviceLink::MainConnected, this, [this] { FConnected = true; }, Qt::QueuedConnection);
    connect(this, &DeviceLink::MainDisconnected, this, [this] { FConnected = false; }, Qt::QueuedConnection);
    connect(this, &DeviceLink::LoaderArrived, this, [this] { FLoaderConnected = true; }, Qt::QueuedConnection);
    connect(this, &DeviceLink::LoaderGone, this, [this] { FLoaderConnected = false; }, Qt::QueuedConnection);

    FThread = new QThread(this);
    FThread->setObjectName(QStringLiteral("device"));
    FWorker = new DeviceWorker(hid, *this);
    FWorker->moveToThread(FThread);
    FThread->start();
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Create(); }, Qt::BlockingQueuedConnection);
}

DeviceLink::~DeviceLink() {
    // A job under way, and those still queued, fail at their next transfer instead of finishing a
    // long read on a slow bus; then the transports close their handles on their own thread.
    FWorker->Abort();
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Destroy(); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FWorker;
}

void DeviceLink::Start() {
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Start(); }, Qt::QueuedConnection);
}

void DeviceLink::Reopen() {
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->Reopen(); }, Qt::QueuedConnection);
}

void DeviceLink::Queue(std::function<void(TUSBFiture&, TUSBFiture&)> work, QObject* context,
                       std::function<void()> done) {
    ++FPending;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        FWorker,
        [this, w = FWorker, work = std::move(work), guard, hasContext, done = std::move(done)] {
            work(w->Main(), w->Boot());
            // Back on the link's thread; the asker may have gone meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, guard, hasContext, done] {
                    --FPending;
                    if (done && (!hasContext || guard))
                        done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DeviceLink::Post(std::function<void(TUSBFiture&)> work) {
    Queue([work = std::move(work)](TUSBFiture& main, TUSBFiture&) { work(main); }, nullptr, {});
}

void DeviceLink::RunWithBoth(std::function<void(TUSBFiture&, TUSBFiture&)> work, QObject* context,
                             std::function<void()> done) {
    Queue(std::move(work), context, std::move(done));
}

bool DeviceLink::WaitIdle(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // A marker job behind everything the device thread has been given; when it is back, so is all
    // before it. What the HID services posted here (an arrival or removal) goes to the device thread
    // first, and jobs that results give need another round: done after two quiet rounds.
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::sendPostedEvents();
        auto back = std::make_shared<bool>(false);
        Queue([](TUSBFiture&, TUSBFiture&) {}, nullptr, [back] { *back = true; });
        while (!*back) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        quiet = FPending == 0 ? quiet + 1 : 0;
    }
    return true;
}
