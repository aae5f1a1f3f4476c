// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SettingsStore.h"

#include "core/ProgramFolder.h"
#include "core/UserFile.h"
#include "core/XmlWriteBack.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace {

// Missing means no path or no file; Unreadable means the file exists but cannot be opened;
// Malformed means it opened but did not parse as XML with a root element.
enum class LoadState { Missing, Loaded, Malformed, Unreadable };

// A file we cannot parse is the user's data all the same: keep it beside under ".bad" (replacing an
// older one) so that the next save does not destroy it without a trace.
QStringList& setAside() {
    // Paths of the files set aside since the last TakeSetAsideSettingsFiles call, in the order
    // they were found.
    static QStringList files;
    return files;
}

void keepBadFile(const QString& path) {
    const QString bad = path + QStringLiteral(".bad");
    // An older .bad file is removed first, because rename does not replace an existing file.
    QFile::remove(bad);
    // When renaming fails, a copy keeps the contents; the path is listed in either case.
    if (!QFile::rename(path, bad))
        QFile::copy(path, bad);
    setAside() << path;
}

LoadState loadDocument(const QString& path, QDomDocument& doc) {
    // An empty path counts as missing, so callers that got no settings folder read their defaults.
    if (path.isEmpty() || !QFile::exists(path))
        return LoadState::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadState::Unreadable;
    const QByteArray data = file.readAll();
    file.close();
    // A document without a root element is treated like a parse failure.
    if (doc.setContent(data) && !doc.documentElement().isNull())
        return LoadState::Loaded;
    // Because the file is set aside here, a later write can start from an empty document without
    // losing the user's data.
    keepBadFile(path);
    return LoadState::Malformed;
}

bool isValidSectionName(const QString& section) {
    // Section names become element names, so they must start with a letter or "_" and hold only
    // letters, digits, "_", "." and "-"; e.g. "sensor.1" passes and "1sensor" does not.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return name.match(section).hasMatch();
}

// Characters XML 1.0 cannot carry (control characters, lone surrogates) would make the whole file
// unreadable at the next start; a pasted control character is not worth the user's settings.
QString xmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is kept whole; a lone surrogate falls through and is dropped,
        // since 0xD800 to 0xDFFF lies outside both allowed ranges.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        // Tab, line feed, carriage return and the ranges XML 1.0 allows within 16 bits; 0xFFFE and
        // 0xFFFF are left out.
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

void setElementText(QDomDocument& doc, QDomElement& element, const QString& value) {
    // Every child is removed first, so an element that held markup or several text nodes ends with
    // only the new text.
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    // An empty value leaves the element empty, which reads back as an empty text and therefore as
    // the default.
    if (!value.isEmpty())
        element.appendChild(doc.createTextNode(value));
}

void setDeclaration(QDomDocument& doc) {
    for (QDomNode node = doc.firstChild(); !node.isNull();) {
        // The next sibling is taken before any removal, because a node removed from the document
        // no longer leads to the rest.
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml"))
            doc.removeChild(node);
        node = next;
    }
    // The file is always written as UTF-8, whatever an older declaration said.
    doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                     QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                     doc.firstChild());
}

int toInt(qint64 value, int defaultValue) {
    // Values outside int's range give the default rather than a truncated number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

} // namespace

QString SettingsFilePath(const QString& fileName) {
    // Created if missing; an empty result reaches WriteItemsSection as an empty file name, which
    // makes it throw.
    const QString folder = MakeProgramFolder(QStringLiteral("files/settings/"));
    if (folder.isEmpty())
        return QString();
    return JoinPath(folder, fileName);
}

void WriteItemsSection(const QString& file, const QString& section, const QStringList& values) {
    if (file.isEmpty())
        throw SettingsError(
            QCoreApplication::translate("SettingsStore", "Не удалось создать папку настроек").toStdString());
    if (!isValidSectionName(section))
        throw SettingsError(
            QCoreApplication::translate("SettingsStore", "Недопустимое имя раздела настроек: %1")
                .arg(section)
                .toStdString());

    QDomDocument doc;
    // A loaded file is updated in place, keeping its other sections and items.
    switch (loadDocument(file, doc)) {
    case LoadState::Loaded:
        break;
    case LoadState::Unreadable:
        // Replacing a file we could not read would lose whatever it holds.
        throw SettingsError(
            QCoreApplication::translate("SettingsStore", "Не удалось прочитать файл настроек %1")
                .arg(file)
                .toStdString());
    case LoadState::Missing:
    case LoadState::Malformed:
        // Missing and malformed files start a new document with the root "head"; a malformed one
        // has already been set aside as .bad.
        doc = QDomDocument();
        doc.appendChild(doc.createElement(QStringLiteral("head")));
        break;
    }

    QDomElement root = doc.documentElement();
    QDomElement sectionElement = root.firstChildElement(section);
    if (sectionElement.isNull()) {
        sectionElement = doc.createElement(section);
        root.appendChild(sectionElement);
    }
    // Values overwrite the existing items in order and new items are appended; items beyond the
    // values stay, e.g. three stored items and two written values leave the third item as it was.
    QDomElement child = sectionElement.firstChildElement();
    for (const QString& value : values) {
        if (child.isNull()) {
            QDomElement item = doc.createElement(QStringLiteral("item"));
            setElementText(doc, item, xmlSafe(value));
            sectionElement.appendChild(item);
        } else {
            setElementText(doc, child, xmlSafe(value));
            child = child.nextSiblingElement();
        }
    }
    setDeclaration(doc);
    DropUnreadableInstructions(doc);

    // Indented by two spaces per level.
    const QByteArray data = doc.toByteArray(2);
    // What is written must load at the next start; the file on disk stays as it was otherwise.
    QDomDocument check;
    // The bytes are parsed before anything is written, so a file that would not load is never
    // written.
    if (!check.setContent(data))
        throw SettingsError(
            QCoreApplication::translate(
                "SettingsStore", "Файл настроек %1 не был бы прочитан после записи, он оставлен как есть")
                .arg(file)
                .toStdString());
    QString error;
    if (!WriteUserFile(file, data, &error))
        throw SettingsError(
            QCoreApplication::translate("SettingsStore", "Не удалось записать файл настроек %1: %2")
                                .arg(file, error)
                                .toStdString());
}

ItemsSectionResult ReadItemsSection(const QString& file, const QString& section, QStringList& list) {
    ItemsSectionResult result;
    // An invalid name, a file that does not load and a missing section all return the result as it
    // was made, with nothing appended.
    if (!isValidSectionName(section))
        return result;
    QDomDocument doc;
    // A malformed file is set aside here too, by loadDocument.
    if (loadDocument(file, doc) != LoadState::Loaded)
        return result;
    const QDomElement sectionElement = doc.documentElement().firstChildElement(section);
    if (sectionElement.isNull())
        return result;
    result.found = true;
    // Every child element counts as an item, whatever its tag; values are appended, so the list
    // keeps what it held before.
    for (QDomElement item = sectionElement.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        list.append(item.text());
        ++result.count;
    }
    return result;
}

QStringList TakeSetAsideSettingsFiles() {
    QStringList files;
    // The swap hands the list over and leaves it empty, so each file is reported only once.
    files.swap(setAside());
    return files;
}

// open and close both reset the values, the cursor and the loaded count.
void SettingsList::open() {
    FValues.clear();
    FCursor = 0;
    FLoaded = 0;
}

void SettingsList::close() {
    open();
}

void SettingsList::PutString(const QString& value) {
    // Values after the cursor are left over from an earlier load; a put always takes the cursor's
    // place so that WriteSection writes exactly what was put.
    FValues.resize(FCursor);
    FValues.append(value);
    ++FCursor;
}

void SettingsList::PutInteger(qint64 value) {
    PutString(QString::number(value));
}

void SettingsList::PutNumberText(double value) {
    // 15 significant digits, with 'g' choosing plain or exponent notation; e.g. 0.5 gives "0.5".
    PutString(QString::number(value, 'g', 15));
}

void SettingsList::WriteSection(const QString& file, const QString& section) {
    // Only the values up to the cursor are written, matching PutString's rule.
    WriteItemsSection(file, section, FValues.mid(0, FCursor));
}

bool SettingsList::LoadSection(const QString& file, const QString& section) {
    // FLoaded is the size after appending, so NextString can read every loaded value.
    const ItemsSectionResult result = ReadItemsSection(file, section, FValues);
    FLoaded = static_cast<int>(FValues.size());
    return result.found;
}

QString SettingsList::NextString(const QString& defaultValue) {
    // Reading past the loaded values, or reading an empty stored value, gives the default.
    if (FCursor >= FLoaded)
        return defaultValue;
    const QString value = FValues.at(FCursor++);
    return value.isEmpty() ? defaultValue : value;
}

qint64 SettingsList::NextInteger(qint64 defaultValue) {
    const QString text = NextString();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // Spaces around the number are ignored; a text such as "12a", or a number beyond 64 bits,
    // gives the default.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : defaultValue;
}

void SaveSensorView(const QString& section, const SensorView& view) {
    SettingsList list;
    list.open();
    list.PutInteger(view.VertMax);
    list.PutInteger(view.VertPageSize);
    list.PutInteger(view.VertPosition);
    list.PutNumberText(view.StartLevel);
    // If the settings folder cannot be made, WriteItemsSection throws SettingsError, which passes
    // out of this function.
    list.WriteSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView)), section);
    list.close();
}

bool LoadSensorView(const QString& section, SensorView& view) {
    SettingsList list;
    list.open();
    // False when the file or the section is missing; view is then left unchanged.
    if (!list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView)), section))
        return false;
    // Fields are read in the order SaveSensorView writes them; missing or empty ones become 0.
    view.VertMax = toInt(list.NextInteger(0), 0);
    view.VertPageSize = toInt(list.NextInteger(0), 0);
    view.VertPosition = toInt(list.NextInteger(0), 0);
    view.StartLevel = toInt(list.NextInteger(0), 0);
    list.close();
    return true;
}

void SaveUpdateNotice(const UpdateNotice& notice) {
    SettingsList list;
    list.open();
    list.PutNumberText(notice.Version);
    list.PutInteger(notice.DoNotNotify ? 1 : 0);
    list.WriteSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice)),
                      QStringLiteral("setting"));
    list.close();
}

bool LoadUpdateNotice(UpdateNotice& notice) {
    SettingsList list;
    list.open();
    if (!list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice)),
                          QStringLiteral("setting")))
        return false;
    // Versions from 128.0.0.0 up do not fit a signed 32-bit integer; read the whole unsigned range.
    const qint64 version = list.NextInteger(0);
    // E.g. a stored 2147483648 is kept; a negative value or one above 4294967295 becomes 0.
    notice.Version = version >= 0 && version <= std::numeric_limits<std::uint32_t>::max()
                         ? static_cast<std::uint32_t>(version)
                         : 0;
    // Any non-zero number means do not notify.
    notice.DoNotNotify = list.NextInteger(0) != 0;
    list.close();
    return true;
}

namespace {
const QString CompareSection = QStringLiteral("compare");
}

void SaveCompareSettings(const CompareSettings& settings) {
    SettingsList list;
    list.open();
    list.PutInteger(settings.FaultyShare);
    // The application settings file can hold other sections; only "compare" is rewritten.
    list.WriteSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), CompareSection);
    list.close();
}

bool LoadCompareSettings(CompareSettings& settings) {
    SettingsList list;
    list.open();
    if (!list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), CompareSection))
        return false;
    // An empty or unreadable value gives the default, and so does one outside 1 to 100.
    const qint64 share = list.NextInteger(CompareSettings::DefaultFaultyShare);
    settings.FaultyShare = share >= 1 && share <= 100 ? int(share) : CompareSettings::DefaultFaultyShare;
    list.close();
    return true;
}
