// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

// Writes a binary log file as CSV: the line "time_s,pressure", then one line per sample in file order,
// its time k * dt in seconds with 6 decimals and a dot whatever the locale, and the raw sample. Lines
// end with "\n". A ".bin" file is read in the legacy layout, any other in the standard one; an
// unfinished header is exported at the live rate, as it reads (see BinLog.h).
//
// The whole file is read before the first byte is written, so a file that cannot be read leaves out
// untouched. Throws BinLogError when reading or writing fails.
void ExportCsv(const QString& logFile, QIODevice& out);

// One curve of a CSV of several: its column title and its log file (standard layout).
struct CsvColumn {
    QString title;
    QString file;
};
// Several curves side by side, such as the cylinders of a compression test: the line "time_s," and the
// titles, then one line per step of the finest curve's sample spacing, from 0 to the end of the
// longest curve. Each curve keeps its own time from its own start: its column holds the sample nearest
// to the line's time, and nothing once its curve has ended. Unfinished files are laid at the live rate
// (see BinLog.h). Every file is read before the first byte is written; throws BinLogError.
void ExportColumnsCsv(const QList<CsvColumn>& columns, QIODevice& out);

// Whether a and b name one file: the same path, a link to it, or another name of it (a hard link).
// The CSV must never take the place of the log it is made from. False when either cannot be looked at
// (a file not there yet is no other file's name).
bool IsSameFile(const QString& a, const QString& b);
