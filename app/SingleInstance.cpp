// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance() : FLock(std::make_unique<QLockFile>(LockFilePath())) {
    // Never treat a live owner's lock as stale, however old it is.
    FLock->setStaleLockTime(0);
}

QString SingleInstance::LockFilePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("VardoVX1.lock"));
}

bool SingleInstance::TryAcquire() {
    return FLock->tryLock(0);
}
