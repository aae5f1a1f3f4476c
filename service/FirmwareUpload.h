// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/FirmwareImage.h"

#include <QObject>
#include <cstdint>
#include <optional>

class DeviceLink;
class QTimer;

// Puts a firmware image into the instrument, without a window: the main firmware is asked to restart
// as its boot loader, the boot loader is told the image's length and given the image in 512-byte
// blocks, and the instrument restarting with its new firmware is awaited and asked its version.
//
// The upload is one job on the device thread, so nothing else reaches the instrument between its
// blocks; its progress comes back here after every block. Both waits have a time limit and can be
// cancelled. A transfer that makes the instrument restart (the request to enter the boot loader, the
// last block) may fail although the restart worked, so their results are not judged: what counts is
// the instrument arriving in its new guise. A failed block before the last one means the boot loader
// has gone. The boot loader acknowledges nothing, so the version the instrument says when it is back is
// the only proof that the image took.
class FirmwareUpload : public QObject {
    Q_OBJECT
public:
    enum class Stage { Idle, WaitingForLoader, Uploading, WaitingForInstrument };
    Q_ENUM(Stage)
    enum class Outcome {
        Done,          // the instrument is back and says the image's version
        WrongVersion,  // the instrument is back but says another version: the image did not take
        VersionUnread, // the instrument is back but its version could not be read
        NotConnected,  // neither the main firmware nor the boot loader was there: nothing was sent
        LoaderTimeout, // the boot loader did not arrive in time
        LoaderLost,    // the boot loader went away, or refused the image, before the upload ended
        ReturnTimeout, // the image went out, but the instrument did not come back in time
        Cancelled,     // a wait was cancelled
    };
    Q_ENUM(Outcome)

    explicit FirmwareUpload(DeviceLink& link, QObject* parent = nullptr);
    ~FirmwareUpload() override;

    int LoaderWaitMs = 30000;
    int ReturnWaitMs = 60000;

    // Starts an update with image; false (and nothing happens) while one runs. Without an instrument
    // it ends at once with NotConnected, and with a spent boot loader (LoaderSpent) with LoaderLost.
    bool Start(const FirmwareImage& image);
    // Ends a wait with Cancelled; the upload itself cannot be interrupted (the boot loader would be left
    // with part of an image). False when there is no wait to end.
    bool Cancel();

    Stage CurrentStage() const { return FStage; }
    bool Busy() const { return FStage != Stage::Idle; }
    // The version the instrument reported after the last update that came to Done or WrongVersion.
    std::optional<uint32_t> NewVersion() const { return FNewVersion; }
    // The version of the image of the last update started.
    uint32_t ImageVersion() const { return FImageVersion; }
    // Blocks the last upload sent, and how many it had to send.
    int BlocksSent() const { return FBlocksSent; }
    int BlockCount() const { return FBlockCount; }
    // The boot loader that is there now took the start of an upload that it did not restart from: it
    // takes every further report as image data, so a new upload would be written after the old one's
    // bytes. Only the boot loader restarting (unplugged and back, or switched off and on) clears it.
    bool LoaderSpent() const { return FLoaderSpent; }

signals:
    void StageChanged(FirmwareUpload::Stage stage);
    // The gauge, 0..100, after each block.
    void Progress(int percent);
    void Finished(FirmwareUpload::Outcome outcome);

private:
    struct UploadResult;
    void SetStage(Stage stage);
    void BeginUpload();
    void UploadDone(const UploadResult& result);
    void InstrumentArrived();
    void LoaderArrived();
    void ReadVersion();
    void Finish(Outcome outcome);
    void TimedOut();

    DeviceLink& FLink;
    QTimer* FWait = nullptr;
    Stage FStage = Stage::Idle;
    std::optional<FirmwareImage> FImage;
    std::optional<uint32_t> FNewVersion;
    uint32_t FImageVersion = 0;
    bool FMainBack = false; // the main firmware arrived while the upload job was still running
    bool FLoaderSpent = false;
    int FBlocksSent = 0;
    int FBlockCount = 0;
};
