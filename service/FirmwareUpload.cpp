// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/FirmwareUpload.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "device/USBFiture.h"

#include <QPointer>
#include <QTimer>

// Shared through a shared_ptr between the job on the device thread, which fills it in, and
// UploadDone, which reads it after the job has returned.
struct FirmwareUpload::UploadResult {
    bool started = false; // the boot loader took the length
    int blocksSent = 0;   // blocks whose transfer succeeded (the last one counts, whatever it said)
    bool complete = false;
};

FirmwareUpload::FirmwareUpload(DeviceLink& link, QObject* parent) : QObject(parent), FLink(link) {
    FWait = new QTimer(this);
    FWait->setSingleShot(true);
    connect(FWait, &QTimer::timeout, this, &FirmwareUpload::TimedOut);
    connect(&FLink, &DeviceLink::LoaderArrived, this, &FirmwareUpload::LoaderArrived);
    connect(&FLink, &DeviceLink::MainConnected, this, &FirmwareUpload::InstrumentArrived);
    // A boot loader that leaves has restarted, so the next one to arrive takes a fresh upload.
    connect(&FLink, &DeviceLink::LoaderGone, this, [this] { FLoaderSpent = false; });
}

FirmwareUpload::~FirmwareUpload() = default;

bool FirmwareUpload::Start(const FirmwareImage& image) {
    if (Busy())
        return false;
    // The last run's results are cleared before anything else, so NewVersion and BlocksSent
    // describe only this run.
    FImage = image;
    FImageVersion = image.Version();
    FNewVersion.reset();
    FBlocksSent = 0;
    FBlockCount = image.BlockCount();
    if (FLink.Connected()) {
        // The main firmware restarts as its boot loader; the request itself may fail as the instrument
        // leaves the bus, so only the boot loader's arrival tells.
        SetStage(Stage::WaitingForLoader);
        // The time limit starts before the request is posted, so a request lost with the leaving
        // instrument still ends in LoaderTimeout.
        FWait->start(LoaderWaitMs);
        FLink.Post([](TUSBFiture& usb) { EnterLoader(usb); });
        return true;
    }
    if (FLink.LoaderConnected()) {
        if (FLoaderSpent) {
            emit Finished(Outcome::LoaderLost);
            return true;
        }
        BeginUpload();
        return true;
    }
    // Returns true here as well: the update did start, and it ended at once.
    emit Finished(Outcome::NotConnected);
    return true;
}

bool FirmwareUpload::Cancel() {
    // During Uploading the job keeps running on the device thread, so only the two waits can be
    // ended.
    if (FStage != Stage::WaitingForLoader && FStage != Stage::WaitingForInstrument)
        return false;
    Finish(Outcome::Cancelled);
    return true;
}

void FirmwareUpload::SetStage(Stage stage) {
    // Repeated stages are not signalled, so StageChanged marks only real transitions.
    if (FStage == stage)
        return;
    FStage = stage;
    emit StageChanged(stage);
}

void FirmwareUpload::LoaderArrived() {
    // Arrivals outside the wait, such as the boot loader coming back after a finished upload, are
    // ignored.
    if (FStage == Stage::WaitingForLoader)
        BeginUpload();
}

void FirmwareUpload::BeginUpload() {
    FWait->stop();
    // Cleared here so that a main-firmware arrival from before the upload is not taken as the
    // instrument's return.
    FMainBack = false;
    SetStage(Stage::Uploading);
    emit Progress(0);

    auto result = std::make_shared<UploadResult>();
    // Progress posted from the device thread checks this pointer, so it is dropped if the upload
    // object is gone by then.
    const QPointer<FirmwareUpload> self(this);
    DeviceLink* link = &FLink;
    FLink.RunWithBoth(
        [image = *FImage, result, self, link](TUSBFiture&, TUSBFiture& boot) {
            if (!StartFirmwareLoad(boot, image.Length()))
                return;
            result->started = true;
            const int count = image.BlockCount();
            // For a 1000-byte image: if block 0 fails, the job returns with blocksSent 0 and
            // complete false, which gives LoaderLost. If block 1 fails, it still counts and the
            // upload is complete.
            for (int n = 0; n < count; ++n) {
                const QByteArray block = image.Block(n);
                const bool sent = boot.SetData(block.constData(), uint32_t(block.size()));
                // The last block makes the boot loader restart; its transfer may fail with it.
                if (!sent && n + 1 < count)
                    return;
                result->blocksSent = n + 1;
                // Counts whole blocks: for 1000 bytes, block 0 gives 512 * 100 / 1000 = 51, and
                // block 1 gives 102, capped at 100.
                const int percent = FirmwareImage::Percent(uint64_t(n + 1) * FirmwareImage::BlockSize, image.Length());
                // The link outlives every job; the upload may not.
                QMetaObject::invokeMethod(
                    link,
                    [self, percent] {
                        if (self)
                            emit self->Progress(percent);
                    },
                    Qt::QueuedConnection);
            }
            result->complete = true;
        },
        this, [this, result] { UploadDone(*result); });
}

void FirmwareUpload::UploadDone(const UploadResult& result) {
    FBlocksSent = result.blocksSent;
    // Until the boot loader restarts; a complete upload restarts it, and it leaves after this.
    if (result.started)
        FLoaderSpent = true;
    if (!result.complete) {
        Finish(Outcome::LoaderLost);
        return;
    }
    SetStage(Stage::WaitingForInstrument);
    // The main firmware came back while the job ran, and InstrumentArrived only recorded it, so
    // the version is read now without waiting.
    if (FMainBack) {
        ReadVersion();
        return;
    }
    FWait->start(ReturnWaitMs);
}

void FirmwareUpload::InstrumentArrived() {
    if (FStage == Stage::Uploading)
        FMainBack = true;
    else if (FStage == Stage::WaitingForInstrument && FWait->isActive())
        ReadVersion();
}

void FirmwareUpload::ReadVersion() {
    FWait->stop();
    FLink.Run<std::optional<uint32_t>>(
        this, [](TUSBFiture& usb) { return GetVersion(usb); },
        [this](std::optional<uint32_t> version) {
            // A reply that arrives after a cancel or a timeout has already ended the run is
            // dropped.
            if (FStage != Stage::WaitingForInstrument)
                return;
            FNewVersion = version;
            if (!version)
                Finish(Outcome::VersionUnread);
            else
                Finish(*version == FImageVersion ? Outcome::Done : Outcome::WrongVersion);
        });
}

void FirmwareUpload::TimedOut() {
    if (FStage == Stage::WaitingForLoader)
        Finish(Outcome::LoaderTimeout);
    else if (FStage == Stage::WaitingForInstrument)
        Finish(Outcome::ReturnTimeout);
}

void FirmwareUpload::Finish(Outcome outcome) {
    FWait->stop();
    // Dropping the image lets a later Start take a new one. StageChanged(Idle) is emitted before
    // Finished.
    FImage.reset();
    SetStage(Stage::Idle);
    emit Finished(outcome);
}
