// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder every data path of the program hangs below: the folder of the running executable, or,
// for an installed program or when that folder is not writable, the per-user application data folder
// with the same files/... layout. Tests point it at a temporary folder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Joins base (default: the program folder) and sub, creates every missing folder on the way and
// returns the joined path with a trailing separator, or an empty string when it cannot be created.
QString MakeProgramFolder(const QString& sub, const QString& base = QString());

// The default places of the three folder settings, below the program folder.
namespace DefaultFolders {
inline constexpr char Screenshots[] = "files/screenshot/pressure/";
inline constexpr char Export[] = "files/report/export/";
inline constexpr char ReportHistory[] = "files/report/history/";
} // namespace DefaultFolders

// Whether a folder setting names a folder of this system: an absolute path (a Windows path such as
// "C:\..." copied from the Windows program is none here), not a resource (":/..."), not a file.
bool IsFolderOfThisSystem(const QString& folder);
// The folder a folder setting stands for: itself when it names a folder of this system, else its
// default below the program folder (made when missing). An empty setting never means the working
// folder: files written there could not be found again.
QString UsableFolder(const QString& setting, const char* defaultSub);

// Joins a folder and a file name with exactly one separator, whether or not the folder ends in one.
QString JoinPath(const QString& folder, const QString& name);

// Paths stored in the files below files/ (the histories, the settings) name the place that folder had
// when they were written: the Windows program's "C:\Program Files\Vardo\files\logs\...", another home
// or another computer.
// IsWindowsPath: a drive letter, a share ("\\server\..."), or backslashes in a path that does not
// start with "/".
// MapProgramFilesPath: the part of stored after its last "<sub>/" folder (sub such as "files/logs";
// letter case counts only in a path of this system) placed below this program folder's sub, once ".."
// is resolved; empty when the path has no such part. WhereItIsGone maps an absolute path of this
// system only when the folder that held its sub is not here (another home, another computer): a
// folder the user chose may lie below a folder of theirs that happens to be named like sub.
enum class StoredTree { Always, WhereItIsGone };
bool IsWindowsPath(const QString& path);
QString MapProgramFilesPath(const QString& stored, const QString& sub, StoredTree tree = StoredTree::Always);

// An installed program sits in <prefix>/bin with its read-only files (help) in
// <prefix>/share/vardo-vx1; a build or an unpacked copy keeps them beside the executable.
inline constexpr char InstalledDataFolderName[] = "vardo-vx1";
bool IsInstalledLayout(const QString& exeFolder);
// <prefix>/share/vardo-vx1 of an installed program, or an empty text for any other layout.
QString InstalledDataFolder(const QString& exeFolder);
