// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Holds the folder once it has been detected or set; an empty text means it is not yet decided.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

bool isWritableFolder(const QString& folder) {
    // QFileInfo::isWritable looks at the permission bits only; a read-only mount or an ACL can still
    // refuse, so try to create a file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vx_write_probe_XXXXXX")));
    // The probe file is removed when probe goes out of scope; only whether it could be opened
    // matters.
    return probe.open();
}

QString detectFolder() {
    const QString exeFolder = QCoreApplication::applicationDirPath();
    // An installed program keeps nothing beside its executable, even where it could (root, a prefix
    // in the user's own folder): the system's bin/ is no place for data.
    if (!exeFolder.isEmpty() && !IsInstalledLayout(exeFolder) && isWritableFolder(exeFolder))
        return QDir::cleanPath(exeFolder);
    // Otherwise the per-user application data folder, made here if it is missing.
    QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(userFolder);
    return QDir::cleanPath(userFolder);
}

} // namespace

bool IsInstalledLayout(const QString& exeFolder) {
    const QDir exe(exeFolder);
    // Installed means the executable's folder is named bin and has ../share/vardo-vx1 as a folder
    // beside it, e.g. /usr/bin with /usr/share/vardo-vx1.
    return exe.dirName() == QLatin1String("bin") &&
           QFileInfo(exe.filePath(QStringLiteral("../share/") + QLatin1String(InstalledDataFolderName))).isDir();
}

QString InstalledDataFolder(const QString& exeFolder) {
    return IsInstalledLayout(exeFolder)
               ? QDir::cleanPath(QDir(exeFolder).filePath(QStringLiteral("../share/") +
                                                          QLatin1String(InstalledDataFolderName)))
               : QString();
}

QString ProgramFolder() {
    QString& folder = overrideFolder();
    // Detected on first use and then cached; SetProgramFolder replaces it, and setting an empty
    // text makes the next call detect again.
    if (folder.isEmpty())
        folder = detectFolder();
    return folder;
}

void SetProgramFolder(const QString& folder) {
    // cleanPath drops a trailing separator and resolves "." and "..".
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString JoinPath(const QString& folder, const QString& name) {
    // An empty folder leaves the name as it is, relative to the working folder.
    if (folder.isEmpty())
        return name;
    QString joined = QDir::fromNativeSeparators(folder);
    QString tail = QDir::fromNativeSeparators(name);
    // Extra separators on either side go, e.g. "a/b//" and "/c" give "a/b/c".
    while (joined.endsWith(QLatin1Char('/')) && joined.size() > 1)
        joined.chop(1);
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return joined + QLatin1Char('/') + tail;
}

bool IsFolderOfThisSystem(const QString& folder) {
    // Blank, resource and relative paths are refused; on a system other than Windows a "C:\..."
    // path is relative, so it fails here too.
    if (folder.trimmed().isEmpty() || folder.startsWith(QLatin1Char(':')) || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(folder);
    // A path that does not exist yet still counts, since it can be made; an existing file does
    // not.
    return !info.exists() || info.isDir();
}

QString UsableFolder(const QString& setting, const char* defaultSub) {
    if (IsFolderOfThisSystem(setting))
        return setting;
    const QString sub = QString::fromLatin1(defaultSub);
    // MakeProgramFolder gives an empty text when the folder cannot be created.
    const QString made = MakeProgramFolder(sub);
    // A default that cannot be made is still the place meant; writing there fails with its name.
    return made.isEmpty() ? JoinPath(ProgramFolder(), sub) : made;
}

bool IsWindowsPath(const QString& path) {
    // A drive is an ASCII letter followed by ":", as in "C:"; the test below 0x80 keeps out
    // letters of other scripts.
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 0x80)
        return true;
    // E.g. "files\logs" counts as a Windows path, but "/home/a\b" does not, because it starts with
    // "/".
    return path.startsWith(QStringLiteral("\\\\")) ||
           (!path.startsWith(QLatin1Char('/')) && path.contains(QLatin1Char('\\')));
}

QString MapProgramFilesPath(const QString& stored, const QString& sub, StoredTree tree) {
    const bool windows = IsWindowsPath(stored);
    // Backslashes become "/" so that cleanPath and the marker search work with one separator.
    QString path = windows ? QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')) : stored;
    path = QDir::cleanPath(path);
    // sub is wrapped in slashes so only whole folder names match, e.g. "files/logs" gives
    // "/files/logs/".
    const QString marker = QLatin1Char('/') + QDir::cleanPath(sub) + QLatin1Char('/');
    const Qt::CaseSensitivity cs = windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A relative path may start with sub itself.
    const bool relative = !path.startsWith(QLatin1Char('/'));
    // A leading "/" lets a relative path that starts with sub match the marker too.
    const QString probe = relative ? QLatin1Char('/') + path : path;
    // The last match is taken, so a sub folder nested inside another one maps from the innermost
    // one.
    const qsizetype at = probe.lastIndexOf(marker, -1, cs);
    if (at < 0)
        return QString();
    // E.g. "C:\Program Files\Vardo\files\logs\a.log" with sub "files/logs" leaves the tail
    // "a.log", which maps to the program folder's files/logs/a.log.
    const QString tail = probe.mid(at + marker.size());
    // A path that ends at the sub folder itself names nothing inside it.
    if (tail.isEmpty())
        return QString();
    // With WhereItIsGone, a path whose sub folder's parent exists on this system is left unmapped,
    // and the result is empty.
    if (tree == StoredTree::WhereItIsGone && !windows && !relative &&
        QFileInfo(probe.left(at) + QLatin1Char('/')).isDir())
        return QString();
    return JoinPath(JoinPath(ProgramFolder(), QDir::cleanPath(sub)), tail);
}

QString MakeProgramFolder(const QString& sub, const QString& base) {
    const QString root = base.isEmpty() ? ProgramFolder() : base;
    QString path = QDir::cleanPath(JoinPath(root, sub));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(path))
        return QString();
    // cleanPath removed any trailing "/"; one is added back so that callers can append a file
    // name.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
