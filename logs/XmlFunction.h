// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

// The measurement histories: one XML file for compression tests and one for pressure logs. Each entry
// is a folder of binary logs with the date and time it was added, its name and a maximum per cylinder:
//
//   <LogHistory inc="N">                       entries ever added; deleting does not lower it
//     <Items_ddMMyyyyhhmmss index="k">         k: the entry's position among the entries
//       <FilePatch>folder</FilePatch> <Date>..</Date> <Time>..</Time> <Name>..</Name>
//       <Pr_Max><max_0>123</max_0> ...</Pr_Max>
//
// Dates are written "dd.MM.yyyy" and times "H:mm:ss" whatever the locale (StoredDates). Every routine
// loads the file, works on it and writes it back whole when it changed something. A file that is not
// well-formed XML is set aside as file + ".bad" and throws HistoryError once; after that the history
// reads as empty.

class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum THistoryMode { ht_Compress = 0, ht_Presure = 1 };

struct HistoryEntry {
    int index = 0;
    QString folder;   // FilePatch, as stored
    QString dateText; // Date, as stored
    QString timeText;
    QString name;
    QList<QPair<int, QString>> maxima; // (cylinder index, text) in file order
};

// Adds the entry for folder, or when an entry of that folder exists sets its maximum of cylinder i.
void HistoryAddItem(const QString& file, const QString& folder, const QString& name, int cylinder, uint16_t maximum);
// Entries ever added; 0 for a missing file or an absent inc.
int HistoryGetInc(const QString& file);
// The entries in file order; a missing file has none.
QList<HistoryEntry> HistoryReadEntries(const QString& file);
void HistoryReindex(const QString& file);
QString HistoryGetFilePatch(const QString& file, int position);
QString HistoryGetName(const QString& file, int position);
// Removes the entry whose index is number and deletes its folder (see ShellDeletePath); an entry not
// found changes nothing. Returns whether the folder was deleted.
bool HistoryDeleteItem(const QString& file, int number);

// Deletes folder and its files for good, but only when it lies inside files/logs/compres/ or
// files/logs/pressure/ of the program folder (a measurement's folder) once ".." and links are resolved:
// a history edited to point elsewhere, at a kind's folder itself or at the histories, deletes nothing.
bool ShellDeletePath(const QString& path);
// The folder a stored path names on this system. A path with a files/logs/ part, written by the Windows
// program ("C:\...\files\logs\compres\...") or by this one under another home or on another computer,
// maps onto this program's files/logs/ from that part on; another Windows path names nothing (empty);
// a relative path lies below the program folder; any other path stays.
QString HistoryLocalFolder(const QString& stored);

// The folder for a new measurement of kind ("compres", "pressure") below files/logs/, relative to the
// program folder: kind + "/" + the time stamp "ddMMyyyyhhmmss" of now. A folder of that name that
// exists already belongs to another measurement made in the same second; the stamp then moves on by a
// second until the name is free, so no measurement overwrites another.
QString NewMeasurementFolder(const QString& kind);

// A stored date: "dd.MM.yyyy" (what the Windows program and this one write), then the system's short
// format (what earlier versions wrote), then ISO; empty when none fits.
std::optional<QDate> HistoryParseDate(const QString& text);
// Groups of entries by runs of equal dates in file order: the index of the first entry of each run.
// An entry whose date cannot be read forms a run of its own raw text.
QList<int> HistoryGroupStarts(const QList<HistoryEntry>& entries);
