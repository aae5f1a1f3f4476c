// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Starts the downloaded installer. A program of this system (an ELF file or a "#!" script) gets its
// owner's run bit and runs on its own, detached from the updater, with the single argument "/SILENT";
// any other file (a package, say) goes to the desktop's handler for its type. False when it could not
// be started.
bool LaunchInstaller(const QString& path);
