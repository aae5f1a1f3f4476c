// SPDX-License-Identifier: GPL-3.0-or-later
// The report page in the main window: the quick conclusion, the test's marks on the cylinder boxes,
// the PDF export with its history row and the archive of the finished cylinders, the chart screenshot
// and the car-name list kept across starts.
#include "app/ProgramWindows.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "compression/CompressionTest.h"
#include "compression/FrameStatus.h"
#include "core/LanguageDispatcher.h"
#include "core/ProgramSettings.h"
#include "device/DeviceLink.h"
#include "logs/LogHistory.h"
#include "logs/LogsView.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "reports/ReportHistory.h"
#include "reports/ReportPrewiew.h"
#include "reports/ReportsView.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestReportPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    // At most one result button down; the faulty text lists the ticked cylinders in order.
    void quickConclusion() {
        TForm3& form = Start();
        auto* normal = form.findChild<QToolButton*>("sbResultNormal");
        auto* error = form.findChild<QToolButton*>("sbResultError");
        auto* memo = form.findChild<QPlainTextEdit*>("edCommemt");
        error->click();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Не исправен: "));
        QVERIFY(Box(form, 2)->isEnabled());
        Box(form, 5)->click();
        Box(form, 2)->click();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Не исправен:  цилиндр 2, цилиндр 5,"));
        normal->click();
        QVERIFY(!error->isChecked());
        QCOMPARE(memo->toPlainText(), QStringLiteral("Исправен"));
        QVERIFY(!Box(form, 2)->isEnabled());
        // Both up: nothing is written.
        memo->setPlainText(QStringLiteral("своё"));
        normal->click();
        QVERIFY(!normal->isChecked() && !error->isChecked());
        QCOMPARE(memo->toPlainText(), QStringLiteral("своё"));
    }

    // In English the faulty text reads as English; the cylinders' and the report's captions too.
    void quickConclusionInEnglish() {
        TForm3& form = Start();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        form.findChild<QToolButton*>("sbResultError")->click();
        Box(form, 5)->click();
        Box(form, 2)->click();
        const QString text = form.findChild<QPlainTextEdit*>("edCommemt")->toPlainText();
        FinishCylinder(form, 0, 12);
        form.findChild<QAction*>("bt_report")->trigger();
        form.findChild<QAction*>("acPdfExport")->trigger();
        const QString pdf = PdfText(form.Reports().LastPdf()).simplified();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(text, QStringLiteral("Faulty cylinders: 2, 5"));
        for (const QString& piece :
             {QStringLiteral("Compression: 12 bar"), QStringLiteral("not measured"),
              QStringLiteral("No measurement"), QStringLiteral("Technician:"), QStringLiteral("Vehicle:"),
              QStringLiteral("Conclusion: Faulty cylinders: 2, 5")})
            QVERIFY2(pdf.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + pdf));
        QVERIFY2(!pdf.contains(QStringLiteral("Нет измерения")), qPrintable(pdf));
    }

    // The car-name box: its placeholder shows while it is empty; its menu keeps the editing items and
    // forgets the names only when the question is answered Yes.
    void carNameBox() {
        TForm3& form = Start();
        auto* box = form.findChild<QComboBox*>("edAutoName");
        QVERIFY(box->lineEdit());
        QCOMPARE(box->lineEdit()->placeholderText(), QStringLiteral("Название автомобиля"));
        box->setCurrentText(QStringLiteral("Нива 2121"));
        form.Reports().edAutoNameExit();
        QCOMPARE(box->count(), 1);

        const auto openMenu = [&] {
            emit box->lineEdit()->customContextMenuRequested(QPoint(5, 5));
            QMenu* menu = nullptr;
            for (QMenu* m : box->findChildren<QMenu*>())
                if (m->findChild<QAction*>("pp1Clear"))
                    menu = m;
            return menu;
        };
        QStringList asked;
        bool answer = false;
        form.Reports().Ask = [&](const QString&, const QString& text) { return asked << text, answer; };
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(menu->actions().size() > 3); // undo, cut, copy, paste… and the clear item
        QAction* clear = menu->findChild<QAction*>("pp1Clear");
        QCOMPARE(menu->actions().constLast(), clear);
        menu->close();
        clear->trigger();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(box->count(), 1);
        answer = true;
        menu = openMenu();
        QVERIFY(menu);
        menu->close();
        menu->findChild<QAction*>("pp1Clear")->trigger();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(box->count(), 0);
    }

    // Exported from the preview, the preview itself says so with the file's name and a link to its
    // folder; an exported report that cannot be opened is reported with its path.
    void previewTellsOfTheExport() {
        TForm3& form = Start();
        form.findChild<QAction*>("bt_report")->trigger();
        ReportsView& reports = form.Reports();
        QList<QUrl> opened;
        bool opens = true;
        reports.OpenUrl = [&](const QUrl& url) { return opened << url, opens; };
        QStringList warnings;
        reports.Warn = [&](const QString&, const QString& text) { warnings << text; };
        QString message;
        QTimer::singleShot(0, &reports.Preview(), [&] {
            form.findChild<QAction*>("acPdfExport")->trigger();
            message = reports.Preview().Message();
            reports.Preview()
                .findChild<QLabel*>("lbMessage")
                ->linkActivated(QUrl::fromLocalFile(form.Settings().ExportFolder()).toString());
            reports.Preview().reject();
        });
        reports.PrewiewClick();
        const QString pdf = reports.LastPdf();
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(message.contains(QFileInfo(pdf).fileName()), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("<a href=")), qPrintable(message));
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(form.Settings().ExportFolder())}));

        opens = false;
        auto* list = form.findChild<QTreeWidget*>("ReportList");
        list->topLevelItem(0)->child(0)->setSelected(true);
        reports.ReportListDblClick();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(QDir::toNativeSeparators(pdf)), qPrintable(warnings[0]));
    }

    // Marking a cylinder in the test ticks its box; a new test clears them.
    void marksReachTheBoxes() {
        TForm3& form = Start();
        CompressionTest& test = form.Compression();
        test.CurrentCil = 3;
        test.sbCilShitClick();
        QVERIFY(Box(form, 3)->isChecked());
        test.sbCilOkClick();
        QVERIFY(!Box(form, 3)->isChecked());
        test.CurrentCil = 4;
        test.sbCilShitClick();
        test.ClearCompressMeasure();
        QVERIFY(!Box(form, 4)->isChecked());
    }

    // Export: the PDF in the export folder with the test in it, one history row, the finished
    // cylinders archived and listed under the car name; a test opened from the history is not archived
    // again; the car name is remembered for the next start.
    void exportArchivesAndRemembers() {
        TForm3& form = Start();
        form.SettingsDialog()->findChild<QLineEdit*>("edCompName")->setText(QStringLiteral("Мастерская Север"));
        FinishCylinder(form, 0, 12);
        FinishCylinder(form, 2, 9);
        form.findChild<QComboBox*>("edAutoName")->setCurrentText(QStringLiteral("Нива 2121"));
        form.findChild<QAction*>("bt_report")->trigger();
        ReportsView& reports = form.Reports();
        form.findChild<QAction*>("acPdfExport")->trigger();

        const QString pdf = reports.LastPdf();
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(QFileInfo(pdf).absolutePath(), QDir(form.Settings().ExportFolder()).absolutePath());
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Мастерская Север")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Компрессия = 12 бар")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Нива 2121")), qPrintable(text));
        auto* list = form.findChild<QTreeWidget*>("ReportList");
        QCOMPARE(Rows(list), QStringList({QStringLiteral("Нива 2121 ") + QFileInfo(pdf).fileName()}));

        const QList<HistoryEntry> entries = HistoryReadEntries(form.Logs().History().i_history_compress_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("Нива 2121"));
        QCOMPARE(entries[0].maxima, (QList<QPair<int, QString>>{{0, "12"}, {2, "9"}}));
        QCOMPARE(QDir(reports.log_compres_patch).entryList(QDir::Files, QDir::Name),
                 QStringList({"Compres_cil_0.cprs", "Compres_cil_2.cprs"}));

        // Opened from the history: a report, no second archive.
        form.Compression().i_not_add_to_history = true;
        QTest::qWait(1100); // another file name, to the second
        const QString archive = reports.log_compres_patch;
        form.findChild<QAction*>("acPdfExport")->trigger();
        QCOMPARE(Rows(list).size(), 2);
        QCOMPARE(reports.log_compres_patch, archive);
        QCOMPARE(HistoryReadEntries(form.Logs().History().i_history_compress_patch).size(), 1);

        // The car name comes back at the next start.
        FWindows.reset();
        TForm3& again = Start();
        QCOMPARE(again.findChild<QComboBox*>("edAutoName")->currentText(), QStringLiteral("Нива 2121"));
    }

    // A test is archived once: F5 twice gives one archive folder and one history entry, and so does
    // exporting it again later. An export with no finished cylinder archives
    // nothing, not even an empty folder. A car name of blanks only archives under the default name.
    void exportArchivesATestOnce() {
        TForm3& form = Start();
        const QString compres = FFolder->filePath("files/logs/compres");
        const QString history = form.Logs().History().i_history_compress_patch;
        auto folders = [&] { return QDir(compres).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        form.findChild<QAction*>("bt_report")->trigger();
        form.findChild<QComboBox*>("edAutoName")->setCurrentText(QStringLiteral("   "));
        QTest::keyClick(&form, Qt::Key_F5);
        QVERIFY(QFile::exists(form.Reports().LastPdf()));
        QCOMPARE(folders(), 0);
        QVERIFY(HistoryReadEntries(history).isEmpty());

        FinishCylinder(form, 0, 12);
        QTest::keyClick(&form, Qt::Key_F5);
        QTest::keyClick(&form, Qt::Key_F5);
        QCOMPARE(folders(), 1);
        QTest::qWait(1100); // another PDF name, to the second
        form.findChild<QAction*>("acPdfExport")->trigger();
        QCOMPARE(folders(), 1);
        const QList<HistoryEntry> entries = HistoryReadEntries(history);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("Изм. компрессии 1"));
    }

    // Without a car name the archive takes the next default name; Delete on a selected row asks and
    // then removes the PDF and its row.
    void emptyNameAndDelete() {
        TForm3& form = Start();
        FinishCylinder(form, 1, 10);
        form.Logs().History().Add_Items(FFolder->filePath("files/logs/compres/01012024000000"), ht_Compress,
                                        QStringLiteral("раньше"), 7, 0);
        form.findChild<QComboBox*>("edAutoName")->setCurrentText(QString());
        form.findChild<QAction*>("acPdfExport")->trigger();
        const QString first = form.Reports().LastPdf();
        const QList<HistoryEntry> entries = HistoryReadEntries(form.Logs().History().i_history_compress_patch);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].name, QStringLiteral("Изм. компрессии 2"));

        auto* list = form.findChild<QTreeWidget*>("ReportList");
        QCOMPARE(Rows(list), QStringList({QStringLiteral(" ") + QFileInfo(first).fileName()}));
        int asked = 0;
        form.Reports().Ask = [&](const QString&, const QString& text) {
            ++asked;
            return text == QStringLiteral("Удалить 1 файл(а) с диска?");
        };
        QTest::keyRelease(list, Qt::Key_Delete); // nothing selected
        QCOMPARE(asked, 0);
        list->topLevelItem(0)->child(0)->setSelected(true);
        QTest::keyRelease(list, Qt::Key_Delete);
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(first));
        QVERIFY(Rows(list).isEmpty());
    }

    // A double click opens the selected report with the desktop's viewer; "Печать" hands it to the
    // print service; nothing happens without a selection.
    void openAndPrintFromTheList() {
        TForm3& form = Start();
        form.findChild<QAction*>("bt_report")->trigger();
        form.findChild<QAction*>("acPdfExport")->trigger();
        const QString pdf = form.Reports().LastPdf();
        QList<QUrl> opened;
        QStringList printed;
        form.Reports().OpenUrl = [&](const QUrl& url) { return opened << url, true; };
        form.Reports().PrintFile = [&](const QString& file) { return printed << file, true; };
        form.Reports().P1Click();
        form.Reports().ReportListDblClick();
        QVERIFY(opened.isEmpty() && printed.isEmpty());
        auto* list = form.findChild<QTreeWidget*>("ReportList");
        QTreeWidgetItem* row = list->topLevelItem(0)->child(0);
        row->setSelected(true);
        form.Reports().P1Click();
        QCOMPARE(printed, QStringList({pdf}));
        const QPoint at = list->visualItemRect(row).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(pdf)}));
    }

    // "Приложить сравнение" beside the car name: ticked, the exported report has the comparison of the
    // test's cylinders as its second page; unticked, one page.
    void comparisonAttached() {
        TForm3& form = Start();
        FinishCylinder(form, 0, 12);
        FinishCylinder(form, 2, 9);
        form.findChild<QAction*>("bt_report")->trigger();
        auto* attach = form.findChild<QCheckBox*>("cbAttachCompare");
        QVERIFY(attach && !attach->isChecked());
        QCOMPARE(attach->parentWidget(), form.findChild<QComboBox*>("edAutoName")->parentWidget());
        attach->click();
        form.findChild<QAction*>("acPdfExport")->trigger();
        const QStringList pages =
            PdfText(form.Reports().LastPdf()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(!pages[0].contains(QStringLiteral("Сравнение цилиндров")));
        const QString second = pages[1].simplified();
        for (const QString& piece :
             {QStringLiteral("Сравнение цилиндров"), QStringLiteral("Цилиндр 1 12 бар · 100 %"),
              QStringLiteral("Цилиндр 2 нет измерения"),
              QStringLiteral("Цилиндр 3 9 бар · 75 % — ниже порога"),
              QStringLiteral("порог исправности 80 %")})
            QVERIFY2(second.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + second));

        attach->click();
        form.findChild<QAction*>("acPdfExport")->trigger();
        QCOMPARE(PdfText(form.Reports().LastPdf()).split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 1);
    }

    // The screenshot: a 1280 x 720 bitmap in the screenshot folder.
    void screenshot() {
        TForm3& form = Start();
        form.findChild<QAction*>("ToolButton6")->trigger();
        const QStringList shots = QDir(form.Settings().ScreenshotFolder()).entryList({"SCP_*.bmp"}, QDir::Files);
        QCOMPARE(shots.size(), 1);
        const QImage shot(QDir(form.Settings().ScreenshotFolder()).filePath(shots[0]));
        QCOMPARE(shot.size(), QSize(1280, 720));
    }

    // A folder setting left empty or naming no folder of this system falls back to its default: the
    // PDF lands there with its full path in the history and can be deleted again, the screenshot too.
    void unusableFolderSettingsFallBack_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("relative") << QStringLiteral("export");
        QTest::newRow("Windows") << QStringLiteral("C:\\Vardo\\files\\report\\export\\");
        QTest::newRow("resource") << QStringLiteral(":/rcdata");
        QTest::newRow("a file") << QStringLiteral("<file>");
    }
    void unusableFolderSettingsFallBack() {
        QFETCH(QString, setting);
        TForm3& form = Start();
        if (setting == QLatin1String("<file>")) {
            setting = FFolder->filePath(QStringLiteral("not-a-folder"));
            QFile file(setting);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TForm1* dialog = form.SettingsDialog();
        for (const char* name : {"Edit1", "edExportPatch", "edReportHistory"})
            dialog->findChild<QLineEdit*>(name)->setText(setting);
        QCOMPARE(form.Settings().ExportFolder(), FFolder->filePath(QStringLiteral("files/report/export/")));
        QCOMPARE(form.Settings().ReportHistoryFolder(), FFolder->filePath(QStringLiteral("files/report/history/")));
        QCOMPARE(form.Settings().ScreenshotFolder(), FFolder->filePath(QStringLiteral("files/screenshot/pressure/")));

        form.findChild<QAction*>("acPdfExport")->trigger();
        const QString pdf = form.Reports().LastPdf();
        QCOMPARE(QFileInfo(pdf).absolutePath(), FFolder->filePath(QStringLiteral("files/report/export")));
        QVERIFY(QFile::exists(pdf));
        const QList<ReportHistoryItem> items = ReportHistoryItems(form.Settings().ReportHistoryFolder(),
                                                                  form.Settings().ExportFolder());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].filePath, pdf);
        auto* list = form.findChild<QTreeWidget*>("ReportList");
        list->topLevelItem(0)->child(0)->setSelected(true);
        QTest::keyRelease(list, Qt::Key_Delete);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(Rows(list).isEmpty());

        form.findChild<QAction*>("ToolButton6")->trigger();
        QCOMPARE(QDir(FFolder->filePath(QStringLiteral("files/screenshot/pressure"))).entryList({"SCP_*.bmp"}).size(), 1);
        QCOMPARE(QDir(QDir::currentPath()).entryList({"SCP_*.bmp", "*.pdf", "history.xml"}), QStringList());
    }

private:
    TForm3& Start() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        form.Reports().Ask = [](const QString&, const QString&) { return true; };
        form.Reports().Warn = [](const QString&, const QString& text) { qWarning("%s", qPrintable(text)); };
        return form;
    }
    static QCheckBox* Box(TForm3& form, int n) {
        return form.findChild<QCheckBox*>(QStringLiteral("cbCil%1").arg(n));
    }
    // A cylinder measured to the end: its working file, its maximum, its report picture.
    static void FinishCylinder(TForm3& form, int index, int maximum) {
        CompressionTest& test = form.Compression();
        Tfr* tile = test.CilFrames[index];
        tile->i_patch_bin = test.CylinderFile(index + 1);
        CreateBinLog(tile->i_patch_bin);
        WriteBinWord(uint16_t(maximum));
        WriteBinHeader(1000, uint16_t(maximum));
        CloseBinWrite();
        tile->PressureMAX = maximum;
        tile->SetStatus(stOK);
        QVERIFY(tile->Finish);
    }
    static QStringList Rows(QTreeWidget* list) {
        QStringList rows;
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int r = 0; r < list->topLevelItem(g)->childCount(); ++r)
                rows << list->topLevelItem(g)->child(r)->text(0);
        return rows;
    }
    static QString PdfText(const QString& pdf) {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!tool.waitForFinished(10000))
            return QStringLiteral("pdftotext did not finish");
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"
