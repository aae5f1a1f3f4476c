// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LanguageDispatcher.h"
#include "core/SettingsStore.h"
#include "tests/common/TestFolder.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

namespace {

// Creates or truncates the file and writes the bytes unchanged. A failed open fails the calling
// test through QVERIFY2, but that returns only from this helper, so the caller carries on with no
// file.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// A missing or unreadable file gives an empty array, so checks on a ".bad" copy that was never
// made fail by comparison instead of stopping the run.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A parse failure only warns. The caller gets an empty document, and the comparisons made on it
// then fail with the real values shown.
QDomDocument parse(const QString& path) {
    QDomDocument doc;
    const bool ok = doc.setContent(readFile(path));
    if (!ok)
        qWarning("not well-formed: %s", qPrintable(path));
    return doc;
}

// Child element names and texts of a section, "name=text" each, for whole-list comparisons.
QStringList sectionChildren(const QDomDocument& doc, const QString& section) {
    QStringList out;
    // A missing section gives a null element, whose firstChildElement is null too, so the loop
    // never runs and the list comes back empty.
    const QDomElement element = doc.documentElement().firstChildElement(section);
    // Only element children are listed, so comments and whitespace between items do not appear.
    // text() joins all the text inside each child.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        out << child.tagName() + QLatin1Char('=') + child.text();
    return out;
}

// Wraps ReadItemsSection so a test can compare the whole list in one step. found is optional for
// callers that only want the values.
QStringList readSection(const QString& file, const QString& section, bool* found = nullptr) {
    QStringList list;
    const ItemsSectionResult result = ReadItemsSection(file, section, list);
    if (found != nullptr)
        *found = result.found;
    // The reported count should equal the number of items placed in the list. A mismatch is only
    // logged, so the list comparison that follows remains the real check.
    if (result.count != list.size())
        qWarning("count %d differs from %lld items", result.count, static_cast<long long>(list.size()));
    return list;
}

} // namespace

// Each test slot except writeFailureInTheUserLanguage starts with its own TestProgramFolder, and
// SettingsFilePath resolves names under it. Each _data slot supplies the rows for the slot of the
// same name.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void newFileRoundTrip();
    void sectionReplacedInPlaceInForeignFile();
    void missingFileOrSection();
    void listDefaults_data();
    void listDefaults();
    void malformedFileKeptAsBad();
    void controlCharactersStayReadable();
    void settingsFolderRecreatedAndWriteFailureReported();
    void writeFailureInTheUserLanguage_data();
    void writeFailureInTheUserLanguage();
    void writtenFileReadsBack_data();
    void writtenFileReadsBack();
    void sensorViewSections();
    void updateNotice();
    void compareSettings_data();
    void compareSettings();
};

// A bare name maps to files/settings/<name> in the program folder. The first write creates the
// file with a "head" root and a UTF-8 declaration.
void TestSettingsStore::newFileRoundTrip() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("rt"));
    QCOMPARE(file, folder.filePath(QStringLiteral("files/settings/rt")));

    // The first value holds the markup characters <, ", > and & together with Cyrillic, which
    // tests escaping in both directions. The empty middle value must come back as an empty item
    // rather than be dropped, so the list keeps all three positions.
    const QStringList values{QStringLiteral("Мастерская <\"1\"> & Co"), QString(), QStringLiteral("42")};
    WriteItemsSection(file, QStringLiteral("settings"), values);

    const QByteArray raw = readFile(file);
    // The declaration must lead the raw bytes. On failure the whole file is printed.
    QVERIFY2(raw.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), raw.constData());
    const QDomDocument doc = parse(file);
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("head"));
    QCOMPARE(sectionChildren(doc, QStringLiteral("settings")),
             (QStringList{QStringLiteral("item=Мастерская <\"1\"> & Co"), QStringLiteral("item="),
                          QStringLiteral("item=42")}));

    // found starts false, so only the read itself can set it.
    bool found = false;
    QCOMPARE(readSection(file, QStringLiteral("settings"), &found), values);
    QVERIFY(found);
}

// A file written by someone else: another root name, a declaration in another encoding, a comment,
// another section and more items than we write. Only our leading items may change.
void TestSettingsStore::sectionReplacedInPlaceInForeignFile() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("foreign"));
    // The byte 0xCF is only meaningful under the declared single-byte encoding. The test later
    // expects it back as П, so the reader must honour the declaration rather than assume UTF-8.
    writeFile(file, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                    "<config>\n"
                    "  <!-- kept -->\n"
                    "  <other><item>x\xcf</item></other>\n"
                    "  <settings><item>1</item><item>2</item><item>3</item><extra>tail</extra></settings>\n"
                    "</config>\n");

    // Two values written over a three-item section replace the first two items in place. The third
    // item and the extra element must stay, in their original order.
    WriteItemsSection(file, QStringLiteral("settings"), {QStringLiteral("A"), QStringLiteral("Б")});
    // A section the file lacks is added under the existing root, which keeps its own name, config.
    WriteItemsSection(file, QStringLiteral("added"), {QStringLiteral("n")});

    const QByteArray raw = readFile(file);
    // After any write the file is UTF-8, whatever its old declaration said, and the XML comment is
    // kept word for word.
    QVERIFY2(raw.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), raw.constData());
    QVERIFY(raw.contains("<!-- kept -->"));
    const QDomDocument doc = parse(file);
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("config"));
    QCOMPARE(sectionChildren(doc, QStringLiteral("settings")),
             (QStringList{QStringLiteral("item=A"), QStringLiteral("item=Б"), QStringLiteral("item=3"),
                          QStringLiteral("extra=tail")}));
    QCOMPARE(sectionChildren(doc, QStringLiteral("other")), QStringList{QStringLiteral("item=xП")});
    QCOMPARE(sectionChildren(doc, QStringLiteral("added")), QStringList{QStringLiteral("item=n")});

    // Writing more values than the section holds appends items after the existing ones.
    const QStringList five{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")};
    WriteItemsSection(file, QStringLiteral("settings"), five);
    // The extra element is not an item, so the read returns exactly the five values.
    QCOMPARE(readSection(file, QStringLiteral("settings")), five);
}

// A read that finds nothing leaves the caller's list as it was, so the list can be pre-filled with
// defaults. found stays false and count stays 0.
void TestSettingsStore::missingFileOrSection() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("missing"));
    QStringList list{QStringLiteral("before")};
    ItemsSectionResult result = ReadItemsSection(file, QStringLiteral("settings"), list);
    QVERIFY(!result.found);
    QCOMPARE(result.count, 0);
    QCOMPARE(list, QStringList{QStringLiteral("before")});

    // The file now exists but holds only section one, which makes this the missing-section case
    // rather than the missing-file case above.
    WriteItemsSection(file, QStringLiteral("one"), {QStringLiteral("1")});
    result = ReadItemsSection(file, QStringLiteral("two"), list);
    QVERIFY(!result.found);
    QCOMPARE(result.count, 0);

    // A section that exists but is empty is found.
    writeFile(file, "<head><empty/></head>");
    // found is what tells an empty section from an absent one, since both give a count of 0.
    result = ReadItemsSection(file, QStringLiteral("empty"), list);
    QVERIFY(result.found);
    QCOMPARE(result.count, 0);
}

// Each row gives the file content, then the two strings and the integers a load should produce.
// The integer default for index i is -(i+1), so -1, -2 and -3 mark values that fell back to their
// defaults.
void TestSettingsStore::listDefaults_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QList<qint64>>("integers");

    const QList<qint64> allDefaults{-1, -2, -3};
    QTest::newRow("no file") << QByteArray() << QStringList{"d1", "d2"} << allDefaults;
    QTest::newRow("no section") << QByteArray("<head><other><item>5</item></other></head>")
                                << QStringList{"d1", "d2"} << allDefaults;
    // There are three items: a and b fill the strings, 7 fills the first integer, and the last two
    // integers fall back to -2 and -3.
    QTest::newRow("short section") << QByteArray(
                                          "<head><s><item>a</item><item>b</item><item>7</item></s></head>")
                                   << QStringList{"a", "b"} << QList<qint64>{7, -2, -3};
    // Empty items count as absent, so every string and integer takes its default even though the
    // section has three items.
    QTest::newRow("empty strings") << QByteArray("<head><s><item/><item></item><item/></s></head>")
                                   << QStringList{"d1", "d2"} << allDefaults;
    // Spaces around a number are accepted. 3355443200 is above 2147483647, so integer reads must
    // cover the 64-bit range.
    QTest::newRow("numbers") << QByteArray("<head><s><item>x</item><item>y</item><item>-3</item>"
                                           "<item> 12 </item><item>3355443200</item></s></head>")
                             << QStringList{"x", "y"} << QList<qint64>{-3, 12, 3355443200LL};
    // Trailing letters, a decimal point and a hex prefix each make the value fall back to its
    // default.
    QTest::newRow("not decimal integers")
        << QByteArray("<head><s><item>x</item><item>y</item><item>12abc</item><item>2.5</item>"
                      "<item>0x10</item></s></head>")
        << QStringList{"x", "y"} << allDefaults;
}

// Strings first, then integers, in the order a load takes them.
void TestSettingsStore::listDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, strings);
    QFETCH(QList<qint64>, integers);
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("defaults"));
    if (!content.isEmpty())
        writeFile(file, content);

    // The list is opened before loading and closed at the end. NextString and NextInteger each
    // take the next item in order, or return their argument when that item is missing or unusable.
    SettingsList list;
    list.open();
    list.LoadSection(file, QStringLiteral("s"));
    QCOMPARE(list.NextString(QStringLiteral("d1")), strings.at(0));
    QCOMPARE(list.NextString(QStringLiteral("d2")), strings.at(1));
    for (int i = 0; i < integers.size(); ++i)
        QCOMPARE(list.NextInteger(-(i + 1)), integers.at(i));
    list.close();
}

// The cut-off file is expected to fail the load and be kept, byte for byte, as <name>.bad beside
// it.
void TestSettingsStore::malformedFileKeptAsBad() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("broken"));
    const QByteArray broken = "<head><settings><item>Сохранить</item></settings"; // cut off mid-write
    writeFile(file, broken);

    SettingsList list;
    list.open();
    QVERIFY(!list.LoadSection(file, QStringLiteral("settings")));
    // Even after a failed load the list hands out defaults.
    QCOMPARE(list.NextString(QStringLiteral("default")), QStringLiteral("default"));
    list.close();
    QCOMPARE(readFile(file + QStringLiteral(".bad")), broken);

    // The next save starts a fresh file and leaves the kept copy alone.
    WriteItemsSection(file, QStringLiteral("settings"), {QStringLiteral("new")});
    // The save wrote a new file instead of building on the broken one, so only the new item is
    // present.
    QCOMPARE(readSection(file, QStringLiteral("settings")), QStringList{QStringLiteral("new")});
    // The kept copy still holds the broken bytes, not the new file's.
    QCOMPARE(readFile(file + QStringLiteral(".bad")), broken);

    // A save that meets a broken file without a load before it keeps the file as well.
    const QString other = SettingsFilePath(QStringLiteral("broken2"));
    writeFile(other, "not xml at all");
    WriteItemsSection(other, QStringLiteral("settings"), {QStringLiteral("v")});
    // The save moved the broken content aside before writing the section.
    QCOMPARE(readFile(other + QStringLiteral(".bad")), QByteArray("not xml at all"));
    QCOMPARE(readSection(other, QStringLiteral("settings")), QStringList{QStringLiteral("v")});
}

// XML 1.0 cannot carry \x01 or \x1b, even as character references, so they are expected to vanish.
// The result has a single space where \x01 sat next to a space. A tab is allowed in XML and comes
// back unchanged.
void TestSettingsStore::controlCharactersStayReadable() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("ctrl"));
    WriteItemsSection(file, QStringLiteral("settings"),
                      {QStringLiteral("ООО\x01 \"Вардо\"\x1b"), QStringLiteral("Tab\there")});
    QCOMPARE(readSection(file, QStringLiteral("settings")),
             (QStringList{QStringLiteral("ООО \"Вардо\""), QStringLiteral("Tab\there")}));
}

void TestSettingsStore::settingsFolderRecreatedAndWriteFailureReported() {
    TestProgramFolder folder;
    // The second save has to recreate the deleted files/settings folder, which is why version 8
    // reads back.
    SaveUpdateNotice(UpdateNotice{7, true});
    QVERIFY(QDir(folder.filePath(QStringLiteral("files/settings"))).removeRecursively());
    SaveUpdateNotice(UpdateNotice{8, false});
    UpdateNotice notice;
    QVERIFY(LoadUpdateNotice(notice));
    QCOMPARE(notice.Version, 8u);

    // files/settings blocked by a plain file: the folder cannot be made. Loads give nothing, a save
    // reports its failure instead of passing for done.
    QVERIFY(QDir(folder.filePath(QStringLiteral("files/settings"))).removeRecursively());
    writeFile(folder.filePath(QStringLiteral("files/settings")), "in the way");
    // With a plain file in its place the folder cannot be created, and SettingsFilePath signals
    // this with an empty path.
    QCOMPARE(SettingsFilePath(QString::fromLatin1(SettingsFiles::Window)), QString());
    UpdateNotice untouched{5, true};
    // A failed load leaves the caller's values untouched, here version 5.
    QVERIFY(!LoadUpdateNotice(untouched));
    QCOMPARE(untouched.Version, 5u);
    // Saves signal the failure by throwing SettingsError rather than returning quietly.
    QVERIFY_THROWS_EXCEPTION(SettingsError, SaveUpdateNotice(UpdateNotice{1, false}));
    QVERIFY_THROWS_EXCEPTION(SettingsError, SaveSensorView(QStringLiteral("sense_bosch_0"), SensorView{}));
}

// Each row pairs a LanguageDispatcher language with the text the error message must start with.
void TestSettingsStore::writeFailureInTheUserLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Russian") << int(LanguageDispatcher::Russian) << QStringLiteral("Не удалось записать файл настроек");
    QTest::newRow("English") << int(LanguageDispatcher::English) << QStringLiteral("Cannot write the settings file");
}

void TestSettingsStore::writeFailureInTheUserLanguage() {
    QFETCH(int, language);
    QFETCH(QString, text);
    LanguageDispatcher::instance().SetActiveLanguage(language);
    // No file can be made in /proc, not even by root.
    const QString file = QStringLiteral("/proc/vardo-settings-test");
    // message stays empty if nothing is thrown, and the final check then fails.
    QString message;
    try {
        WriteItemsSection(file, QStringLiteral("settings"), {QStringLiteral("v")});
    } catch (const SettingsError& e) {
        message = QString::fromUtf8(e.what());
    }
    // Russian is restored before the check, so a failing check cannot leave English active for the
    // tests that follow.
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    // The message must start with the translated text, a space and the file path. Anything after
    // the path is not checked.
    QVERIFY2(message.startsWith(text + QLatin1Char(' ') + file), qPrintable(message));
}

void TestSettingsStore::writtenFileReadsBack_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("kept"); // a part of the file that must survive the write
    // The reader takes a backslash for an instruction's target, but not as the writer puts it back.
    QTest::newRow("backslash target before the root") << QByteArray("<?\\?><head></head>") << QByteArray("<head");
    QTest::newRow("backslash target inside the root")
        << QByteArray("<head><?\\?><settings><item>a</item></settings></head>") << QByteArray("<settings");
    // An instruction with an ordinary target must be written back exactly as it was.
    QTest::newRow("instruction of another program") << QByteArray("<?other data?><head/>")
                                                    << QByteArray("<?other data?>");
}

// Reading first must accept the file as it stands, with no .bad copy made. A write and a read
// after it must then agree, still with no .bad copy, and the kept fragment must remain in the
// file.
void TestSettingsStore::writtenFileReadsBack() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, kept);
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QStringLiteral("foreign"));
    writeFile(file, content);
    bool found = false;
    // Reading a section that does not exist only exercises the parse; the result is discarded.
    readSection(file, QStringLiteral("missing"), &found);
    QVERIFY2(!QFile::exists(file + QStringLiteral(".bad")), "the reader should take the file as it is");

    WriteItemsSection(file, QStringLiteral("settings"), {QStringLiteral("v")});
    QCOMPARE(readSection(file, QStringLiteral("settings"), &found), QStringList{QStringLiteral("v")});
    QVERIFY(found);
    // On failure the whole rewritten file is printed.
    QVERIFY2(!QFile::exists(file + QStringLiteral(".bad")), readFile(file).constData());
    QVERIFY(readFile(file).contains(kept));
}

// One sensor-view file holds a section per sensor, named by the sensor key. Its first four items
// are VertMax, VertPageSize, VertPosition and StartLevel.
void TestSettingsStore::sensorViewSections() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView));

    SensorView view{100, 10, 45, 1500};
    // With no file the load fails and the view keeps its values.
    QVERIFY(!LoadSensorView(QStringLiteral("sense_bosch_1"), view));
    QCOMPARE(view.VertMax, 100); // untouched

    SaveSensorView(QStringLiteral("sense_bosch_1"), SensorView{100, 10, 45, 1500});
    SaveSensorView(QStringLiteral("sense_denso_2"), SensorView{600, 60, 0, 250});
    // A fifth item from a later version of the program must survive our in-place save.
    {
        // The extra item is added through QDomDocument so the file stays well-formed. This doc
        // ends with the block, and the later parse reads the file afresh.
        QDomDocument doc = parse(file);
        QDomElement section = doc.documentElement().firstChildElement(QStringLiteral("sense_bosch_1"));
        QDomElement item = doc.createElement(QStringLiteral("item"));
        item.appendChild(doc.createTextNode(QStringLiteral("future")));
        section.appendChild(item);
        writeFile(file, doc.toByteArray());
    }
    // Saving the same section again must rewrite the first four items in place and keep the fifth.
    SaveSensorView(QStringLiteral("sense_bosch_1"), SensorView{200, 20, -5, 3000});

    const QDomDocument doc = parse(file);
    // Two child nodes means the two sensor sections, with the resaved one not duplicated.
    QCOMPARE(doc.documentElement().childNodes().count(), 2);
    QCOMPARE(sectionChildren(doc, QStringLiteral("sense_bosch_1")),
             (QStringList{"item=200", "item=20", "item=-5", "item=3000", "item=future"}));

    SensorView loaded;
    QVERIFY(LoadSensorView(QStringLiteral("sense_denso_2"), loaded));
    QCOMPARE((QList<int>{loaded.VertMax, loaded.VertPageSize, loaded.VertPosition, loaded.StartLevel}),
             (QList<int>{600, 60, 0, 250}));
    QVERIFY(LoadSensorView(QStringLiteral("sense_bosch_1"), loaded));
    QCOMPARE((QList<int>{loaded.VertMax, loaded.VertPageSize, loaded.VertPosition, loaded.StartLevel}),
             (QList<int>{200, 20, -5, 3000}));

    // A short section still counts as found; what is missing reads 0.
    writeFile(file, "<head><sense_bosch_3><item>9</item></sense_bosch_3></head>");
    // The starting values 1 to 4 show that missing items are set to 0 rather than left alone.
    SensorView partial{1, 2, 3, 4};
    QVERIFY(LoadSensorView(QStringLiteral("sense_bosch_3"), partial));
    QCOMPARE((QList<int>{partial.VertMax, partial.VertPageSize, partial.VertPosition, partial.StartLevel}),
             (QList<int>{9, 0, 0, 0}));
}

// The notice is kept in section setting, with the version as its first item and DoNotNotify as its
// second, where 1 means set.
void TestSettingsStore::updateNotice() {
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice));

    UpdateNotice notice{0x01020304u, true};
    // With no file the load fails and both fields keep their values.
    QVERIFY(!LoadUpdateNotice(notice));
    QCOMPARE(notice.Version, 0x01020304u);
    QVERIFY(notice.DoNotNotify);

    // Version 200.1.0.0 is beyond a signed 32-bit integer.
    SaveUpdateNotice(UpdateNotice{0xC8010000u, true});
    // 0xC8010000 is 3355508736 in decimal, and the file must hold that unsigned figure rather than
    // a negative wrapped value.
    QCOMPARE(sectionChildren(parse(file), QStringLiteral("setting")),
             (QStringList{QStringLiteral("item=3355508736"), QStringLiteral("item=1")}));
    UpdateNotice loaded;
    QVERIFY(LoadUpdateNotice(loaded));
    QCOMPARE(loaded.Version, 0xC8010000u);
    QVERIFY(loaded.DoNotNotify);

    // 17039360 is 0x01040000. The missing second item clears DoNotNotify, even though it was true
    // before the load.
    writeFile(file, "<head><setting><item>17039360</item></setting></head>");
    UpdateNotice versionOnly{0, true};
    QVERIFY(LoadUpdateNotice(versionOnly));
    QCOMPARE(versionOnly.Version, 0x01040000u);
    QVERIFY(!versionOnly.DoNotNotify);

    // Out of the unsigned 32-bit range: not a version.
    writeFile(file, "<head><setting><item>4294967296</item><item>1</item></setting></head>");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value. The section still counts as
    // found, but the version reads as 0.
    QVERIFY(LoadUpdateNotice(versionOnly));
    QCOMPARE(versionOnly.Version, 0u);
}

// The comparison's threshold shares the application's file with the settings dialog's section, and
// neither save disturbs the other; what is stored outside 1..100 is not a share.
void TestSettingsStore::compareSettings_data() {
    QTest::addColumn<QByteArray>("stored"); // the section's first item; empty for no section
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("share");
    QTest::newRow("no section") << QByteArray() << false << 55; // untouched
    QTest::newRow("stored") << QByteArray("65") << true << 65;
    QTest::newRow("the whole best") << QByteArray("100") << true << 100;
    // From here on the section is found but its value is unusable, and the expected share is 80 in
    // each case.
    QTest::newRow("zero") << QByteArray("0") << true << 80;
    QTest::newRow("above 100") << QByteArray("120") << true << 80;
    QTest::newRow("not a number") << QByteArray("many") << true << 80;
}

// The settings section is written first, so the later writes to compare must leave it alone in the
// same file.
void TestSettingsStore::compareSettings() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, found);
    QFETCH(int, share);
    TestProgramFolder folder;
    const QString file = SettingsFilePath(QString::fromLatin1(SettingsFiles::Application));
    WriteItemsSection(file, QStringLiteral("settings"),
                      {QStringLiteral("Мастерская"), QStringLiteral("адрес")});
    // An empty stored value means no compare section is written, so the load should report not
    // found and keep 55.
    if (!stored.isEmpty())
        WriteItemsSection(file, QStringLiteral("compare"), {QString::fromLatin1(stored)});
    CompareSettings loaded{55};
    QCOMPARE(LoadCompareSettings(loaded), found);
    QCOMPARE(loaded.FaultyShare, share);

    // A save and the load after it must give back 70 and leave the settings section's two items
    // unchanged.
    SaveCompareSettings(CompareSettings{70});
    CompareSettings again;
    QVERIFY(LoadCompareSettings(again));
    QCOMPARE(again.FaultyShare, 70);
    QCOMPARE(readSection(file, QStringLiteral("settings")),
             (QStringList{QStringLiteral("Мастерская"), QStringLiteral("адрес")}));
}

// QTEST_GUILESS_MAIN sets up a QCoreApplication with no GUI and runs each private slot in turn.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
