// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logs/LogCopyWindow.h"
#include "logs/LogRead.h"

#include <memory>

namespace Ui {
class TFPressureLog;
}

// Copies the instrument's pressure log into a new folder below files/logs/pressure/ and enters it in
// the pressure history; the copy is not shown, the history reaches it.
class TFPressureLog : public LogCopyWindow {
    Q_OBJECT
public:
    TFPressureLog(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent = nullptr);
    ~TFPressureLog() override;

    TLogRead* LogRead = nullptr; // the copy under way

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
    void Drop();

    std::unique_ptr<Ui::TFPressureLog> ui;
};
