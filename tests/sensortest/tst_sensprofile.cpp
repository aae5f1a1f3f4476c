// SPDX-License-Identifier: GPL-3.0-or-later
// The profile store against real SQLite files, checked from outside with the sqlite3 tool: the table
// as created, one row per name, the compaction after every save, the setpoint text, and files the
// store must report without changing them.
#include "sensortest/SensProfile.h"

#include "tests/common/TestFolder.h"
#include "tests/sensortest/SqliteFault.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <optional>

namespace {

// The exact text that the sqlite3 tool's .schema prints for the table. Tests compare it character
// by character, so any change to column order, type names or spacing in the store's creation
// statement shows up here. It is also used to build a file by hand in
// fileOfTheWindowsProgramOpensUnchanged.
const QString CreateTable = QStringLiteral(
    "CREATE TABLE Data (ID INTEGER PRIMARY KEY UNIQUE, ProfName TEXT, SetPoint TEXT NOT NULL, SensManufact "
    "STRING, SensRange INTEGER, ToleranceTest INTEGER);");

// The sqlite3 tool's output for sql run on file, trimmed; empty when the tool failed or hung.
std::optional<QString> Tool(const QString& file, const QString& sql) {
    // The file and the SQL go to sqlite3 as separate arguments, with -batch, so nothing is read
    // from standard input.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    // After ten seconds the process is killed and given one more second to end, so a hung tool
    // cannot outlive the call.
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(1000);
        qWarning("sqlite3 did not finish");
        return std::nullopt;
    }
    // A crash or a non-zero exit counts as failure, and the tool's error output goes to the log.
    // The trimming below lets a single value compare without its trailing newline.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning("sqlite3: %s", tool.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Returns the whole file, or an empty array when it cannot be opened. Tests compare these bytes
// before and after to show the store wrote nothing.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The store's file name inside a folder handed to its constructor. It matches the name the default
// store uses under files/Bases.
QString DbPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("SenseTest.db"));
}

} // namespace

// QtTest runs each slot as a test. A slot ending in _data supplies the rows for the slot of the
// same name, and QFETCH reads each column.
class TestSensProfile : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesFolderAndTable();
    void savedProfileReadsBack_data();
    void savedProfileReadsBack();
    void saveKeepsOneRowPerNameAndCompacts_data();
    void saveKeepsOneRowPerNameAndCompacts();
    void failedCompactionKeepsTheSave_data();
    void failedCompactionKeepsTheSave();
    void namesCompareExactly();
    void missingNameChangesNothing();
    void badFileIsReportedAndKept_data();
    void badFileIsReportedAndKept();
    void readOnlyFileRefusesWrites();
    void folderInTheWayIsReported();
    void fileOfTheWindowsProgramOpensUnchanged();
};

// The default-constructed store places its file under files/Bases in the program folder. The
// folder is checked absent first, so its creation is proven here.
void TestSensProfile::firstStartCreatesFolderAndTable() {
    TestProgramFolder folder;
    const QString bases = folder.filePath(QStringLiteral("files/Bases"));
    QVERIFY(!QDir(bases).exists());
    {
        TSensProfile store;
        QCOMPARE(store.FileName(), bases + QStringLiteral("/SenseTest.db"));
        QVERIFY(store.GetProfils().isEmpty());
        const QStringList values{"1"};
        store.AddProfile(QStringLiteral("A"), &values, TPRSetting::Create(QStringLiteral("BOSCH"), 1, 2));
    }
    const QString file = bases + QStringLiteral("/SenseTest.db");
    const auto schema = Tool(file, QStringLiteral(".schema Data"));
    QVERIFY(schema);
    QCOMPARE(*schema, CreateTable);

    // The next start opens the file as it is, profile included.
    TSensProfile again;
    // ProfileExcept is true for a stored name, so the profile written by the first store is still
    // found.
    QVERIFY(again.ProfileExcept(QStringLiteral("A")));

    // An empty file (a creation that stopped half-way) gets the table; it holds nothing to lose.
    QTemporaryDir dir;
    // Creates a zero-byte file under the store's name.
    QFile empty(DbPath(dir));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    TSensProfile fromEmpty(dir.path());
    QVERIFY(fromEmpty.GetProfils().isEmpty());
    // value_or turns a failed tool run into an empty string, so the comparison fails instead of
    // dereferencing an empty optional.
    QCOMPARE(Tool(DbPath(dir), QStringLiteral(".schema Data")).value_or(QString()), CreateTable);
}

// The range and tolerance values go to the column limits: 0xFFFFFFFF must come back unsigned, and
// -1 and 2147483647 must keep their sign. Together they show the 32-bit values pass through the
// INTEGER columns unchanged.
void TestSensProfile::savedProfileReadsBack_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<uint>("range");
    QTest::addColumn<int>("tolerance");
    // quote() wraps text in single quotes, so empty text prints as '' and cannot be mistaken for
    // NULL.
    QTest::addColumn<QString>("stored"); // SetPoint as the tool quotes it
    QTest::addColumn<QStringList>("readBack");

    QTest::newRow("three") << QStringList{"100", "500", "1000"} << "BOSCH" << 0x01010019u << 25
                           << "'100;500;1000'" << QStringList{"100", "500", "1000"};
    // An empty list is stored as empty text. Splitting that text on ';' gives one empty element,
    // hence the one-item readBack.
    QTest::newRow("empty list: empty text, one empty setpoint")
        << QStringList{} << "DENSO" << 0xFFFFFFFFu << -1 << "''" << QStringList{""};
    // Leading zeros survive only because setpoints stay text, never numbers. The empty maker
    // checks an empty SensManufact.
    QTest::newRow("leading zeros kept") << QStringList{"007", "0100", "0"} << "" << 0x80000000u << 2147483647
                                        << "'007;0100;0'" << QStringList{"007", "0100", "0"};
    // The values run 1000, 1007, up to 1000 + 299 × 7 = 3093, giving a SetPoint text of several
    // kilobytes.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QString::number(1000 + i * 7);
    QTest::newRow("300 setpoints") << many << "BOSCH" << 7u << 1000 << "'" + many.join(';') + "'" << many;
}

void TestSensProfile::savedProfileReadsBack() {
    QFETCH(QStringList, values);
    QFETCH(QString, maker);
    QFETCH(uint, range);
    QFETCH(int, tolerance);
    QFETCH(QString, stored);
    QFETCH(QStringList, readBack);
    QTemporaryDir dir;
    TSensProfile store(dir.path());
    store.AddProfile(QStringLiteral("P"), &values, TPRSetting::Create(maker, range, tolerance));

    const auto row = Tool(DbPath(dir), QStringLiteral("SELECT quote(SetPoint), SensManufact, SensRange, "
                                                      "ToleranceTest FROM Data WHERE ProfName='P'"));
    QVERIFY(row);
    // The tool separates columns with '|'. The two-string arg fills %1 and %2, then each numeric
    // arg fills the next number. For "three" this gives '100;500;1000'|BOSCH|16842777|25, where
    // 16842777 is 0x01010019 printed in decimal.
    QCOMPARE(*row, QStringLiteral("%1|%2|%3|%4").arg(stored, maker).arg(range).arg(tolerance));

    // The list starts non-empty, so the comparison shows GetProfile replaces the list rather than
    // appending to it.
    QStringList got{QStringLiteral("left over")};
    TPRSetting setting;
    store.GetProfile(QStringLiteral("P"), got, setting);
    QCOMPARE(got, readBack);
    QCOMPARE(setting.SenseManufacture, maker);
    QCOMPARE(setting.SenseRange, uint32_t(range));
    QCOMPARE(setting.ToleranceTest, int32_t(tolerance));

    const QList<TPRProfileData> list = store.GetProfils();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].ProfileName, QStringLiteral("P"));
    QCOMPARE(list[0].SenseRange, uint32_t(range));
    QCOMPARE(list[0].Manufacture, maker);
}

void TestSensProfile::saveKeepsOneRowPerNameAndCompacts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::newRow("stored name updated") << "A" << 1;
    QTest::newRow("new name added") << "B" << 2;
}

void TestSensProfile::saveKeepsOneRowPerNameAndCompacts() {
    QFETCH(QString, name);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString file = DbPath(dir);
    TSensProfile store(dir.path());
    const QStringList first{"1"};
    store.AddProfile(QStringLiteral("A"), &first, TPRSetting::Create(QStringLiteral("BOSCH"), 10, 1));
    // The row's ID is kept, so the update case can show the same row was changed, not deleted and
    // inserted again.
    const auto id = Tool(file, QStringLiteral("SELECT ID FROM Data WHERE ProfName='A'"));
    QVERIFY(id && !id->isEmpty());

    // Free pages inside the file: many large rows, then one delete through the store, which leaves them.
    QVERIFY(Tool(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                      "i < 200) INSERT INTO Data (ProfName, SetPoint) SELECT 'tmp', "
                                      "hex(zeroblob(1000)) FROM n;")));
    // All 200 rows share the name tmp, so this one call removes them all. The freelist check after
    // it shows a delete does not compact.
    store.DeleteProfile(QStringLiteral("tmp"));
    QVERIFY(Tool(file, QStringLiteral("PRAGMA freelist_count")).value_or(QString()).toInt() > 0);

    const QStringList second{"2", "3"};
    store.AddProfile(name, &second, TPRSetting::Create(QStringLiteral("DENSO"), 20, 5));

    // After the save the file has no free pages, so the save ran a compaction.
    QCOMPARE(Tool(file, QStringLiteral("PRAGMA freelist_count")).value_or(QString()), QStringLiteral("0"));
    // An update leaves the single row A. A new name adds a second row.
    QCOMPARE(Tool(file, QStringLiteral("SELECT count(*) FROM Data")).value_or(QString()),
             QString::number(rows));
    QCOMPARE(Tool(file, QStringLiteral("SELECT count(*) FROM Data WHERE ProfName='%1'").arg(name))
                 .value_or(QString()),
             QStringLiteral("1"));
    if (name == QLatin1String("A"))
        QCOMPARE(Tool(file, QStringLiteral("SELECT ID FROM Data WHERE ProfName='A'")).value_or(QString()),
                 *id);
    QStringList got;
    TPRSetting setting;
    store.GetProfile(name, got, setting);
    QCOMPARE(got, second);
    QCOMPARE(setting.SenseManufacture, QStringLiteral("DENSO"));
    QCOMPARE(setting.SenseRange, 20u);
    QCOMPARE(setting.ToleranceTest, 5);
}

// Each row first saves one name while the compaction fails. It then tries a write of the kind the
// store uses for the failing name: UPDATE for the stored A, INSERT for the new C.
void TestSensProfile::failedCompactionKeepsTheSave_data() {
    QTest::addColumn<QString>("name");    // saved while the compaction fails
    QTest::addColumn<QString>("write");   // the write that then fails
    QTest::addColumn<QString>("failing"); // for the profile of this name
    QTest::newRow("stored name updated") << "A"
                                         << "UPDATE"
                                         << "A";
    QTest::newRow("new name added") << "B"
                                    << "INSERT"
                                    << "C";
}

// The write is kept when the compaction after it fails, and the store says what failed; a write that
// fails stores nothing and throws, whatever the compaction would have done.
void TestSensProfile::failedCompactionKeepsTheSave() {
    QFETCH(QString, name);
    QFETCH(QString, write);
    QFETCH(QString, failing);
    // The armed fault lasts only for the block that holds its Armed object. The last save below
    // runs with nothing armed.
    sqlite_fault::Install();
    QTemporaryDir dir;
    const QString file = DbPath(dir);
    TSensProfile store(dir.path());
    const QStringList first{"1"};
    store.AddProfile(QStringLiteral("A"), &first, TPRSetting::Create(QStringLiteral("BOSCH"), 10, 1));

    const QStringList second{"2", "3"};
    QString problem;
    {
        sqlite_fault::Armed vacuum("VACUUM");
        // AddProfile returns text describing a problem. Here it must say the profile was saved and
        // that the compaction failed.
        problem = store.AddProfile(name, &second, TPRSetting::Create(QStringLiteral("DENSO"), 20, 5));
    }
    QVERIFY2(problem.contains(QStringLiteral("«%1» сохранён").arg(name)), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("не удалось сжать")), qPrintable(problem));
    // The save made while the compaction failed is really in the file.
    QCOMPARE(Tool(file, QStringLiteral("SELECT SetPoint FROM Data WHERE ProfName='%1'").arg(name))
                 .value_or(QString()),
             QStringLiteral("2;3"));

    const QStringList third{"4"};
    {
        sqlite_fault::Armed fault(write.toLatin1().constData());
        try {
            // The write itself fails, so AddProfile must throw ProfileStoreError. Returning
            // normally reaches QFAIL.
            store.AddProfile(failing, &third, TPRSetting::Create(QStringLiteral("DENSO"), 30, 5));
            QFAIL("a write that failed was not reported");
        } catch (const ProfileStoreError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Не удалось сохранить профиль")),
                     qPrintable(e.message()));
        }
    }
    // The failed write left the table as the previous save made it. The update case holds only
    // A=2;3, and the add case holds A=1 and B=2;3.
    QCOMPARE(Tool(file, QStringLiteral("SELECT group_concat(ProfName || '=' || SetPoint, ' ') FROM Data"))
                 .value_or(QString()),
             name == QLatin1String("A") ? QStringLiteral("A=2;3") : QStringLiteral("A=1 B=2;3"));
    // Nothing armed: a save and its compaction as always.
    QCOMPARE(store.AddProfile(name, &third, TPRSetting::Create(QStringLiteral("DENSO"), 30, 5)), QString());
}

// Names match case-sensitively and are not trimmed: "Profile" and "profile" are two rows, while
// "PROFILE" and "Profile " match neither.
void TestSensProfile::namesCompareExactly() {
    QTemporaryDir dir;
    TSensProfile store(dir.path());
    const QStringList upper{"1"}, lower{"2"};
    store.AddProfile(QStringLiteral("Profile"), &upper, TPRSetting::Create(QStringLiteral("BOSCH"), 1, 1));
    store.AddProfile(QStringLiteral("profile"), &lower, TPRSetting::Create(QStringLiteral("DENSO"), 2, 2));

    QStringList names;
    for (const TPRProfileData& p : store.GetProfils())
        names << p.ProfileName;
    // The list order is not asserted, so the names are sorted first. 'P' sorts before 'p' in the
    // case-sensitive sort.
    names.sort();
    QCOMPARE(names, (QStringList{"Profile", "profile"}));
    QVERIFY(store.ProfileExcept(QStringLiteral("Profile")));
    QVERIFY(!store.ProfileExcept(QStringLiteral("PROFILE")));
    QVERIFY(!store.ProfileExcept(QStringLiteral("Profile ")));
    QStringList got;
    TPRSetting setting;
    store.GetProfile(QStringLiteral("profile"), got, setting);
    QCOMPARE(got, lower);

    // Deleting "Profile" removes only that exact-case row.
    store.DeleteProfile(QStringLiteral("Profile"));
    QVERIFY(!store.ProfileExcept(QStringLiteral("Profile")));
    QVERIFY(store.ProfileExcept(QStringLiteral("profile")));
}

// None of the calls below may write: the file's bytes are compared at the end, so any write would
// show.
void TestSensProfile::missingNameChangesNothing() {
    QTemporaryDir dir;
    TSensProfile store(dir.path());
    const QStringList values{"5"};
    store.AddProfile(QStringLiteral("A"), &values, TPRSetting::Create(QStringLiteral("BOSCH"), 1, 1));
    const QByteArray before = Bytes(store.FileName());
    QVERIFY(!before.isEmpty());

    QStringList got{QStringLiteral("old")};
    TPRSetting setting = TPRSetting::Create(QStringLiteral("mine"), 42, 7);
    // "a" is not the stored "A". The list is cleared, while the setting keeps the caller's values.
    store.GetProfile(QStringLiteral("a"), got, setting);
    QVERIFY(got.isEmpty());
    QCOMPARE(setting.SenseManufacture, QStringLiteral("mine"));
    QCOMPARE(setting.SenseRange, 42u);
    QCOMPARE(setting.ToleranceTest, 7);
    store.DeleteProfile(QStringLiteral("B"));
    // A null list pointer makes AddProfile save nothing.
    store.AddProfile(QStringLiteral("C"), nullptr, setting); // no list: nothing saved
    QVERIFY(!store.ProfileExcept(QStringLiteral("C")));
    QCOMPARE(Bytes(store.FileName()), before);
}

// Rows with text write those bytes as the file. Rows with SQL build a real database with the tool
// instead.
void TestSensProfile::badFileIsReportedAndKept_data() {
    QTest::addColumn<QByteArray>("text"); // the file's content, when not made by the tool
    QTest::addColumn<QString>("toolSql"); // otherwise the tool makes it
    QTest::addColumn<QString>("problem"); // what the message must say
    QTest::newRow("not SQLite") << QByteArray("profiles\n100;500;1000\n") << QString()
                                << "Файл не является базой данных SQLite.";
    QTest::newRow("no Data table") << QByteArray() << "CREATE TABLE Other (x); INSERT INTO Other VALUES (1);"
                                   << "В базе нет таблицы Data.";
    QTest::newRow("Data table of other columns")
        << QByteArray()
        << "CREATE TABLE Data (ID INTEGER PRIMARY KEY, Name TEXT); INSERT INTO Data (Name) "
           "VALUES ('A');"
        << "В таблице Data нет нужного столбца.";
}

void TestSensProfile::badFileIsReportedAndKept() {
    QFETCH(QByteArray, text);
    QFETCH(QString, toolSql);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString file = DbPath(dir);
    // The QFile closes when this block ends, so its bytes are on disk before Bytes reads them.
    if (toolSql.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    } else {
        QVERIFY(Tool(file, toolSql));
    }
    const QByteArray before = Bytes(file);

    // The constructor stands outside any try, so opening a bad file must not throw. Each action
    // must throw instead.
    TSensProfile store(dir.path());
    const QStringList values{"1"};
    // Every public call of the store is tried in turn. A call that does not throw leaves the
    // message empty and fails the check below.
    const QList<QPair<const char*, std::function<void()>>> actions{
        {"AddProfile", [&] { store.AddProfile(QStringLiteral("A"), &values, TPRSetting()); }},
        {"GetProfile",
         [&] {
             QStringList got;
             TPRSetting setting;
             store.GetProfile(QStringLiteral("A"), got, setting);
         }},
        {"GetProfils", [&] { store.GetProfils(); }},
        {"ProfileExcept", [&] { store.ProfileExcept(QStringLiteral("A")); }},
        {"DeleteProfile", [&] { store.DeleteProfile(QStringLiteral("A")); }},
    };
    for (const auto& [what, action] : actions) {
        QString message;
        try {
            action();
        } catch (const ProfileStoreError& e) {
            message = e.message();
        }
        // The message must name both the file's path and the specific problem found.
        QVERIFY2(message.contains(file) && message.contains(problem), qPrintable(what + (": " + message)));
        // No override cursor may remain set after a call throws.
        QVERIFY2(!QGuiApplication::overrideCursor(), what); // the wait cursor ends with the failure
    }
    QCOMPARE(Bytes(file), before);
    // No other file may appear beside the database, so nothing is created or copied next to it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"SenseTest.db"});
}

void TestSensProfile::readOnlyFileRefusesWrites() {
    QTemporaryDir dir;
    const QStringList values{"1", "2"};
    {
        TSensProfile store(dir.path());
        store.AddProfile(QStringLiteral("A"), &values, TPRSetting::Create(QStringLiteral("BOSCH"), 3, 4));
    }
    const QByteArray before = Bytes(DbPath(dir));
    TSensProfile store(dir.path(), TSensProfile::Access::ReadOnly);
    QCOMPARE(store.GetProfils().size(), 1);
    QStringList got;
    TPRSetting setting;
    store.GetProfile(QStringLiteral("A"), got, setting);
    QCOMPARE(got, values);
    // Both an update of the stored A and an insert of the new B are refused with the same message.
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
        try {
            store.AddProfile(name, &values, setting);
            QFAIL("a save into a read-only file went through");
        } catch (const ProfileStoreError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Запись в файл запрещена.")),
                     qPrintable(e.message()));
        }
    }
    QVERIFY_THROWS_EXCEPTION(ProfileStoreError, store.DeleteProfile(QStringLiteral("A")));
    QCOMPARE(Bytes(DbPath(dir)), before);

    // Read-only never creates the file.
    QTemporaryDir none;
    // Opening read-only where no file exists throws and creates nothing.
    QVERIFY_THROWS_EXCEPTION(ProfileStoreError, TSensProfile(none.path(), TSensProfile::Access::ReadOnly));
    QVERIFY(!QFile::exists(DbPath(none)));
}

void TestSensProfile::folderInTheWayIsReported() {
    TestProgramFolder folder;
    // A plain file named "files" stands where the store's folder path must begin, so files/Bases
    // cannot be created.
    QFile inTheWay(folder.filePath(QStringLiteral("files")));
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("not a folder");
    inTheWay.close();
    try {
        TSensProfile store;
        QFAIL("the store opened without its folder");
    } catch (const ProfileStoreError& e) {
        // Named as the folder's problem, not as a database that will not open.
        QVERIFY2(e.message().contains(QStringLiteral("Не удалось создать папку")) &&
                     e.message().contains(folder.filePath(QStringLiteral("files/Bases"))),
                 qPrintable(e.message()));
    }
    // The file in the way keeps its content.
    QCOMPARE(Bytes(folder.filePath(QStringLiteral("files"))), QByteArray("not a folder"));
}

void TestSensProfile::fileOfTheWindowsProgramOpensUnchanged() {
    QTemporaryDir dir;
    const QString file = DbPath(dir);
    // The tool writes a file with the store's own table and two rows: a Cyrillic name, and an
    // empty SetPoint.
    QVERIFY(Tool(file, CreateTable + QStringLiteral(
                                         "INSERT INTO Data (ProfName, SetPoint, SensManufact, SensRange, "
                                         "ToleranceTest) VALUES ('Рампа 1', '50;100;150', 'BOSCH', 16842777, "
                                         "10), ('Denso 2', '', 'DENSO', 33619993, 3);")));
    // Opening and reading must leave these bytes as they are, so nothing is created or compacted
    // on open.
    const QByteArray before = Bytes(file);

    TSensProfile store(dir.path());
    const QList<TPRProfileData> list = store.GetProfils();
    QCOMPARE(list.size(), 2);
    for (const TPRProfileData& p : list) {
        const bool first = p.ProfileName == QStringLiteral("Рампа 1");
        QVERIFY2(first || p.ProfileName == QStringLiteral("Denso 2"), qPrintable(p.ProfileName));
        // 16842777 is the same 0x01010019 used in savedProfileReadsBack.
        QCOMPARE(p.SenseRange, first ? 16842777u : 33619993u);
        QCOMPARE(p.Manufacture, first ? QStringLiteral("BOSCH") : QStringLiteral("DENSO"));
    }
    QStringList got;
    TPRSetting setting;
    // The Cyrillic name written by the tool must match the name passed here.
    store.GetProfile(QStringLiteral("Рампа 1"), got, setting);
    QCOMPARE(got, (QStringList{"50", "100", "150"}));
    QCOMPARE(setting.ToleranceTest, 10);
    QCOMPARE(Bytes(file), before);
}

// QTEST_MAIN supplies main and the application object, which the override-cursor check relies on.
QTEST_MAIN(TestSensProfile)
#include "tst_sensprofile.moc"
