// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logs/LogCopyWindow.h"
#include "logs/LogRead.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class TFComprLog;
}

// Copies the instrument's compression log, one channel (cylinder) after the other, into a new folder
// below files/logs/compres/: one file per channel that holds data, one history entry for the copy
// with the maximum of each such channel. The name is asked at the first channel that holds data.
class TFComprLog : public LogCopyWindow {
    Q_OBJECT
public:
    TFComprLog(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent = nullptr);
    ~TFComprLog() override;

    std::array<TLogRead*, 6> LogRead{}; // the copy of each channel under way; empty when none
    uint8_t Index = 0;                  // channel being read
    bool flag_create_dir = true;        // the name of this copy has not been asked yet
    QString Flog_name;                  // the name given to the copy

    // The file of channel n in the copy's folder.
    QString ChannelFile(int n) const;

public slots:
    void tim_log_progressTimer();
    void LogReadEvent(TEvent event);

protected:
    void FormShow() override;
    void FormClose() override;
    bool CopyRunning() const override;
    void StopCopy() override;
    void changeEvent(QEvent* event) override;

private:
    void StartChannel();
    void Highlight();
    void DropCurrent();

    std::unique_ptr<Ui::TFComprLog> ui;
};
