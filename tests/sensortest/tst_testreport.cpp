// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor test report read back from its PDF with poppler's tools: the header, client, sensor and
// notes with their captions in the language of the moment, one table row per test point (none for a test
// without setpoints, the first row again after a refill), the chart's labels and axis ranges, the preview
// with and without the PDF button, each point's mark and the test's outcome, and a long test over nine
// numbered pages with the table's heading on each, the author set and the date in the shown language.
#include "sensortest/TestReport.h"

#include "core/LanguageDispatcher.h"
#include "reports/ReportPrewiew.h"
#include "tests/reports/PdfTools.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

const QStringList Russian{QStringLiteral("Исполнитель"),
                          QStringLiteral("Клиент"),
                          QStringLiteral("Номер датчика"),
                          QStringLiteral("Отклонения показаний датчика"),
                          QStringLiteral("Результаты тестирования"),
                          QStringLiteral("Номер теста"),
                          QStringLiteral("Заданное"),
                          QStringLiteral("Фактическое значение"),
                          QStringLiteral("Отклонение"),
                          QStringLiteral("Примечание")};
const QStringList EnglishCaptions{
    QStringLiteral("Technician"),    QStringLiteral("Customer"),
    QStringLiteral("Sensor number"), QStringLiteral("Sensor reading deviations"),
    QStringLiteral("Test results"),  QStringLiteral("Test number"),
    QStringLiteral("Setpoint"),      QStringLiteral("Actual value"),
    QStringLiteral("Deviation"),     QStringLiteral("Note")};

class English : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "TTestReport") != 0)
            return {};
        const qsizetype at = Russian.indexOf(QString::fromUtf8(source));
        return at < 0 ? QString() : EnglishCaptions.at(at);
    }
};

QList<TReportData> Points(const QList<QPair<int, int>>& setpointsAndReadings) {
    QList<TReportData> rows;
    for (const auto& [setpoint, reading] : setpointsAndReadings)
        rows << TReportData{int32_t(rows.size()), setpoint, reading, reading - setpoint};
    return rows;
}

// The report's page text, blanks made single.
QString PageText(TTestReport& report, const QString& path) {
    QString error;
    if (!report.ExportPdf(path, &error)) {
        qWarning() << error;
        return {};
    }
    const QStringList pages = pdf::Pages(path, &error);
    if (!error.isEmpty() || pages.size() != 1) {
        qWarning() << error << pages.size() << "pages";
        return {};
    }
    return pages.first();
}

// What stands in the result table between its heading cells and the notes.
QString TableBody(const QString& page) {
    static const QRegularExpression body(
        QStringLiteral("Номер теста Заданное Фактическое значение Отклонение Оценка(.*)Примечание:"));
    const auto match = body.match(page);
    return match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("<no table>");
}

// Where a word's top stands on the first page, millimetres from the paper's top; -1 when it is not there.
double WordTop(const QString& path, const QString& word) {
    QString failure;
    const QString boxes =
        QString::fromUtf8(pdf::Run(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")},
                                   &failure));
    const auto match = QRegularExpression(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>") +
                                          QRegularExpression::escape(word) + QStringLiteral("</word>"))
                           .match(boxes);
    return match.hasMatch() ? match.captured(1).toDouble() * 25.4 / 72 : -1;
}

} // namespace

class TestTestReport : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

private slots:
    // Header fields from the compression report's provider, the client, sensor and notes, every caption;
    // the captions follow the language at drawing time, without a new preparation.
    void captionsFollowLanguage() {
        TTestReport report;
        report.CompressiaGetValue = [](const QString& name, QVariant& value) {
            if (name == QLatin1String("Compani_Name"))
                value = QStringLiteral("Автосервис Гараж");
            else if (name == QLatin1String("Ispolnitel_FirstName"))
                value = QStringLiteral("Иванов");
            else if (name == QLatin1String("Ispolnitel_Name"))
                value = QStringLiteral("Пётр");
        };
        report.SerialNum = QStringLiteral("SN-4711");
        report.ClientInfo = QStringLiteral("Смирнов А. В.");
        report.ReportNote = QStringLiteral("Датчик после ремонта. ").repeated(12) + QStringLiteral("Конец");
        QVERIFY(report.Prepare());

        const QString russian = PageText(report, Path("ru.pdf"));
        for (const QString& caption : Russian)
            QVERIFY2(russian.contains(caption), qPrintable(caption));
        for (const QString& text :
             {QStringLiteral("Автосервис Гараж"), QStringLiteral("Исполнитель: Иванов Пётр"),
              QStringLiteral("Клиент: Смирнов А. В."), QStringLiteral("Номер датчика: SN-4711"),
              QStringLiteral("Конец")}) // the last words of the notes: they grew to hold all of them
            QVERIFY2(russian.contains(text), qPrintable(text));

        English english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        const QString translated = PageText(report, Path("en.pdf"));
        QCoreApplication::removeTranslator(&english);
        for (const QString& caption : EnglishCaptions)
            QVERIFY2(translated.contains(caption), qPrintable(caption));
        for (const QString& caption : Russian)
            QVERIFY2(!translated.contains(caption), qPrintable(caption));
    }

    // One table row per test point, in order, each its own number, setpoint, reading and deviation; the
    // notes follow right under the rows (none without setpoints, not even an empty one).
    void rows_data() {
        QTest::addColumn<QList<TReportData>>("data");
        QTest::addColumn<QString>("table");
        QTest::newRow("three points") << Points({{100, 98}, {200, 203}, {300, 300}})
                                      << QStringLiteral("0 100 98 -2 1 200 203 3 2 300 300 0");
        QTest::newRow("no setpoints") << QList<TReportData>() << QString();
    }
    void rows() {
        QFETCH(QList<TReportData>, data);
        QFETCH(QString, table);
        TTestReport report;
        report.TestData = data;
        QVERIFY(report.Prepare());
        QCOMPARE(TableBody(PageText(report, Path("rows.pdf"))), table);
        const double rowsHeight = WordTop(Path("rows.pdf"), QStringLiteral("Примечание:")) -
                                  WordTop(Path("rows.pdf"), QStringLiteral("Заданное"));
        // From the heading cells' text to the notes' caption: the heading cell and the rows, 7 mm each.
        QVERIFY2(std::abs(rowsHeight - 7.0 * (data.size() + 1)) < 1.5,
                 qPrintable(QString::number(rowsHeight)));
    }

    // Every drawing (preview, print, PDF) starts at the first row; a refilled list after it shows the new
    // test from its first row.
    void eachDrawingFromFirstRow() {
        TTestReport report;
        report.TestData = Points({{100, 98}, {200, 203}, {300, 300}});
        QVERIFY(report.Prepare());
        const QString first = TableBody(PageText(report, Path("first.pdf")));
        QCOMPARE(TableBody(PageText(report, Path("again.pdf"))), first);

        report.TestData = Points({{50, 51}, {60, 58}});
        QVERIFY(report.Prepare());
        QCOMPARE(TableBody(PageText(report, Path("second.pdf"))), QStringLiteral("0 50 51 1 1 60 58 -2"));
    }

    // The chart as the page handed it at preparation: the points' labels on the bottom axis, the left axis
    // over its range and the bottom axis up to its maximum.
    void chart() {
        TTestReport report;
        DeviationChartData chart;
        chart.leftMin = -2;
        chart.leftMax = 2;
        chart.bottomMax = 5;
        chart.points = {{0, QStringLiteral("100(98)"), -2},
                        {1, QStringLiteral("200(203)"), 3},
                        {2, QStringLiteral("300(300)"), 0}};
        chart.title = QStringLiteral("Отклонение");
        report.FCHart = chart;
        QVERIFY(report.Prepare());
        report.FCHart.reset(); // what the report shows was copied at preparation

        const QStringList words = PageText(report, Path("chart.pdf")).split(QLatin1Char(' '));
        for (const char* word : {"100(98)", "200(203)", "300(300)", "-2", "-1", "0", "1", "2", "3", "4", "5"})
            QVERIFY2(words.contains(QString::fromLatin1(word)), word);
        for (const char* word : {"-3", "6"})
            QVERIFY2(!words.contains(QString::fromLatin1(word)), word);
    }

    // Each taken reading is marked against the tolerance and the test's outcome stands under the sensor
    // number; a setpoint without a reading shows none, no deviation and no mark.
    void marksAndOutcome_data() {
        QTest::addColumn<QList<TReportData>>("data");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("passed") << Points({{100, 98}, {200, 202}})
                                << QStringLiteral("0 100 98 -2 в допуске 1 200 202 2 в допуске")
                                << QStringLiteral("Тест пройден: все точки в допуске");
        QTest::newRow("failed") << Points({{100, 98}, {200, 203}})
                                << QStringLiteral("0 100 98 -2 в допуске 1 200 203 3 вне допуска")
                                << QStringLiteral("Тест не пройден: вне допуска 1 из 2 точек");
        QList<TReportData> unfinished = Points({{100, 101}, {200, 0}});
        unfinished[1].Measured = false;
        QTest::newRow("not finished") << unfinished << QStringLiteral("0 100 101 1 в допуске 1 200")
                                      << QStringLiteral("Тест не завершён: снято 1 из 2 точек");
    }
    void marksAndOutcome() {
        QFETCH(QList<TReportData>, data);
        QFETCH(QString, table);
        QFETCH(QString, outcome);
        TTestReport report;
        report.TestData = data;
        report.Tolerance = 2;
        report.SerialNum = QStringLiteral("SN-1");
        QVERIFY(report.Prepare());
        const QString page = PageText(report, Path("marks.pdf"));
        QCOMPARE(TableBody(page), table);
        QVERIFY2(page.contains(QStringLiteral("Допуск отклонения: ±2 бар")), qPrintable(page));
        QVERIFY2(page.contains(outcome), qPrintable(page));
    }

    // 300 points run over nine pages: the table's heading at the top of each page the rows run onto,
    // each page numbered of nine, the rows in order without a gap, the author in the PDF's information,
    // and the date in the language shown when it was printed.
    void longTestOnNumberedPages() {
        TTestReport report;
        QList<QPair<int, int>> points;
        for (int i = 0; i < 300; ++i)
            points << QPair<int, int>{10 * (i + 1), 10 * (i + 1) + i % 5 - 2};
        report.TestData = Points(points);
        report.Tolerance = 2;
        QVERIFY(report.Prepare());
        const QString path = Path("long.pdf");
        QString error;
        QVERIFY2(report.ExportPdf(path, &error), qPrintable(error));
        const QStringList pages = pdf::Pages(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), 9);
        const QString heading = QStringLiteral("Номер теста Заданное Фактическое значение Отклонение Оценка");
        QString rows;
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages[i].count(heading), 1);
            QVERIFY2(pages[i].contains(QStringLiteral("Страница %1 из 9").arg(i + 1)), qPrintable(pages[i]));
            // The rows of the page: after its heading, up to the notes or the footer's date.
            QString body = pages[i].mid(pages[i].indexOf(heading) + heading.size());
            body = body.left(body.indexOf(i == pages.size() - 1 ? QStringLiteral("Примечание:")
                                                                : QStringLiteral("Страница")));
            rows += body;
        }
        QString expected;
        for (const TReportData& row : report.TestData)
            expected += QStringLiteral(" %1 %2 %3 %4 в допуске")
                            .arg(row.TestNum)
                            .arg(row.TestSetpoint)
                            .arg(row.TestResult)
                            .arg(row.TestDeltaRes);
        // Without the footer's date and time, which end each page.
        static const QRegularExpression stamp(QStringLiteral(" \\d{1,2} \\S+ \\d{4} \\d\\d:\\d\\d:\\d\\d"));
        rows.replace(stamp, QString());
        QCOMPARE(rows.simplified(), expected.simplified());
        QCOMPARE(pdf::InfoField(pdf::Info(path, &error), QStringLiteral("Author")),
                 QStringLiteral("Вардо VX1"));

        const QDate today = QDate::currentDate();
        const QString russianMonth = QLocale(QLocale::Russian).toString(today, QStringLiteral("d MMMM yyyy"));
        QVERIFY2(pages[0].contains(russianMonth),
                 qPrintable(russianMonth + QStringLiteral(" | ") + pages[0]));
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        const bool written = report.ExportPdf(path, &error);
        const QStringList english = pdf::Pages(path, &error);
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QVERIFY(written);
        QCOMPARE(english.size(), 9);
        const QString englishDate = QLocale(QLocale::English).toString(today, QStringLiteral("d MMMM yyyy"));
        QVERIFY2(english[0].contains(englishDate),
                 qPrintable(englishDate + QStringLiteral(" | ") + english[0]));
        QVERIFY2(english[8].contains(QStringLiteral("Page 9 of 9")), qPrintable(english[8]));
    }

    // The preview shows the prepared report without the PDF button another report may have left bound.
    void previewWithoutPdfButton() {
        TTestReport report;
        report.TestData = Points({{100, 98}});
        TFReportPrew preview;
        QAction pdf;
        preview.BindPdfAction(&pdf);
        bool shown = false, pdfButton = true;
        int pages = 0;
        QTimer::singleShot(0, &preview, [&] {
            shown = preview.isVisible();
            pdfButton = preview.findChild<QToolButton*>(QStringLiteral("ButtPdfExport"))->isVisible();
            pages = preview.frxPreview->pageCount();
            preview.reject();
        });
        QTimer::singleShot(10000, &preview, &QDialog::reject); // never hang on a window left open
        report.ExecutePreview(preview);
        QVERIFY(shown);
        QVERIFY(!pdfButton);
        QCOMPARE(pages, 1);
        QVERIFY(!preview.isVisible());
    }

    // Given an export, the preview's PDF button runs it while the report is shown, and only then.
    void previewWithPdfButton() {
        TTestReport report;
        report.TestData = Points({{100, 98}});
        TFReportPrew preview;
        QAction pdf;
        int exported = 0;
        connect(&pdf, &QAction::triggered, [&] { ++exported; });
        bool pdfButton = false;
        QTimer::singleShot(0, &preview, [&] {
            auto* button = preview.findChild<QToolButton*>(QStringLiteral("ButtPdfExport"));
            pdfButton = button->isVisible();
            button->click();
            preview.reject();
        });
        QTimer::singleShot(10000, &preview, &QDialog::reject);
        report.ExecutePreview(preview, &pdf);
        QVERIFY(pdfButton);
        QCOMPARE(exported, 1);
        preview.findChild<QToolButton*>(QStringLiteral("ButtPdfExport"))->click();
        QCOMPARE(exported, 1);
    }
};

QTEST_MAIN(TestTestReport)
#include "tst_testreport.moc"
