// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The file the installer is saved as, beside the updater: the "__update" file's [exe_name] name,
// "Setup.exe" when the file or the value is absent. Nothing when the file cannot be read or the name
// is not a plain file name of that folder.
std::optional<QString> InstallerFileName(const QString& folder);

// A name that stays in its folder: not empty, not "." or "..", no separator of any system, no control
// characters, and neither the "__update" file nor the running program itself.
bool IsPlainFileName(const QString& name);

// Where the updater keeps "__update" and the downloaded installer: its own folder, as on a workshop PC
// where the program lives in a folder of its own; for an installed program (<prefix>/bin beside
// <prefix>/share/vardo-vx1), a folder it may not write or one others may write too, the user's cache
// folder, made private to the user.
QString UpdaterFolder(const QString& exeFolder);

// Whether nobody but this user (and the system's administrator) can put a file into folder: a real
// folder, not a link, owned by the user and writable by no group or other user. A program that is
// started from there must not be replaceable by anyone else.
bool IsPrivateFolder(const QString& folder);
