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
    // False when another instance holds the lock; true again once this one holds it.
    bool TryAcquire();
    // For the instance that holds the lock, at once after taking it: other starts may ask from here on.
    void ListenForOthers();
    // Runs whenever another start asks for the window; a request that came before the window existed
    // runs it at once.
    void OnRaise(std::function<void()> raise);
    // For a second start: asks the running instance to raise its window. The holder may still be
    // starting, so it is asked again until waitMs has passed; false when it never answered, or when
    // it ended meanwhile and this instance took the lock.
    bool AskRunningToRaise(int waitMs = 10000) const;

    static QString LockFilePath(const QString& dataFolder);
    static QString ServerName(const QString& dataFolder);

private:
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    std::function<void()> FRaise;
    bool FRaiseAsked = false;
};
