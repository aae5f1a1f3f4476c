// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

// One running program per data folder: a lock file in the data folder itself, held until the process
// ends, whatever runtime folder or session the program was started from. A lock left by a crashed
// process is taken over, because the lock records the owner's pid. A second start asks the running
// program to bring its window to the front (a local socket named after the data folder) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder);
    ~SingleInstance() override;
    // False when another instance holds the lock.
    bool TryAcquire();
    // For the instance that holds the lock: raise runs when another start asks for the window.
    void ListenForOthers(std::function<void()> raise);
    // For a second start: asks the running instance to raise its window; false when it did not answer.
    bool AskRunningToRaise() const;

    static QString LockFilePath(const QString& dataFolder);
    static QString ServerName(const QString& dataFolder);

private:
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    std::function<void()> FRaise;
};
