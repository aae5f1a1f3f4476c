// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QString>

// Writes a binary log file as CSV: the line "time_s,pressure", then one line per sample in file order,
// its time k * dt in seconds with 6 decimals and a dot whatever the locale, and the raw sample. Lines
// end with "\n". A ".bin" file is read in the legacy layout, any other in the standard one; an
// unfinished header is exported as it reads.
//
// The whole file is read before the first byte is written, so a file that cannot be read leaves out
// untouched. Throws BinLogError when reading or writing fails.
void ExportCsv(const QString& logFile, QIODevice& out);

// Whether a and b name one file: the same path, a link to it, or another name of it (a hard link).
// The CSV must never take the place of the log it is made from. False when either cannot be looked at
// (a file not there yet is no other file's name).
bool IsSameFile(const QString& a, const QString& b);
