// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ReportHistory.h"

#include "core/ProgramFolder.h"
#include "core/StoredDates.h"
#include "core/UserFile.h"
#include "core/XmlWriteBack.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Load rejects a document whose root element has any other name, treating it like unparsable XML.
const QString Root = QStringLiteral("HistoryExport");
// These tag and attribute names are the stored format; items written under other names would not
// be read back.
const QString FilePatch = QStringLiteral("FilePatch");
const QString AutoName = QStringLiteral("AutoName");
const QString Date = QStringLiteral("Date");
const QString Index = QStringLiteral("index");

// Loads the history; false for a missing file. A file that cannot be parsed is moved aside.
bool Load(const QString& file, QDomDocument& doc) {
    // A missing file is reported as false, an empty history, before any attempt to open it, so
    // only a file that exists but cannot be opened throws.
    QFile in(file);
    if (!in.exists())
        return false;
    if (!in.open(QIODevice::ReadOnly))
        throw ReportHistoryError(
            QCoreApplication::translate("ReportHistory", "Не удалось прочитать историю отчетов %1: %2")
                .arg(file, in.errorString())
                .toStdString());
    // The whole file is read and closed before parsing, so the rename below acts on a closed file.
    const QByteArray bytes = in.readAll();
    in.close();
    if (!doc.setContent(bytes) || doc.documentElement().tagName() != Root) {
        const QString bad = file + QStringLiteral(".bad");
        // QFile::rename does not overwrite an existing target, so an older .bad is removed first;
        // only the latest damaged file is kept.
        QFile::remove(bad);
        QFile::rename(file, bad);
        // The document is emptied before throwing. The file is gone after the rename, so the next
        // Load returns false and the history starts empty.
        doc = QDomDocument();
        throw ReportHistoryError(
            QCoreApplication::translate(
                "ReportHistory", "История отчетов %1 повреждена и отложена как %2; список начат заново.")
                .arg(file, bad)
                .toStdString());
    }
    return true;
}

void Save(const QString& file, QDomDocument& doc) {
    // A declaration read from another file may name another encoding; ours is always UTF-8.
    QDomNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QStringLiteral("xml"))
        doc.removeChild(first);
    // The declaration is inserted before whatever node now comes first, so it always leads the
    // written document.
    doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                     QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                     doc.firstChild());
    DropUnreadableInstructions(doc);
    // Serialised with an indent of two spaces per level; these exact bytes are both checked and
    // written.
    const QByteArray bytes = doc.toByteArray(2);
    // What is written must load at the next start; the file on disk stays as it was otherwise.
    if (!ReadsBackAsXml(bytes))
        throw ReportHistoryError(QCoreApplication::translate("ReportHistory", "История отчетов %1 не была бы прочитана после записи и оставлена как есть.").arg(file).toStdString());
    // The history folder may not exist yet at the first export.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!WriteUserFile(file, bytes, &error))
        throw ReportHistoryError(
            QCoreApplication::translate("ReportHistory", "Не удалось записать историю отчетов %1: %2")
                .arg(file, error)
                .toStdString());
}

// Only element children are collected, in document order; text and comments between items are
// skipped. These positions are the row positions that ReportHistoryItems and GetReportFile use.
QList<QDomElement> Items(const QDomElement& root) {
    QList<QDomElement> list;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list.append(e);
    return list;
}

// An index attribute that is absent or not a number, such as "" or "abc", reads as -1.
int StoredIndex(const QDomElement& item) {
    bool ok = false;
    const int index = item.attribute(Index).toInt(&ok);
    return ok ? index : -1;
}

// The first child with the tag is reused, or one is appended. All of its children are removed
// before the new text, so repeated adds do not pile up text nodes.
void SetChildText(QDomDocument& doc, QDomElement& item, const QString& tag, const QString& text) {
    QDomElement child = item.firstChildElement(tag);
    if (child.isNull())
        child = item.appendChild(doc.createElement(tag)).toElement();
    while (child.hasChildNodes())
        child.removeChild(child.firstChild());
    child.appendChild(doc.createTextNode(text));
}

// The file name of a path written here or by the Windows program.
QString FileNameOf(const QString& path) {
    // Backslashes become slashes so that QFileInfo on any system splits a Windows path:
    // "C:\Export\a.pdf" gives "a.pdf".
    return QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

// The item's element name: "Items" + file name. A character an XML name cannot hold (a space, a bracket)
// is written as _xHHHH_ so that the file stays well-formed; the stamp names of exports need none.
QString KeyFor(const QString& pdfPath) {
    // The "Items" prefix keeps the name from starting with a digit, which an XML name cannot do.
    // Only the file name is used, so PDFs of one name in different folders share a single item.
    QString key = QStringLiteral("Items");
    for (const QChar c : FileNameOf(pdfPath)) {
        // Example: "my report.pdf" becomes "Itemsmy_x0020_report.pdf", because the space is
        // U+0020.
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            key += c;
        else
            key += QStringLiteral("_x") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('_');
    }
    return key;
}

} // namespace

QString ReportHistoryFile(const QString& folder) {
    return JoinPath(folder, QStringLiteral("history.xml"));
}

void AddReportHistory(const QString& folder, const QString& pdfPath, const QString& autoName,
                      const QDate& date) {
    const QString file = ReportHistoryFile(folder);
    QDomDocument doc;
    // A corrupt file makes Load throw, so nothing is added on that call; the next call finds no
    // file and starts a new root.
    if (!Load(file, doc))
        doc.appendChild(doc.createElement(Root));
    QDomElement root = doc.documentElement();
    const QString key = KeyFor(pdfPath);
    // An existing item with the same key is reused, so an add overwrites it in place and it keeps
    // its position.
    QDomElement item = root.firstChildElement(key);
    if (item.isNull())
        item = root.appendChild(doc.createElement(key)).toElement();
    // The index is the item's position among the root's element children: a new item after three
    // others gets 3. The other items' stored indices are left as they are.
    item.setAttribute(Index, Items(root).indexOf(item));
    SetChildText(doc, item, FilePatch, pdfPath);
    SetChildText(doc, item, AutoName, autoName);
    SetChildText(doc, item, Date, StoredDateText(date));
    Save(file, doc);
}

QList<ReportHistoryItem> ReportHistoryItems(const QString& folder, const QString& exportFolder) {
    QList<ReportHistoryItem> result;
    QDomDocument doc;
    // A missing file gives an empty list without writing anything.
    if (!Load(ReportHistoryFile(folder), doc))
        return result;
    for (const QDomElement& e : Items(doc.documentElement())) {
        ReportHistoryItem item;
        item.index = StoredIndex(e);
        const QString stored = e.firstChildElement(FilePatch).text();
        item.filePath = ReportLocalPath(stored, exportFolder);
        item.autoName = e.firstChildElement(AutoName).text();
        item.dateText = e.firstChildElement(Date).text();
        // The caption uses the file name of the stored path, not of the mapped one. An empty
        // AutoName leaves the caption starting with a space.
        item.caption = item.autoName + QLatin1Char(' ') + FileNameOf(stored);
        result.append(item);
    }
    return result;
}

// This writes the file back whenever it could load it, even when every index was already its
// position.
void RenumberReportHistory(const QString& folder) {
    const QString file = ReportHistoryFile(folder);
    QDomDocument doc;
    if (!Load(file, doc))
        return;
    int position = 0;
    for (QDomElement e : Items(doc.documentElement()))
        e.setAttribute(Index, position++);
    Save(file, doc);
}

// Works by list position, not by stored index, and reads and maps the whole history on every call.
QString GetReportFile(const QString& folder, int position, const QString& exportFolder) {
    const QList<ReportHistoryItem> items = ReportHistoryItems(folder, exportFolder);
    return position >= 0 && position < items.size() ? items[position].filePath : QString();
}

// Nothing is written when the file is missing or no item matches, and the outcome stays NoItem.
ReportDeletion DeleteReportHistory(const QString& folder, int index, const QString& exportFolder) {
    ReportDeletion result;
    const QString file = ReportHistoryFile(folder);
    QDomDocument doc;
    if (!Load(file, doc))
        return result;
    QDomElement root = doc.documentElement();
    QDomElement item;
    for (const QDomElement& e : Items(root)) {
        // The first item whose stored index matches is the one removed. Index -1 matches the first
        // item whose index is absent or not a number.
        if (StoredIndex(e) == index) {
            item = e;
            break;
        }
    }
    if (item.isNull())
        return result;

    result.filePath = ReportLocalPath(item.firstChildElement(FilePatch).text(), exportFolder);
    const QFileInfo info(result.filePath);
    // An empty path or a file that is already gone still removes the item.
    if (result.filePath.isEmpty() || !info.exists()) {
        result.outcome = ReportDeletion::FileMissing;
    } else {
        // Only a file strictly inside the export folder as resolved on disk: a history edited to point
        // elsewhere, through ".." or a link, deletes nothing there.
        const QString exports = QFileInfo(exportFolder).canonicalFilePath();
        const QString target = info.canonicalFilePath();
        // canonicalFilePath is empty for an export folder that does not exist, so nothing is
        // deleted then. The appended slash keeps "/home/u/Export2/a.pdf" from passing for the
        // folder "/home/u/Export", and the folder itself never matches.
        if (exports.isEmpty() || !target.startsWith(exports + QLatin1Char('/'))) {
            result.outcome = ReportDeletion::KeptOutside;
            result.message =
                QCoreApplication::translate("ReportHistory", "Файл %1 лежит вне папки экспорта и не удален.")
                    .arg(result.filePath);
        } else {
            QFile pdf(target);
            // On failure the function returns before the item is removed and before the history is
            // saved, so the row stays.
            if (!pdf.remove()) {
                result.outcome = ReportDeletion::NotDeleted;
                result.message =
                    QCoreApplication::translate("ReportHistory", "Не удалось удалить файл %1: %2")
                        .arg(result.filePath, pdf.errorString());
                return result;
            }
            result.outcome = ReportDeletion::Deleted;
        }
    }
    // Removing an item leaves a gap in the stored indices: 0, 1, 2 becomes 0, 2 after removing 1.
    root.removeChild(item);
    Save(file, doc);
    return result;
}

QString ReportLocalPath(const QString& stored, const QString& exportFolder) {
    // A blank stored path maps to no file at all.
    if (stored.trimmed().isEmpty())
        return QString();
    // Written where the files folder was then: by the Windows program, under another home or on another
    // computer. A path of this system whose folder is here stays: an export folder of the user's
    // choosing may lie below a folder of theirs named "files".
    const QString mapped = MapProgramFilesPath(stored, QStringLiteral("files"), StoredTree::WhereItIsGone);
    // A result from the files/ mapping takes precedence over both rules below.
    if (!mapped.isEmpty())
        return mapped;
    // Of any other Windows path only the file name is kept: "C:\X\Export\a.pdf" becomes
    // exportFolder/a.pdf.
    if (IsWindowsPath(stored)) {
        const QString name = FileNameOf(stored);
        return name.isEmpty() ? QString() : JoinPath(exportFolder, name);
    }
    // An absolute path of this system is returned as stored, whether or not the file exists.
    return QDir::isRelativePath(stored) ? JoinPath(ProgramFolder(), stored) : stored;
}

std::optional<QDate> ReportHistoryParseDate(const QString& text) {
    return ParseStoredDate(text);
}

QList<int> ReportHistoryGroupStarts(const QList<ReportHistoryItem>& items) {
    QStringList dates;
    // The raw stored texts are passed, so a date that cannot be parsed still takes part in the
    // grouping as its text.
    for (const ReportHistoryItem& item : items)
        dates << item.dateText;
    return DateRunStarts(dates);
}
