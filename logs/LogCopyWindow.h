// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/TaskBarProgress.h"

#include <QDialog>
#include <QString>
#include <functional>

class DeviceLink;
class QTimer;
class TFLogHistory;
class TFSesion;

// What the two windows that copy the instrument's own logs share: the folder of the copy, the 10 ms
// progress timer, the launcher's progress, the name question and the messages. A window is shown
// modal to its parent window (the main window) for one copy, so the simulated instrument's own window
// stays usable; it starts the copy when it shows and closes itself when the copy is over.
//
// Closing it by hand (Escape, the close box) cancels the copy: the window closes once the copy under
// way has stopped and its partial file is gone, and nothing of that copy happens afterwards. A copy
// that ends with nothing listed in the history leaves no folder behind.
class LogCopyWindow : public QDialog {
    Q_OBJECT
public:
    LogCopyWindow(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent = nullptr);
    ~LogCopyWindow() override;

    // Yes/No question, second button default; tests answer it.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // A message for the user (the copy failed).
    std::function<void(const QString& text)> Notice;

    bool flag_read_ok = false;  // a log (or channel) was copied
    bool i_failed = false;      // the copy ended with an error the window reported
    bool i_cancelled = false;   // the user closed the window before the copy was over
    QString log_compres_patch;  // folder of the copy
    QTimer* tim_log_progress = nullptr;
    TaskBarProgress task_bar;

    // Shows the window modally for one copy; whether anything was copied.
    bool Execute();

protected:
    // Makes the copy's folder below files/logs/<kind>/ named by the present time; empty (and the
    // failure reported) when it cannot be made.
    QString MakeCopyFolder(const QString& kind);
    // The name of the new measurement: defaultName unless the user gives another.
    QString AskName(const QString& defaultName);
    // Reports text, marks the copy failed and closes the window once its loop runs.
    void Fail(const QString& text);
    // Removes the copy's folder when no history entry refers to it (nothing of the copy was listed).
    void RemoveUnlistedFolder();

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;
    // A copy job has not ended yet; StopCopy asks it to, and its stop event then closes the window.
    virtual bool CopyRunning() const = 0;
    virtual void StopCopy() = 0;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    DeviceLink& FLink;
    TFLogHistory& FHistory;
    TFSesion& FNames;
};
