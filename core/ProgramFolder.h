// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder every data path of the program hangs below: the folder of the running executable, or,
// when that folder is not writable (an installed program), the per-user application data folder
// with the same files/... layout. Tests point it at a temporary folder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Joins base (default: the program folder) and sub, creates every missing folder on the way and
// returns the joined path with a trailing separator, or an empty string when it cannot be created.
QString MakeProgramFolder(const QString& sub, const QString& base = QString());

// Joins a folder and a file name with exactly one separator, whether or not the folder ends in one.
QString JoinPath(const QString& folder, const QString& name);
