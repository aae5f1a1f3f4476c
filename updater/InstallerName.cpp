// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/InstallerName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString UpdateFile = QStringLiteral("__update");
}

// Refuses any name that could lead out of the folder: a separator of either platform, "." or "..",
// or a control character. The "__update" file and the updater's own executable are refused too, so
// the download cannot overwrite them.
bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return name != UpdateFile && name != QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

std::optional<QString> InstallerFileName(const QString& folder) {
    const QString path = QDir(folder).filePath(UpdateFile);
    QString name = QStringLiteral("Setup.exe");
    // Without "__update" the name stays Setup.exe. An unreadable file, or a value that is not a
    // string, gives nothing. The default applies only when the key is absent.
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        const QVariant value = ini.value(QStringLiteral("exe_name/name"), name);
        if (ini.status() != QSettings::NoError || value.typeId() != QMetaType::QString)
            return std::nullopt;
        name = value.toString();
    }
    if (!IsPlainFileName(name))
        return std::nullopt;
    return name;
}

QString UpdaterFolder(const QString& exeFolder) {
    const QDir exe(exeFolder);
    // An installed layout is a "bin" folder with "../share/vardo-vx1" beside it. The program's own
    // folder is used only when it is not installed, is writable and is private. Otherwise a
    // per-user cache folder is used, with only the owner's read, write and search bits.
    const bool installed =
        exe.dirName() == QLatin1String("bin") && QFileInfo(exe.filePath(QStringLiteral("../share/vardo-vx1"))).isDir();
    if (!installed && QFileInfo(exeFolder).isWritable() && IsPrivateFolder(exeFolder))
        return exeFolder;
    // Named here rather than by the running program's name: the main program finds it too.
    const QString cache = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                              .filePath(QStringLiteral("Vardo_Updater"));
    QDir().mkpath(cache);
    QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return cache;
}

bool IsPrivateFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat, not stat, so a link to a folder counts as no folder. The owner must be the current
    // user, and neither group nor others may write.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    // The user's own folders on Windows are closed to other users by their access lists.
    return QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink();
#endif
}
