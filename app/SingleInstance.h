// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <memory>

// One running program per user: a lock file in the user's runtime folder, held until the process
// ends. A lock left by a crashed process is taken over, because the lock records the owner's pid.
class SingleInstance {
public:
    SingleInstance();
    // False when another instance holds the lock.
    bool TryAcquire();
    static QString LockFilePath();

private:
    std::unique_ptr<QLockFile> FLock;
};
