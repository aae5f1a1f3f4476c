// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/FProgressLogCompres.h"

#include "core/ProgramFolder.h"
#include "logs/LogHistory.h"
#include "ui_FProgressLogCompres.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

TFComprLog::TFComprLog(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent)
    : LogCopyWindow(link, history, names, parent), ui(std::make_unique<Ui::TFComprLog>()) {
    // The window gets its size from the form's layout and cannot be resized.
    ui->setupUi(this);
    setFixedSize(sizeHint());
    connect(tim_log_progress, &QTimer::timeout, this, &TFComprLog::tim_log_progressTimer);
}

TFComprLog::~TFComprLog() {
    // Deletes readers still held, since FormClose or DropCurrent may not have run.
    for (TLogRead*& read : LogRead) {
        delete read;
        read = nullptr;
    }
}

// One file per channel in the copy folder, numbered from 0.
QString TFComprLog::ChannelFile(int n) const {
    return JoinPath(log_compres_patch, QStringLiteral("Compres_cil_%1.cprs").arg(n));
}

static QProgressBar* Bar(Ui::TFComprLog& ui, int n) {
    QProgressBar* bars[] = {ui.p_bar_0, ui.p_bar_1, ui.p_bar_2, ui.p_bar_3, ui.p_bar_4, ui.p_bar_5};
    // n must be in 0..5, the six channels.
    return bars[n];
}

static QLabel* Label(Ui::TFComprLog& ui, int n) {
    QLabel* labels[] = {ui.lb_0, ui.lb_1, ui.lb_2, ui.lb_3, ui.lb_4, ui.lb_5};
    return labels[n];
}

void TFComprLog::FormShow() {
    Index = 0;
    Flog_name.clear();
    task_bar.SetState(TaskBarProgress::Paused);
    // An empty path means no folder was made. The bar stays paused and no channel is started.
    log_compres_patch = MakeCopyFolder(QStringLiteral("compres"));
    if (log_compres_patch.isEmpty())
        return;
    task_bar.SetState(TaskBarProgress::Normal);
    // The name is asked only at the first channel that reads successfully. Later channels go into
    // the history with an empty name.
    flag_create_dir = true;
    StartChannel();
    tim_log_progress->start();
}

void TFComprLog::StartChannel() {
    // One reader runs at a time, in the slot of the current Index. Its events come back through
    // LogReadEvent.
    LogRead[Index] = new TLogRead(FLink, ChannelFile(Index), Index);
    LogRead[Index]->i_fun_event = [this](TEvent event) { LogReadEvent(event); };
    Highlight();
}

void TFComprLog::Highlight() {
    for (int n = 0; n < 6; ++n) {
        QPalette palette = Label(*ui, n)->palette();
        // The channel being copied is shown green and the others black.
        palette.setColor(QPalette::WindowText, n == Index ? QColor(0x16, 0xa3, 0x4a) : QColor(Qt::black));
        Label(*ui, n)->setPalette(palette);
    }
}

void TFComprLog::tim_log_progressTimer() {
    // Index reaches 6 after the last channel, and the slot is empty between a drop and the next
    // start.
    if (Index < 6 && LogRead[Index]) {
        const int progress = int(LogRead[Index]->ReadProgress());
        Bar(*ui, Index)->setValue(progress);
        task_bar.SetValue(progress);
    }
}

void TFComprLog::DropCurrent() {
    // The event comes from inside this object's completion: it goes once that has returned.
    if (TLogRead* read = LogRead[Index]) {
        // Clearing the callback keeps any further event of this reader from reaching LogReadEvent.
        read->i_fun_event = nullptr;
        read->deleteLater();
    }
    LogRead[Index] = nullptr;
}

void TFComprLog::LogReadEvent(TEvent event) {
    TLogRead* read = LogRead[Index];
    // An event with no current reader, such as one after FormClose, is ignored.
    if (!read)
        return;
    switch (event) {
    case r_Read_Ok: {
        tim_log_progressTimer();
        // AskName may run while the window is closed. That resets Index and the slots, so the
        // channel and reader are checked against values saved before the question.
        const uint8_t channel = Index;
        QString name;
        if (flag_create_dir) {
            name = AskName(tr("Изм. компрессии ") + QString::number(FHistory.GetID(ht_Compress) + 1));
            // Closed while the question was open: the copy ended there, this channel unlisted.
            if (LogRead[channel] != read) {
                QFile::remove(ChannelFile(channel));
                RemoveUnlistedFolder();
                return;
            }
            Flog_name = name;
            flag_create_dir = false;
        }
        FHistory.Add_Items(log_compres_patch, ht_Compress, name, read->i_pressure_max, Index);
        flag_read_ok = true;
        DropCurrent();
        ++Index;
        break;
    }
    // An empty channel is skipped with no history entry, and the next channel starts.
    case r_Size_Zero:
        DropCurrent();
        ++Index;
        break;
    case r_Read_Failed: {
        // The instrument is gone or the disk refuses: the channels after this one are not tried. What
        // came of this channel is gone with the copy, so the history never opens it as a cylinder.
        const QString text = tr("Цилиндр %1: %2").arg(Index + 1).arg(read->ErrorText());
        DropCurrent();
        RemoveUnlistedFolder();
        Fail(text);
        return;
    }
    case r_Read_Stopped:
        // Cancelled: the channel's partial copy is gone; a copy that had the last block just as the
        // stop came is not listed either.
        QFile::remove(ChannelFile(Index));
        DropCurrent();
        RemoveUnlistedFolder();
        close();
        return;
    }
    // After all six channels, Index goes back to 0 for the next use of the window.
    if (Index >= 6) {
        Index = 0;
        RemoveUnlistedFolder();
        close();
        return;
    }
    StartChannel();
}

bool TFComprLog::CopyRunning() const {
    // False once Index has passed the last channel or between channels.
    return Index < 6 && LogRead[Index] && LogRead[Index]->Running();
}

void TFComprLog::StopCopy() {
    if (Index < 6 && LogRead[Index])
        LogRead[Index]->Stop();
}

// Each reader is told to stop with its callback cleared first, so its stop event is never handled.
// It is deleted later, not at once.
void TFComprLog::FormClose() {
    tim_log_progress->stop();
    task_bar.SetState(TaskBarProgress::None);
    task_bar.SetValue(0);
    Index = 0;
    for (TLogRead*& read : LogRead) {
        if (read) {
            read->i_fun_event = nullptr;
            read->Stop();
            read->deleteLater();
        }
        read = nullptr;
    }
    for (int n = 0; n < 6; ++n)
        Bar(*ui, n)->setValue(0);
}

void TFComprLog::changeEvent(QEvent* event) {
    // Only the form's texts are redone here. The base class still receives every event.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    LogCopyWindow::changeEvent(event);
}
