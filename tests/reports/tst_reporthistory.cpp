// SPDX-License-Identifier: GPL-3.0-or-later
// The report history as a file: adding and overwriting items by the PDF's name, deleting by stored
// index with the PDFs only inside the export folder, grouping by dates, the date written whatever the
// locale, items lacking children, paths written by the Windows program or under another home, and a
// damaged file.
#include "reports/ReportHistory.h"
#include "tests/common/LocaleChild.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

class TestReportHistory : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        // Both folders as the settings may give them: without a trailing separator.
        FHistory = FFolder->filePath("files/report history");
        FExport = FFolder->filePath("files/export");
        QVERIFY(QDir().mkpath(FExport));
    }
    void cleanup() { FFolder.reset(); }

    // Two exports within one second share the PDF name: the second overwrites the first's item in place,
    // after another item was added in between. An empty car name gives a caption starting with a space.
    void sameNameOverwritesInPlace() {
        const QString first = Pdf("05-11-2016_14-07-09.pdf");
        const QString second = Pdf("05-11-2016_14-07-10.pdf");
        AddReportHistory(FHistory, first, "Golf", QDate(2016, 11, 5));
        AddReportHistory(FHistory, second, "", QDate(2016, 11, 5));
        AddReportHistory(FHistory, first, "Лада Веста", QDate(2016, 11, 6));

        QVERIFY(QFile::exists(FHistory + "/history.xml"));
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory + "/", FExport);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].index, 0);
        QCOMPARE(items[0].filePath, first);
        QCOMPARE(items[0].caption, QStringLiteral("Лада Веста 05-11-2016_14-07-09.pdf"));
        QCOMPARE(ReportHistoryParseDate(items[0].dateText), std::optional<QDate>(QDate(2016, 11, 6)));
        QCOMPARE(items[0].dateText, QStringLiteral("06.11.2016"));
        QCOMPARE(items[1].index, 1);
        QCOMPARE(items[1].caption, QStringLiteral(" 05-11-2016_14-07-10.pdf"));
        QCOMPARE(GetReportFile(FHistory, 1, FExport), second);
        QCOMPARE(GetReportFile(FHistory, 2, FExport), QString());
    }

    // A file name that no XML element name can hold still keys its item and keeps the file well-formed.
    void fileNamesOutsideXmlNames() {
        const QString odd = Pdf("отчёт (копия) 1.pdf");
        AddReportHistory(FHistory, odd, "a");
        AddReportHistory(FHistory, Pdf("отчёт_(копия)_1.pdf"), "b");
        AddReportHistory(FHistory, odd, "c");
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory, FExport);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].caption, QStringLiteral("c отчёт (копия) 1.pdf"));
        QCOMPARE(items[0].filePath, odd);
    }

    // Deleting rows 0 and 2 of three by their stored index, renumbering after: the former row 1 remains
    // with index 0, and only the two PDFs are gone.
    void deleteRowsZeroAndTwo() {
        QStringList pdfs;
        for (int i = 0; i < 3; ++i) {
            pdfs << Pdf(QStringLiteral("05-11-2016_14-07-0%1.pdf").arg(i));
            AddReportHistory(FHistory, pdfs.last(), QStringLiteral("car %1").arg(i));
        }
        QCOMPARE(DeleteReportHistory(FHistory, 0, FExport).outcome, ReportDeletion::Deleted);
        QCOMPARE(DeleteReportHistory(FHistory, 2, FExport).outcome, ReportDeletion::Deleted);
        RenumberReportHistory(FHistory);
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory, FExport);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].index, 0);
        QCOMPARE(items[0].autoName, QStringLiteral("car 1"));
        QVERIFY(!QFile::exists(pdfs[0]));
        QVERIFY(QFile::exists(pdfs[1]));
        QVERIFY(!QFile::exists(pdfs[2]));
        QCOMPARE(DeleteReportHistory(FHistory, 1, FExport).outcome, ReportDeletion::NoItem);
        QCOMPARE(ReportHistoryItems(FHistory, FExport).size(), 1);
    }

    // What deleting an item does with the file its FilePatch names: only a file inside the export folder,
    // as resolved on disk, is deleted; the caller hears of a file kept.
    void deleteOutcomes_data() {
        QTest::addColumn<QString>("stored"); // relative to the program folder unless absolute
        QTest::addColumn<QString>("onDisk"); // the file to create, relative to the program folder
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("itemRemains");
        QTest::newRow("inside") << "files/export/a.pdf"
                                << "files/export/a.pdf" << int(ReportDeletion::Deleted) << false;
        QTest::newRow("a Windows path onto the export folder")
            << "C:\\Program Files (x86)\\Vardo\\Export\\a.pdf"
            << "files/export/a.pdf" << int(ReportDeletion::Deleted) << false;
        QTest::newRow("the export folder of another home")
            << "/home/olduser/.local/share/Vardo/VardoVX1/files/export/a.pdf"
            << "files/export/a.pdf" << int(ReportDeletion::Deleted) << false;
        QTest::newRow("removed already") << "files/export/a.pdf"
                                         << "" << int(ReportDeletion::FileMissing) << false;
        QTest::newRow("beside the export folder")
            << "files/keep.pdf"
            << "files/keep.pdf" << int(ReportDeletion::KeptOutside) << false;
        QTest::newRow("up and out with ..") << "files/export/../keep.pdf"
                                            << "files/keep.pdf" << int(ReportDeletion::KeptOutside) << false;
        QTest::newRow("a link inside to a file outside")
            << "files/export/link.pdf"
            << "files/keep.pdf" << int(ReportDeletion::KeptOutside) << false;
        QTest::newRow("a folder inside")
            << "files/export/sub.pdf"
            << "files/export/sub.pdf/x" << int(ReportDeletion::NotDeleted) << true;
    }
    void deleteOutcomes() {
        QFETCH(QString, stored);
        QFETCH(QString, onDisk);
        QFETCH(int, outcome);
        QFETCH(bool, itemRemains);
        if (!onDisk.isEmpty())
            Touch(FFolder->filePath(onDisk));
        if (QString(QTest::currentDataTag()).contains("link"))
            QVERIFY(QFile::link(FFolder->filePath(onDisk), FFolder->filePath(stored)));
        const QString path =
            QDir::isAbsolutePath(stored) || stored.startsWith("C:") ? stored : FFolder->filePath(stored);
        AddReportHistory(FHistory, path, "x");

        const ReportDeletion result = DeleteReportHistory(FHistory, 0, FExport);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(ReportHistoryItems(FHistory, FExport).size(), itemRemains ? 1 : 0);
        const bool told = outcome == ReportDeletion::KeptOutside || outcome == ReportDeletion::NotDeleted;
        QCOMPARE(!result.message.isEmpty(), told);
        if (!onDisk.isEmpty())
            QCOMPARE(QFile::exists(FFolder->filePath(onDisk)), outcome != ReportDeletion::Deleted);
    }

    // A path with a files/ part written where that folder was then (the Windows program, another home,
    // another computer) maps onto this program's files/; another Windows path is the file of that name
    // in the export folder; a path of this system whose folder is here stays.
    void storedPathsMapOntoThisSystem_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("local"); // "{export}": the export folder, "{program}": the program folder
        QTest::newRow("drive, backslashes") << "C:\\Users\\Мастер\\Export\\05-11-2016_14-07-09.pdf"
                                            << "{export}/05-11-2016_14-07-09.pdf";
        QTest::newRow("drive, slashes") << "d:/reports/x.pdf"
                                        << "{export}/x.pdf";
        QTest::newRow("network share") << "\\\\server\\share\\x.pdf"
                                       << "{export}/x.pdf";
        QTest::newRow("Windows program's files folder")
            << "C:\\Program Files (x86)\\Vardo\\files\\report\\export\\x.pdf"
            << "{program}/files/report/export/x.pdf";
        QTest::newRow("another Linux home")
            << "/home/olduser/.local/share/Vardo/VardoVX1/files/report/export/x.pdf"
            << "{program}/files/report/export/x.pdf";
        QTest::newRow("a folder of this system named files") << "{tmp}/files/pdf/x.pdf"
                                                             << "{tmp}/files/pdf/x.pdf";
        QTest::newRow("this program's own") << "{program}/files/export/x.pdf"
                                            << "{program}/files/export/x.pdf";
        QTest::newRow("relative") << "files/export/x.pdf"
                                  << "{program}/files/export/x.pdf";
        QTest::newRow("this system's path") << "/home/user/x.pdf"
                                            << "/home/user/x.pdf";
        QTest::newRow("empty") << ""
                               << "";
    }
    void storedPathsMapOntoThisSystem() {
        QFETCH(QString, stored);
        QFETCH(QString, local);
        const QString tmp = QDir::tempPath();
        stored.replace("{program}", FFolder->path()).replace("{tmp}", tmp);
        local.replace("{export}", FExport).replace("{program}", FFolder->path()).replace("{tmp}", tmp);
        QCOMPARE(ReportLocalPath(stored, FExport + "/"), local);
    }

    // The date goes into the file as the Windows program writes it, "dd.MM.yyyy", under any locale;
    // what the locale's own short format wrote before still reads.
    void datesWhateverTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shortDate"); // 13 December 2026 as that locale writes it
        QTest::newRow("C") << "C.UTF-8"
                           << "13 Dec 2026";
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "12/13/26";
    }
    void datesWhateverTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, shortDate);
        if (!RunsUnderLocale(locale))
            return;
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat), shortDate);
        AddReportHistory(FHistory, Pdf("a.pdf"), "Golf", QDate(2026, 12, 13));
        QFile file(FHistory + "/history.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains("<Date>13.12.2026</Date>"),
                 "the date as the Windows program writes it");
        WriteHistory("<HistoryExport>" + Item("b", shortDate) + Item("c", "13.12.2026") + "</HistoryExport>");
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory, FExport);
        QCOMPARE(ReportHistoryParseDate(items.value(0).dateText), std::optional<QDate>(QDate(2026, 12, 13)));
        QCOMPARE(ReportHistoryGroupStarts(items), QList<int>({0}));
    }

    // Items are grouped by runs of equal dates, whatever format each date was written in; a date that
    // comes back starts a group of its own, and one that cannot be read is a group under its raw text.
    void groupsByRunsOfDates() {
        const QString shortFeb1 = QLocale::system().toString(QDate(2024, 2, 1), QLocale::ShortFormat);
        WriteHistory("<HistoryExport>" + Item("a", shortFeb1) + Item("b", "01.02.2024") +
                     Item("c", "2024-02-03") + Item("d", "01.02.2024") + Item("e", "someday") +
                     Item("f", "someday") + Item("g", "01.02.2024") + "</HistoryExport>");
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory, FExport);
        QCOMPARE(items.size(), 7);
        QCOMPARE(ReportHistoryGroupStarts(items), QList<int>({0, 2, 3, 4, 6}));
        QCOMPARE(ReportHistoryParseDate(shortFeb1), std::optional<QDate>(QDate(2024, 2, 1)));
        QVERIFY(!ReportHistoryParseDate("someday").has_value());
    }

    // Items lacking Date, AutoName, FilePatch or their index are listed with what they have.
    void itemsMissingChildren() {
        WriteHistory("<?xml version=\"1.0\" encoding=\"UTF-8\"?><HistoryExport>"
                     "<Items1.pdf index=\"0\"><FilePatch>C:\\Vardo\\Export\\1.pdf</FilePatch></Items1.pdf>"
                     "<Items2.pdf><AutoName>Лада</AutoName><Date>01.02.2024</Date></Items2.pdf>"
                     "<Items3.pdf index=\"x\"/></HistoryExport>");
        const QList<ReportHistoryItem> items = ReportHistoryItems(FHistory, FExport);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].index, 0);
        QCOMPARE(items[0].filePath, FExport + "/1.pdf");
        QCOMPARE(items[0].caption, QStringLiteral(" 1.pdf"));
        QCOMPARE(items[0].dateText, QString());
        QCOMPARE(items[1].index, -1);
        QCOMPARE(items[1].caption, QStringLiteral("Лада "));
        QCOMPARE(items[1].filePath, QString());
        QCOMPARE(items[2].index, -1);
        QCOMPARE(items[2].caption, QStringLiteral(" "));
        QCOMPARE(ReportHistoryGroupStarts(items), QList<int>({0, 1, 2}));
        // Adding to such a file fills in the missing children of an item it overwrites.
        AddReportHistory(FHistory, FExport + "/2.pdf", "Нива");
        const ReportHistoryItem second = ReportHistoryItems(FHistory, FExport)[1];
        QCOMPARE(second.index, 1);
        QCOMPARE(second.caption, QStringLiteral("Нива 2.pdf"));
        // Deleting an item whose FilePatch is empty removes the item, deleting nothing.
        RenumberReportHistory(FHistory);
        QCOMPARE(DeleteReportHistory(FHistory, 2, FExport).outcome, ReportDeletion::FileMissing);
        QCOMPARE(ReportHistoryItems(FHistory, FExport).size(), 2);
    }

    // A damaged history is set aside once with a message; after that the list is empty and takes items.
    void damagedFileSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray("<HistoryExport><Items1.pdf index=\"0\"><FilePatch>");
        QTest::newRow("another file's root") << QByteArray("<LogHistory inc=\"3\"/>");
    }
    void damagedFileSetAside() {
        QFETCH(QByteArray, content);
        WriteHistory(QString::fromUtf8(content));
        QVERIFY_THROWS_EXCEPTION(ReportHistoryError, ReportHistoryItems(FHistory, FExport));
        QFile bad(FHistory + "/history.xml.bad");
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), content);
        QVERIFY(ReportHistoryItems(FHistory, FExport).isEmpty());
        AddReportHistory(FHistory, Pdf("a.pdf"), "new");
        QCOMPARE(ReportHistoryItems(FHistory, FExport).size(), 1);
    }

    // A history that cannot be written is an error, not a silent loss.
    void unwritableHistory() {
        Touch(FFolder->filePath("files/not a folder"));
        QVERIFY_THROWS_EXCEPTION(
            ReportHistoryError, AddReportHistory(FFolder->filePath("files/not a folder"), Pdf("a.pdf"), "x"));
    }

private:
    QString Pdf(const QString& name) {
        const QString path = FExport + "/" + name;
        Touch(path);
        return path;
    }
    static void Touch(const QString& path) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    static QString Item(const QString& name, const QString& date) {
        return QStringLiteral(
                   "<Items%1.pdf><FilePatch>/x/%1.pdf</FilePatch><AutoName>%1</AutoName><Date>%2</Date>"
                   "</Items%1.pdf>")
            .arg(name, date);
    }
    void WriteHistory(const QString& content) {
        QVERIFY(QDir().mkpath(FHistory));
        QFile file(FHistory + "/history.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    QString FHistory;
    QString FExport;
};

QTEST_GUILESS_MAIN(TestReportHistory)
#include "tst_reporthistory.moc"
