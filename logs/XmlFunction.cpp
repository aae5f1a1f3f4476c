// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/XmlFunction.h"

#include "core/ProgramFolder.h"
#include "core/StoredDates.h"
#include "core/UserFile.h"
#include "core/XmlWriteBack.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

// Load treats a document whose root has any other tag as damaged, and HistoryAddItem creates this
// root when the file does not exist yet.
const QString Root = QStringLiteral("LogHistory");

// Loads the history; false for a missing file. A file that cannot be parsed is moved aside.
bool Load(const QString& file, QDomDocument& doc) {
    QFile in(file);
    if (!in.exists())
        return false;
    if (!in.open(QIODevice::ReadOnly))
        throw HistoryError(QCoreApplication::translate("XmlFunction", "Не удалось прочитать историю %1: %2").arg(file, in.errorString()).toStdString());
    const QByteArray bytes = in.readAll();
    in.close();
    // Both a parse failure and a wrong root count as damage. The file is renamed away and doc is
    // emptied before the throw. Because the original name no longer exists, the next Load returns
    // false and the history reads as empty from then on.
    if (!doc.setContent(bytes) || doc.documentElement().tagName() != Root) {
        const QString bad = file + QStringLiteral(".bad");
        // QFile::rename does not replace an existing target, so an older ".bad" is removed first.
        // A second damaged history therefore replaces the one set aside before it.
        QFile::remove(bad);
        QFile::rename(file, bad);
        doc = QDomDocument();
        throw HistoryError(
            QCoreApplication::translate("XmlFunction", "История %1 повреждена и отложена как %2; список начат заново.").arg(file, bad).toStdString());
    }
    return true;
}

// The declaration is added only when the first node is not a processing instruction, such as in a
// document HistoryAddItem has just built. A document that already starts with one keeps it.
void Save(const QString& file, QDomDocument& doc) {
    QDomNode first = doc.firstChild();
    if (!first.isProcessingInstruction())
        doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")),
                         first);
    DropUnreadableInstructions(doc);
    // The document is serialised with an indent of two spaces per level. These exact bytes are
    // both checked and written, so what passes the check is what lands on disk.
    const QByteArray bytes = doc.toByteArray(2);
    // What is written must load at the next start; the file on disk stays as it was otherwise.
    if (!ReadsBackAsXml(bytes))
        throw HistoryError(QCoreApplication::translate("XmlFunction", "История %1 не была бы прочитана после записи и оставлена как есть.").arg(file).toStdString());
    // The history's folder is created first so that a first save into a fresh program folder can
    // succeed. mkpath's own result is not checked; a failure surfaces as WriteUserFile's error.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!WriteUserFile(file, bytes, &error))
        throw HistoryError(QCoreApplication::translate("XmlFunction", "Не удалось записать историю %1: %2").arg(file, error).toStdString());
}

// This returns every child element of root in document order, whatever its tag. Callers take a
// copy so they can remove or change elements while looping, which a live nextSiblingElement walk
// would not survive after a removal.
QList<QDomElement> Entries(const QDomElement& root) {
    QList<QDomElement> list;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list.append(e);
    return list;
}

void AppendText(QDomDocument& doc, QDomElement& parent, const QString& tag, const QString& text) {
    QDomElement child = doc.createElement(tag);
    child.appendChild(doc.createTextNode(text));
    parent.appendChild(child);
}

// Every child node is removed, not only text, so the element ends up holding exactly one text
// node.
void SetText(QDomDocument& doc, QDomElement& element, const QString& text) {
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(doc.createTextNode(text));
}

// XML names cannot hold every character a folder name may; the stamp folders are digits anyway.
QString KeyFor(const QString& folder) {
    // Backslashes become slashes first so that QFileInfo takes the last component of a Windows
    // path too. Only that component goes into the key, so folders whose last component matches
    // after replacement share one key.
    QString last = QFileInfo(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Each character outside A-Z, a-z, 0-9, "_", "." and "-" becomes "_". For example, the last
    // component "my run" gives the key "Items_my_run".
    last.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("Items_") + last;
}

} // namespace

void HistoryAddItem(const QString& file, const QString& folder, const QString& name, int cylinder, uint16_t maximum) {
    QDomDocument doc;
    if (!Load(file, doc))
        doc.appendChild(doc.createElement(Root));
    QDomElement root = doc.documentElement();
    const QString key = KeyFor(folder);
    const QString maxTag = QStringLiteral("max_%1").arg(cylinder);
    QDomElement entry = root.firstChildElement(key);
    // For a folder that is already listed, only its max_<cylinder> value is created or
    // overwritten. Its folder, name, date, time and index stay as they were, and inc does not
    // grow.
    if (!entry.isNull()) {
        QDomElement maxima = entry.firstChildElement(QStringLiteral("Pr_Max"));
        if (maxima.isNull())
            maxima = entry.appendChild(doc.createElement(QStringLiteral("Pr_Max"))).toElement();
        QDomElement value = maxima.firstChildElement(maxTag);
        if (value.isNull())
            value = maxima.appendChild(doc.createElement(maxTag)).toElement();
        SetText(doc, value, QString::number(maximum));
    } else {
        entry = doc.createElement(key);
        // The new index is the number of entries already present. With three entries indexed 0..2,
        // the new one gets 3, which is also its position.
        entry.setAttribute(QStringLiteral("index"), Entries(root).size());
        root.appendChild(entry);
        const QDateTime now = QDateTime::currentDateTime();
        AppendText(doc, entry, QStringLiteral("FilePatch"), folder);
        AppendText(doc, entry, QStringLiteral("Date"), StoredDateText(now.date()));
        AppendText(doc, entry, QStringLiteral("Time"), StoredTimeText(now.time()));
        AppendText(doc, entry, QStringLiteral("Name"), name);
        QDomElement maxima = doc.createElement(QStringLiteral("Pr_Max"));
        AppendText(doc, maxima, maxTag, QString::number(maximum));
        entry.appendChild(maxima);
        // A damaged counter at the top of the range stays there rather than wrapping round.
        const int inc = HistoryGetInc(file);
        root.setAttribute(QStringLiteral("inc"), inc < std::numeric_limits<int>::max() ? inc + 1 : inc);
    }
    // Save runs on both branches. If it throws, the file keeps its previous content.
    Save(file, doc);
}

int HistoryGetInc(const QString& file) {
    QDomDocument doc;
    if (!Load(file, doc))
        return 0;
    bool ok = false;
    const int inc = doc.documentElement().attribute(QStringLiteral("inc")).toInt(&ok);
    // A missing or non-numeric inc gives 0.
    return ok ? inc : 0;
}

QList<HistoryEntry> HistoryReadEntries(const QString& file) {
    QList<HistoryEntry> result;
    QDomDocument doc;
    if (!Load(file, doc))
        return result;
    for (const QDomElement& e : Entries(doc.documentElement())) {
        HistoryEntry entry;
        // A child element that is missing reads as empty text, and an index that is not a number
        // reads as 0.
        entry.index = e.attribute(QStringLiteral("index")).toInt();
        entry.folder = e.firstChildElement(QStringLiteral("FilePatch")).text();
        entry.dateText = e.firstChildElement(QStringLiteral("Date")).text();
        entry.timeText = e.firstChildElement(QStringLiteral("Time")).text();
        entry.name = e.firstChildElement(QStringLiteral("Name")).text();
        const QDomElement maxima = e.firstChildElement(QStringLiteral("Pr_Max"));
        for (QDomElement m = maxima.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
            bool ok = false;
            // mid(4) is taken before the prefix test, so both conditions must hold. "max_12" gives
            // cylinder 12, while "abcd3" parses as 3 but is rejected because of its prefix.
            const int cylinder = m.tagName().mid(4).toInt(&ok);
            if (m.tagName().startsWith(QStringLiteral("max_")) && ok)
                entry.maxima.append({cylinder, m.text()});
        }
        result.append(entry);
    }
    return result;
}

// This rewrites every index as the entry's position 0, 1, 2 and so on. Afterwards the index values
// that HistoryDeleteItem matches agree with the positions used by HistoryGetFilePatch. The file is
// written even when nothing changed.
void HistoryReindex(const QString& file) {
    QDomDocument doc;
    if (!Load(file, doc))
        return;
    int position = 0;
    for (QDomElement e : Entries(doc.documentElement()))
        e.setAttribute(QStringLiteral("index"), position++);
    Save(file, doc);
}

QString HistoryGetFilePatch(const QString& file, int position) {
    const QList<HistoryEntry> entries = HistoryReadEntries(file);
    // position counts entries in file order and is not the index attribute. A position out of
    // range gives an empty string. Each call reloads and parses the whole file.
    return position >= 0 && position < entries.size() ? entries[position].folder : QString();
}

QString HistoryGetName(const QString& file, int position) {
    const QList<HistoryEntry> entries = HistoryReadEntries(file);
    return position >= 0 && position < entries.size() ? entries[position].name : QString();
}

// number is matched against the index attribute, and only the first match is removed. The entry
// leaves the history even when deleting its folder fails, so a false result does not mean the
// entry is still there. A missing history returns false without writing anything.
bool HistoryDeleteItem(const QString& file, int number) {
    QDomDocument doc;
    if (!Load(file, doc))
        return false;
    bool deleted = false;
    QDomElement root = doc.documentElement();
    for (QDomElement e : Entries(root)) {
        if (e.attribute(QStringLiteral("index")).toInt() != number)
            continue;
        deleted = ShellDeletePath(HistoryLocalFolder(e.firstChildElement(QStringLiteral("FilePatch")).text()));
        root.removeChild(e);
        break;
    }
    Save(file, doc);
    return deleted;
}

QString HistoryLocalFolder(const QString& stored) {
    // A blank or whitespace-only path names nothing.
    if (stored.trimmed().isEmpty())
        return QString();
    // Measurement folders live only below files/logs/, wherever that folder was when the entry was
    // written: "C:\...\files\logs\compres\X" or "/home/<someone>/.../files/logs/compres/X".
    const QString mapped = MapProgramFilesPath(stored, QStringLiteral("files/logs"));
    if (!mapped.isEmpty())
        return mapped;
    // Any other Windows path names nothing here; resolved as it stands it would be a folder of the
    // working folder.
    if (IsWindowsPath(stored))
        return QString();
    if (QDir::isRelativePath(stored))
        return QDir::cleanPath(JoinPath(ProgramFolder(), stored));
    return QDir::cleanPath(stored);
}

bool ShellDeletePath(const QString& path) {
    if (path.isEmpty())
        return false;
    // canonicalFilePath resolves links and "..", and it is empty for a path that does not exist. A
    // missing folder therefore deletes nothing and returns false.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    // Only a real folder strictly inside a measurement kind's folder, as resolved on disk: an entry
    // naming files/logs/compres itself, or the histories' own folder, would take every measurement
    // (or both histories) with it.
    for (const char* kind : {"compres", "pressure"}) {
        const QString kindFolder =
            QFileInfo(JoinPath(ProgramFolder(), QStringLiteral("files/logs/") + QLatin1String(kind))).canonicalFilePath();
        // The trailing "/" rejects the kind folder itself, and it also keeps a sibling such as
        // "compresX/a" from matching the prefix "compres". An empty kindFolder means that kind has
        // no folder on disk and cannot match.
        if (!kindFolder.isEmpty() && target.startsWith(kindFolder + QLatin1Char('/')))
            return QDir(target).removeRecursively();
    }
    return false;
}

std::optional<QDate> HistoryParseDate(const QString& text) {
    return ParseStoredDate(text);
}

QList<int> HistoryGroupStarts(const QList<HistoryEntry>& entries) {
    QStringList dates;
    for (const HistoryEntry& entry : entries)
        dates << entry.dateText;
    return DateRunStarts(dates);
}

QString NewMeasurementFolder(const QString& kind) {
    QDateTime stamp = QDateTime::currentDateTime();
    for (;;) {
        const QString relative =
            QStringLiteral("files/logs/%1/%2").arg(kind, stamp.toString(QStringLiteral("ddMMyyyyhhmmss")));
        // Only existence is checked and nothing is created here. The name is taken only once the
        // caller creates the folder.
        if (!QFileInfo::exists(JoinPath(ProgramFolder(), relative)))
            return relative;
        stamp = stamp.addSecs(1);
    }
}
