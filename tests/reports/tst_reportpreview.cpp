// SPDX-License-Identifier: GPL-3.0-or-later
// The report preview window: draws a fresh report at each showing, zooms by a tenth, prints on the chosen
// printer and tells its owner, offers the PDF button only while an action is bound, follows the language.
#include "reports/ReportLayer.h"
#include "reports/ReportPrewiew.h"

#include "tests/reports/PdfTools.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

ReportPage OnePage() {
    ReportPage page;
    ReportBand band;
    band.kind = ReportBand::Master;
    band.height = 20;
    band.elements = {ReportElement::TextBox({0, 0, 100, 10}, QStringLiteral("Preview"))};
    page.bands = {band};
    return page;
}

// Looks a tool button up by its object name; findChild gives nullptr when no child has that name,
// so the names used below must match the window's own buttons.
QToolButton* Button(TFReportPrew& window, const char* name) {
    return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

// A translator that knows only the window title in the TFReportPrew context. isEmpty reports false
// because QCoreApplication::installTranslator returns false for a translator that says it is
// empty, and the QVERIFY on installation rests on that.
class English : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        // The context arrives as a C string, so qstrcmp compares it. The source is read as UTF-8
        // because the title is Cyrillic. Every other text gets an empty string, which Qt takes as
        // no translation, so the source text stays.
        if (qstrcmp(context, "TFReportPrew") == 0 &&
            QString::fromUtf8(source) == QStringLiteral("Просмотр отчета"))
            return QStringLiteral("Report preview");
        return {};
    }
};

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    // Every showing draws the report afresh on an A4 page; the zoom buttons multiply and divide by 1.1.
    void showsAndZooms() {
        const ReportPage page = OnePage();
        TFReportPrew window;
        int renders = 0;
        // Starts as Custom so that the later A4 check proves Render really saw the preview's
        // printer.
        QPageSize::PageSizeId paper = QPageSize::Custom;
        window.Render = [&](QPrinter& printer) {
            ++renders;
            page.Print(printer);
            paper = printer.pageLayout().pageSize().id();
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window maximizes it, and the first showing has already called Render once.
        QVERIFY(window.isMaximized());
        QCOMPARE(renders, 1);
        QCOMPARE(paper, QPageSize::A4);
        // One page, because the single 20 mm band of OnePage fits on A4.
        QCOMPARE(window.frxPreview->pageCount(), 1);

        // The zoom after the first drawing is the baseline: one zoom-in gives zoom * 1.1, then two
        // zoom-outs give zoom / 1.1.
        const double zoom = window.Zoom();
        QVERIFY(zoom > 0);
        Button(window, "ToolButton3")->click();
        QVERIFY(qFuzzyCompare(window.Zoom(), zoom * 1.1));
        Button(window, "ToolButton4")->click();
        Button(window, "ToolButton4")->click();
        QVERIFY(qFuzzyCompare(window.Zoom(), zoom / 1.1));

        // Hiding and showing again must call Render a second time, since each showing draws
        // afresh.
        window.hide();
        window.show();
        QCOMPARE(renders, 2);
    }

    // Printing asks for a printer, draws the report onto the one chosen, then tells the owner; a cancelled
    // dialog prints nothing and tells nobody.
    void prints_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printer chosen") << true;
        QTest::newRow("dialog cancelled") << false;
    }
    void prints() {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        const ReportPage page = OnePage();
        TFReportPrew window;
        window.show();
        QStringList steps;
        // Stands in for the print dialog: it points the printer at a PDF in the temporary folder
        // and returns whether the dialog was accepted.
        window.ChoosePrinter = [&](QPrinter& printer) {
            steps << QStringLiteral("choose");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return accept;
        };
        // Only a drawing onto the chosen file counts as "print", so the preview's own drawing at
        // showing is left out. The expected order choose, print, told shows the owner hears last.
        window.Render = [&](QPrinter& printer) {
            if (printer.outputFileName() == out)
                steps << QStringLiteral("print");
            page.Print(printer);
        };
        window.FOnPrint = [&] { steps << QStringLiteral("told"); };
        Button(window, "ToolButton1")->click();

        if (!accept) {
            QCOMPARE(steps, QStringList{QStringLiteral("choose")});
            QVERIFY(!QFile::exists(out));
            return;
        }
        QCOMPARE(steps,
                 (QStringList{QStringLiteral("choose"), QStringLiteral("print"), QStringLiteral("told")}));
        QString failure;
        // Joining pages with '|' means a second page would show up in the comparison.
        const QString text = pdf::Pages(out, &failure).join(QLatin1Char('|'));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(text, QStringLiteral("Preview"));
    }

    // Without a mouse: Ctrl++ and Ctrl+- zoom, Ctrl+P prints, Ctrl+E exports, Escape closes.
    void keyboard() {
        TFReportPrew window;
        int printers = 0;
        // The comma expression counts the request, then refuses it, so nothing is printed.
        window.ChoosePrinter = [&](QPrinter&) { return ++printers, false; };
        auto* action = new QAction(&window);
        int exported = 0;
        connect(action, &QAction::triggered, [&] { ++exported; });
        window.BindPdfAction(action);
        window.show();
        // Shortcuts reach only an active window, so the test waits for activation rather than
        // exposure.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const double zoom = window.Zoom();
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(window.Zoom(), zoom * 1.1));
        QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(window.Zoom(), zoom / 1.1));
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(printers, 1);
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(exported, 1);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // The PDF button shows only while an action is bound and runs that action.
    void pdfButton() {
        TFReportPrew window;
        QToolButton* button = Button(window, "ButtPdfExport");
        window.show();
        // No action is bound yet, so the PDF button stays hidden.
        QVERIFY(!button->isVisible());
        window.hide();

        auto* action = new QAction(&window);
        int triggered = 0;
        connect(action, &QAction::triggered, [&] { ++triggered; });
        window.BindPdfAction(action);
        window.show();
        QVERIFY(button->isVisible());
        button->click();
        QCOMPARE(triggered, 1);
        window.hide();

        window.BindPdfAction(nullptr);
        window.show();
        QVERIFY(!button->isVisible());
        // Clicking the hidden button after unbinding must not run the formerly bound action, so
        // the count stays at 1.
        button->click();
        QCOMPARE(triggered, 1);
        window.hide();

        window.BindPdfAction(action);
        delete action; // an action that went away unbinds itself
        window.show();
        QVERIFY(!button->isVisible());
    }

    // A text the page could not fit is named above the page after drawing it; a page that fits says
    // nothing.
    void namesTextsThatDoNotFit() {
        ReportPage page;
        ReportBand band;
        band.kind = ReportBand::Master;
        band.height = 10;
        band.elements = {
            ReportElement::TextBox({0, 0, 30, 4}, QStringLiteral("Телефон 8 800 ").repeated(30))};
        page.bands = {band};
        TFReportPrew window;
        window.Render = [&](QPrinter& printer) { page.Print(printer); };
        window.Overflowing = [&] { return page.Overflowing(); };
        window.show();
        // The message may come after drawing, so the test polls. The guillemet shows the text is
        // quoted from its start.
        QTRY_VERIFY_WITH_TIMEOUT(window.Message().contains(QStringLiteral("«Телефон 8 800")), 5000);
        window.hide();

        page.bands = OnePage().bands;
        window.show();
        // Waiting until the page has placed its elements ensures the empty message is read after
        // drawing, not before it.
        QTRY_VERIFY_WITH_TIMEOUT(!page.Placed().isEmpty(), 5000);
        QVERIFY(window.Message().isEmpty());
    }

    void followsLanguage() {
        TFReportPrew window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Просмотр отчета"));
        English english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        // Delivers the posted LanguageChange at once, so the window retitles itself before the
        // title is read. The same happens again after removal to restore the Russian title.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        const QString translated = window.windowTitle();
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(translated, QStringLiteral("Report preview"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Просмотр отчета"));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
