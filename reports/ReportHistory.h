// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// The report history: history.xml in the report history folder lists every exported PDF report.
//
//   <HistoryExport>
//     <Items05-11-2016_14-07-09.pdf index="k">   the element's name is the key: "Items" + file name;
//       <FilePatch>full path of the PDF</FilePatch>       k: its position among the items
//       <AutoName>car name, may be empty</AutoName>
//       <Date>export date, "dd.MM.yyyy" whatever the locale</Date>
//
// Every routine loads the file, works on it and writes it back whole (QSaveFile, UTF-8) when it changed
// something. A missing file is an empty history. A file that is not well-formed XML is set aside as
// history.xml.bad and throws ReportHistoryError once; after that the history reads as empty. A file that
// cannot be read or written throws ReportHistoryError too.

class ReportHistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReportHistoryItem {
    int index = -1;   // the stored index attribute; -1 when absent or not a number
    QString filePath; // FilePatch mapped onto this system (see ReportLocalPath)
    QString autoName; // AutoName; empty when absent
    QString dateText; // Date as stored; empty when absent
    QString caption;  // the list's row: AutoName, one space, the PDF's file name
};

// history.xml in folder, joined with one separator.
QString ReportHistoryFile(const QString& folder);

// Adds the item of pdfPath, or when an item of that file name exists overwrites its FilePatch, AutoName
// and Date in place. date is today unless a test gives one.
void AddReportHistory(const QString& folder, const QString& pdfPath, const QString& autoName,
                      const QDate& date = QDate::currentDate());
// The items in file order, one per row of the list. An item lacking a child is listed with what it has.
QList<ReportHistoryItem> ReportHistoryItems(const QString& folder, const QString& exportFolder);
// Rewrites every item's index as its position.
void RenumberReportHistory(const QString& folder);
// The mapped FilePatch of the item at position; empty when there is none.
QString GetReportFile(const QString& folder, int position, const QString& exportFolder);

struct ReportDeletion {
    enum Outcome {
        NoItem,      // no item has that index: nothing changed
        Deleted,     // the PDF is deleted and the item removed
        FileMissing, // the PDF was gone already (or FilePatch empty); the item is removed
        KeptOutside, // the PDF lies outside the export folder and was kept; the item is removed
        NotDeleted,  // the PDF could not be deleted; the item stays so the user can try again
    };
    Outcome outcome = NoItem;
    QString filePath; // the PDF as mapped onto this system
    QString message;  // for the user when outcome is KeptOutside or NotDeleted; empty otherwise
};

// Deletes the PDF of the item whose stored index equals index, and the item. Only a file inside the
// export folder, once ".." and links are resolved, is ever deleted. Stored indices are positions only
// after RenumberReportHistory; call it before deleting several rows by their positions.
ReportDeletion DeleteReportHistory(const QString& folder, int index, const QString& exportFolder);

// The file a stored FilePatch names on this system. A path with a files/ part, written by the Windows
// program or by this one under another home or on another computer (the folder that held files/ is not
// here), maps onto this program's files/ from that part on; another Windows path
// ("C:\...\Export\05-11-2016_14-07-09.pdf", or \\server\share\...) is the file of that name in the export
// folder. A relative path lies below the program folder.
QString ReportLocalPath(const QString& stored, const QString& exportFolder);

// A stored date: "dd.MM.yyyy" (what the Windows program and this one write), then the system's short
// format (what earlier versions wrote), then ISO; empty when none fits.
std::optional<QDate> ReportHistoryParseDate(const QString& text);
// Groups of the list by runs of equal dates in file order: the position of the first item of each run;
// its dateText heads the group. A date that cannot be read forms a run of its own raw text.
QList<int> ReportHistoryGroupStarts(const QList<ReportHistoryItem>& items);
