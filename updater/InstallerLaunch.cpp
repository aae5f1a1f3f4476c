// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/InstallerLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// Reads the first four bytes. A file that cannot be opened counts as not executable and goes to
// the desktop's handler.
bool LooksExecutable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f" "ELF") || head.startsWith("#!");
}

} // namespace

bool LaunchInstaller(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (LooksExecutable(path)) {
        QFile file(path);
        if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner))
            return false;
        // Runs from the installer's own folder. Only the owner's run bit is added, and if it
        // cannot be set nothing starts.
        return QProcess::startDetached(info.absoluteFilePath(), {QStringLiteral("/SILENT")}, info.absolutePath());
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
