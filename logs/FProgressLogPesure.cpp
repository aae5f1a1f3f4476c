// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/FProgressLogPesure.h"

#include "core/ProgramFolder.h"
#include "logs/LogHistory.h"
#include "ui_FProgressLogPesure.h"

#include <QTimer>

// The base owns tim_log_progress and sets its 10 ms interval; each tick refreshes the progress
// bars once FormShow has started it.
TFPressureLog::TFPressureLog(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent)
    : LogCopyWindow(link, history, names, parent), ui(std::make_unique<Ui::TFPressureLog>()) {
    ui->setupUi(this);
    setFixedSize(sizeHint());
    connect(tim_log_progress, &QTimer::timeout, this, &TFPressureLog::tim_log_progressTimer);
}

TFPressureLog::~TFPressureLog() {
    delete LogRead;
}

void TFPressureLog::FormShow() {
    // An empty folder means Fail has already reported the error and queued the close, so no reader
    // is made and the timer stays off.
    log_compres_patch = MakeCopyFolder(QStringLiteral("pressure"));
    if (log_compres_patch.isEmpty())
        return;
    task_bar.SetState(TaskBarProgress::Normal);
    LogRead = new TLogRead(FLink, JoinPath(log_compres_patch, QStringLiteral("Pressure.pres")));
    // Reader events come back through LogReadEvent until Drop clears this callback, so a reader
    // that was dropped reports nothing more.
    LogRead->i_fun_event = [this](TEvent event) { LogReadEvent(event); };
    tim_log_progress->start();
}

void TFPressureLog::tim_log_progressTimer() {
    if (LogRead) {
        // One value feeds both the window's bar and the launcher's bar, whose maximum the base
        // sets to 1000.
        const int progress = int(LogRead->ReadProgress());
        ui->p_bar_0->setValue(progress);
        task_bar.SetValue(progress);
    }
}

void TFPressureLog::Drop() {
    if (LogRead) {
        LogRead->i_fun_event = nullptr;
        LogRead->Stop();
        // Drop can run inside this reader's own event callback, so the object is deleted later
        // rather than at once.
        LogRead->deleteLater();
    }
    LogRead = nullptr;
}

void TFPressureLog::LogReadEvent(TEvent event) {
    // AskName runs a modal loop; closing the window meanwhile makes Drop set LogRead to null, and
    // comparing it with read detects that.
    TLogRead* read = LogRead;
    if (!read)
        return;
    switch (event) {
    case r_Read_Failed: {
        const QString text = read->ErrorText();
        Drop();
        RemoveUnlistedFolder();
        Fail(text);
        return;
    }
    case r_Read_Ok: {
        tim_log_progressTimer();
        // The default name counts on from the history, for example GetID returning 4 gives the
        // number 5.
        const QString name = AskName(tr("Изм. давления ") + QString::number(FHistory.GetID(ht_Presure) + 1));
        // Closed while the question was open: the copy is not listed and does not stay.
        if (LogRead != read) {
            RemoveUnlistedFolder();
            return;
        }
        // The copy has a single channel, so the maximum's index is always 0.
        FHistory.Add_Items(log_compres_patch, ht_Presure, name, read->i_pressure_max, 0);
        // The flag is set only after the entry is listed, so RemoveUnlistedFolder below keeps the
        // folder.
        flag_read_ok = true;
        break;
    }
    // A stopped or empty copy lists nothing, so its folder is removed below.
    case r_Read_Stopped:
    case r_Size_Zero:
        break;
    }
    // Drop runs before close, so done finds no running copy and goes straight to FormClose.
    Drop();
    RemoveUnlistedFolder();
    close();
}

bool TFPressureLog::CopyRunning() const {
    return LogRead && LogRead->Running();
}

void TFPressureLog::StopCopy() {
    if (LogRead)
        LogRead->Stop();
}

void TFPressureLog::FormClose() {
    tim_log_progress->stop();
    task_bar.SetState(TaskBarProgress::None);
    task_bar.SetValue(0);
    Drop();
    ui->p_bar_0->setValue(0);
}

void TFPressureLog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    LogCopyWindow::changeEvent(event);
}
