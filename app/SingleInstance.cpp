// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString& dataFolder)
    : FFolder(dataFolder), FLock(std::make_unique<QLockFile>(LockFilePath(dataFolder))) {
    // Never treat a live owner's lock as stale, however old it is.
    FLock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockFilePath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("VardoVX1.lock"));
}

QString SingleInstance::ServerName(const QString& dataFolder) {
    // The same data folder by whatever name it was reached gives the same name; the user's id keeps
    // two users' programs apart where they share a folder for sockets.
    QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    QString user = qEnvironmentVariable("USER");
#ifdef Q_OS_UNIX
    user = QString::number(::getuid());
#endif
    return QStringLiteral("VardoVX1-%1-%2").arg(user, QString::fromLatin1(hash));
}

bool SingleInstance::TryAcquire() {
    if (FLock->isLocked())
        return true;
    QDir().mkpath(FFolder);
    return FLock->tryLock(0);
}

void SingleInstance::ListenForOthers() {
    if (FServer)
        return;
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(FFolder);
    // We hold the data folder's lock: a socket of that name is left from a program that died.
    QLocalServer::removeServer(name);
    if (!FServer->listen(name))
        return;
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            socket->deleteLater();
            if (FRaise)
                FRaise();
            else
                FRaiseAsked = true;
        }
    });
}

void SingleInstance::OnRaise(std::function<void()> raise) {
    FRaise = std::move(raise);
    if (FRaise && FRaiseAsked) {
        FRaiseAsked = false;
        FRaise();
    }
}

bool SingleInstance::AskRunningToRaise(int waitMs) const {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(ServerName(FFolder));
        if (socket.waitForConnected(2000)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        // The holder is between taking the lock and listening, or gone; a lock nobody holds any
        // longer is not worth waiting for.
        if (waited.elapsed() >= waitMs || FLock->tryLock(0))
            return false;
        QThread::msleep(100);
    }
}
