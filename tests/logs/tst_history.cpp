// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement histories as files: adding entries, the counter that never goes down, deleting by
// stored index with the entries' folders, grouping by dates, the dates and times written whatever the
// locale, paths written by the Windows program or under another home, and a damaged file.
#include "logs/XmlFunction.h"
#include "tests/common/LocaleChild.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FFile = FFolder->filePath("files/logs/history/{12CB8CC7-B087-4014-A73B-97EB6A01293F}");
    }
    void cleanup() { FFolder.reset(); }

    // Two entries of one kind within one second share the folder: the second only sets a maximum.
    void sameFolderTwice() {
        const QString folder = Folder("compres/01022024101500");
        HistoryAddItem(FFile, folder, "Golf", 0, 120);
        HistoryAddItem(FFile, folder, "Other", 0, 130);
        HistoryAddItem(FFile, folder, "Other", 3, 95);
        const QList<HistoryEntry> entries = HistoryReadEntries(FFile);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("Golf"));
        QCOMPARE(entries[0].folder, folder);
        QCOMPARE(entries[0].index, 0);
        QCOMPARE(entries[0].maxima, (QList<QPair<int, QString>>{{0, "130"}, {3, "95"}}));
        QCOMPARE(HistoryGetInc(FFile), 1);
        QVERIFY(HistoryParseDate(entries[0].dateText).has_value());
        QVERIFY(!entries[0].timeText.isEmpty());
    }

    // Deleting entries 1 and 3 of five by their stored index, then renumbering: three entries 0, 1, 2,
    // their folders gone from disk, the counter still 5.
    void deleteTwoOfFive() {
        QStringList folders;
        for (int i = 0; i < 5; ++i) {
            folders << Folder(QStringLiteral("compres/0102202410150%1").arg(i));
            HistoryAddItem(FFile, folders.last(), QStringLiteral("car %1").arg(i), 0, uint16_t(100 + i));
        }
        QVERIFY(HistoryDeleteItem(FFile, 1));
        QVERIFY(HistoryDeleteItem(FFile, 3));
        HistoryReindex(FFile);
        const QList<HistoryEntry> entries = HistoryReadEntries(FFile);
        QCOMPARE(entries.size(), 3);
        QStringList names;
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].index, i);
            names << entries[i].name;
        }
        QCOMPARE(names, QStringList({"car 0", "car 2", "car 4"}));
        QVERIFY(!QDir(folders[1]).exists());
        QVERIFY(!QDir(folders[3]).exists());
        QVERIFY(QDir(folders[2]).exists());
        QCOMPARE(HistoryGetInc(FFile), 5);
        QCOMPARE(HistoryGetName(FFile, 1), QStringLiteral("car 2"));
        QCOMPARE(HistoryGetFilePatch(FFile, 2), folders[4]);
    }

    // A history edited to point outside a measurement's folder deletes nothing: not outside the
    // program's logs, not a kind's folder with every measurement of it, not the histories.
    void deletingOutsideTheLogsDeletesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder beside the program folder") << "outside";
        QTest::newRow("up and out with ..") << "files/logs/compres/../../../outside";
        QTest::newRow("the logs folder itself") << "files/logs";
        QTest::newRow("every compression test") << "files/logs/compres";
        QTest::newRow("every pressure log, as the Windows program wrote it")
            << "C:\\Vardo\\files\\logs\\pressure";
        QTest::newRow("the histories' folder") << "files/logs/history";
    }
    void deletingOutsideTheLogsDeletesNothing() {
        QFETCH(QString, target);
        QVERIFY(QDir().mkpath(FFolder->filePath("outside")));
        QVERIFY(QDir().mkpath(FFolder->filePath("files/logs/compres")));
        QFile keep(FFolder->filePath("outside/keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString compresKeep = Folder("compres/01022024101500") + "/Compres_cil_0.cprs";
        const QString pressureKeep = Folder("pressure/01022024101500") + "/Compres_cil_0.cprs";
        HistoryAddItem(FFile, target.startsWith("C:") ? target : FFolder->filePath(target), "x", 0, 1);
        QVERIFY(!HistoryDeleteItem(FFile, 0));
        QVERIFY(QFile::exists(FFolder->filePath("outside/keep.txt")));
        QVERIFY(QFile::exists(compresKeep) && QFile::exists(pressureKeep));
        QVERIFY(HistoryReadEntries(FFile).isEmpty());
    }

    // Entries are grouped by runs of equal dates; a date that comes back starts a group of its own,
    // and a date that cannot be read is a group under its raw text.
    void groupsByRunsOfDates() {
        auto entry = [](const QString& date) {
            HistoryEntry e;
            e.dateText = date;
            return e;
        };
        const QList<HistoryEntry> entries = {entry("01.02.2024"), entry("01.02.2024"), entry("2024-02-03"),
                                             entry("01.02.2024"), entry("someday"), entry("someday")};
        QCOMPARE(HistoryGroupStarts(entries), QList<int>({0, 2, 3, 4}));
        QCOMPARE(HistoryParseDate("03.02.2024"), std::optional<QDate>(QDate(2024, 2, 3)));
        QVERIFY(!HistoryParseDate("someday").has_value());
    }

    // A stored path with a files/logs/ part maps onto this program's logs from there, wherever that
    // folder was when the entry was written: the Windows program, another home, another computer. Any
    // other Windows path names nothing (never a folder of the working folder); a relative path lies
    // below the program folder; any other path of this system stays.
    void storedPathsMapOntoTheLogs_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("local"); // "{program}" is the program folder
        QTest::newRow("Windows program")
            << "C:\\Program Files (x86)\\Vardo\\files\\logs\\compres\\01022024101500"
            << "{program}/files/logs/compres/01022024101500";
        QTest::newRow("Windows, capitals and slashes") << "d:/VARDO/FILES/LOGS/pressure/01022024101500"
                                                       << "{program}/files/logs/pressure/01022024101500";
        QTest::newRow("Windows share") << "\\\\server\\vardo\\files\\logs\\compres\\01022024101500"
                                       << "{program}/files/logs/compres/01022024101500";
        QTest::newRow("another Linux home")
            << "/home/olduser/.local/share/Vardo/VardoVX1/files/logs/compres/01022024101500"
            << "{program}/files/logs/compres/01022024101500";
        QTest::newRow("a copy below another files/logs folder")
            << "/media/usb/files/logs/old/VardoVX1/files/logs/pressure/01022024101500"
            << "{program}/files/logs/pressure/01022024101500";
        QTest::newRow("this program's own") << "{program}/files/logs/compres/01022024101500"
                                            << "{program}/files/logs/compres/01022024101500";
        QTest::newRow("relative") << "files/logs/compres/01022024101500"
                                  << "{program}/files/logs/compres/01022024101500";
        QTest::newRow("Windows, elsewhere") << "C:\\Windows"
                                            << "";
        QTest::newRow("Windows, without a separator") << "C:Windows"
                                                      << "";
        QTest::newRow("Windows share, elsewhere") << "\\\\server\\share\\logs"
                                                  << "";
        QTest::newRow("Windows, up and out of the logs")
            << "C:\\Vardo\\files\\logs\\compres\\..\\..\\..\\Windows"
            << "";
        QTest::newRow("this system, elsewhere") << "/home/user/elsewhere"
                                                << "/home/user/elsewhere";
        QTest::newRow("empty") << ""
                               << "";
    }
    void storedPathsMapOntoTheLogs() {
        QFETCH(QString, stored);
        QFETCH(QString, local);
        QCOMPARE(HistoryLocalFolder(stored.replace("{program}", FFolder->path())),
                 local.replace("{program}", FFolder->path()));
    }

    // The files folder moved from another home or computer: an entry written there deletes its
    // measurement's folder here, and only that.
    void entryOfAnotherHomeDeletesItsFolderHere_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("another Linux home")
            << "/home/olduser/.local/share/Vardo/VardoVX1/files/logs/compres/01022024101500";
        QTest::newRow("Windows program")
            << "C:\\Program Files (x86)\\Vardo\\files\\logs\\compres\\01022024101500";
    }
    void entryOfAnotherHomeDeletesItsFolderHere() {
        QFETCH(QString, stored);
        const QString here = Folder("compres/01022024101500");
        const QString neighbour = Folder("compres/01022024101501");
        HistoryAddItem(FFile, stored, "Golf", 0, 120);
        QCOMPARE(HistoryLocalFolder(HistoryGetFilePatch(FFile, 0)), here);
        QVERIFY(HistoryDeleteItem(FFile, 0));
        QVERIFY(!QDir(here).exists());
        QVERIFY(QDir(neighbour).exists());
        QVERIFY(HistoryReadEntries(FFile).isEmpty());
    }

    // A stored path that maps nowhere deletes nothing, even with the working folder where such a path,
    // taken as relative, would name a measurement's folder.
    void unmappedWindowsPathDeletesNothing() {
        const QString compres = FFolder->filePath("files/logs/compres");
        const QString lookalike = Folder("compres/C:/Windows");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(compres));
        HistoryAddItem(FFile, "C:\\Windows", "x", 0, 1);
        const bool deleted = HistoryDeleteItem(FFile, 0);
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(!deleted);
        QVERIFY(QDir(lookalike).exists());
        QVERIFY(HistoryReadEntries(FFile).isEmpty());
    }

    // Dates and times go into the file as the Windows program writes them, "dd.MM.yyyy" and "H:mm:ss",
    // under any locale; what the locale's own short format wrote before still reads.
    void datesWhateverTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shortDate"); // 13 December 2026 as that locale writes it
        QTest::newRow("C") << "C.UTF-8"
                           << "13 Dec 2026";
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "12/13/26";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "13.12.26";
    }
    void datesWhateverTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, shortDate);
        if (!RunsUnderLocale(locale))
            return;
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat), shortDate);
        const QDate before = QDate::currentDate();
        HistoryAddItem(FFile, Folder("compres/01022024101500"), "Golf", 0, 120);
        const QDate after = QDate::currentDate();
        const HistoryEntry entry = HistoryReadEntries(FFile).value(0);
        QVERIFY2(entry.dateText == before.toString("dd.MM.yyyy") ||
                     entry.dateText == after.toString("dd.MM.yyyy"),
                 qPrintable(entry.dateText));
        QVERIFY2(QRegularExpression("^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$")
                     .match(entry.timeText)
                     .hasMatch(),
                 qPrintable(entry.timeText));
        QCOMPARE(HistoryParseDate("13.12.2026"), std::optional<QDate>(QDate(2026, 12, 13)));
        QCOMPARE(HistoryParseDate(shortDate), std::optional<QDate>(QDate(2026, 12, 13)));
        QCOMPARE(HistoryParseDate("2026-12-13"), std::optional<QDate>(QDate(2026, 12, 13)));
    }

    // A damaged history is set aside once, with a message; after that the history reads as empty and
    // takes new entries.
    void damagedFileSetAside() {
        QVERIFY(QDir().mkpath(QFileInfo(FFile).absolutePath()));
        QFile bad(FFile);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<LogHistory inc=\"3\"><Items_1 index=\"0\">");
        bad.close();
        QVERIFY_THROWS_EXCEPTION(HistoryError, HistoryReadEntries(FFile));
        QVERIFY(QFile::exists(FFile + ".bad"));
        QCOMPARE(HistoryGetInc(FFile), 0);
        HistoryAddItem(FFile, Folder("pressure/01022024101500"), "new", 0, 7);
        QCOMPARE(HistoryReadEntries(FFile).size(), 1);
    }

    // A counter edited to the top of its range stays there when an entry is added, never wraps round.
    void counterAtTheTopStays() {
        QVERIFY(QDir().mkpath(QFileInfo(FFile).absolutePath()));
        QFile file(FFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<LogHistory inc=\"2147483647\"/>");
        file.close();
        HistoryAddItem(FFile, Folder("compres/01022024101500"), "x", 0, 1);
        QCOMPARE(HistoryReadEntries(FFile).size(), 1);
        QCOMPARE(HistoryGetInc(FFile), 2147483647);
    }

    void missingFileIsEmpty() {
        QCOMPARE(HistoryGetInc(FFile), 0);
        QVERIFY(HistoryReadEntries(FFile).isEmpty());
        QVERIFY(!HistoryDeleteItem(FFile, 0));
        QVERIFY(!QFile::exists(FFile));
    }

private:
    QString Folder(const QString& below) {
        const QString folder = FFolder->filePath("files/logs/" + below);
        QDir().mkpath(folder);
        QFile file(folder + "/Compres_cil_0.cprs");
        file.open(QIODevice::WriteOnly);
        return folder;
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    QString FFile;
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
