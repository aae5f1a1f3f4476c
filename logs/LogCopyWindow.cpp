// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogCopyWindow.h"

#include "core/ProgramFolder.h"
#include "logs/FSesionSave.h"
#include "logs/XmlFunction.h"

#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

LogCopyWindow::LogCopyWindow(DeviceLink& link, TFLogHistory& history, TFSesion& names, QWidget* parent)
    : QDialog(parent), FLink(link), FHistory(history), FNames(names) {
    // The title bar keeps only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Modal to the main window only: the simulated instrument's window can still unplug it meanwhile.
    setWindowModality(Qt::WindowModal);
    tim_log_progress = new QTimer(this);
    tim_log_progress->setObjectName(QStringLiteral("tim_log_progress"));
    tim_log_progress->setInterval(10);
    // The scale of 1000 matches the range of progress values the subclasses pass to SetValue.
    task_bar.SetMaximum(1000);
    Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so Enter alone never renames the measurement.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Notice = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
}

LogCopyWindow::~LogCopyWindow() = default;

bool LogCopyWindow::Execute() {
    // showEvent clears these flags again, because the window can also be shown without Execute.
    flag_read_ok = false;
    i_failed = false;
    i_cancelled = false;
    exec();
    return flag_read_ok;
}

void LogCopyWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    flag_read_ok = false;
    i_failed = false;
    i_cancelled = false;
    FormShow();
}

void LogCopyWindow::done(int result) {
    // The copy under way ends first, its partial file removed; its stop event closes the window.
    if (CopyRunning()) {
        i_cancelled = true;
        StopCopy();
        return;
    }
    FormClose();
    QDialog::done(result);
}

QString LogCopyWindow::MakeCopyFolder(const QString& kind) {
    // An empty result from MakeProgramFolder means the folder could not be made.
    const QString relative = NewMeasurementFolder(kind);
    const QString folder = MakeProgramFolder(relative);
    if (folder.isEmpty()) {
        // The message shows the full intended path in native separators, because no folder exists
        // to name.
        Fail(tr("Не удалось создать папку: %1").arg(QDir::toNativeSeparators(JoinPath(ProgramFolder(), relative))));
        return QString();
    }
    return QDir::cleanPath(folder);
}

QString LogCopyWindow::AskName(const QString& defaultName) {
    return ChooseMeasurementName(FNames, defaultName, Ask, tr("Сообщение"), tr("Изменить имя измерения?"));
}

void LogCopyWindow::RemoveUnlistedFolder() {
    // flag_read_ok means a history entry refers to the folder; an empty path means MakeCopyFolder
    // failed and there is nothing to delete.
    if (!flag_read_ok && !log_compres_patch.isEmpty())
        ShellDeletePath(log_compres_patch);
}

void LogCopyWindow::Fail(const QString& text) {
    // The flag is set before Notice opens its message, so it already holds while the message is
    // shown.
    i_failed = true;
    if (Notice)
        Notice(text);
    // Closed from the window's loop: this may run while the window is still being shown.
    QTimer::singleShot(0, this, [this] { reject(); });
}
