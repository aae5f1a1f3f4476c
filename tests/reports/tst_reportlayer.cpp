// SPDX-License-Identifier: GPL-3.0-or-later
// The report layer read back from its PDFs: values pulled by name at drawing time, rows that run onto a
// new page with the footer on each, pictures placed in their boxes, and the printer's page equal to the
// PDF's.
#include "reports/ReportLayer.h"

#include "tests/reports/PdfTools.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Dpi = 50;

ReportBand Band(ReportBand::Kind kind, double height, QList<ReportElement> elements, int rows = 1) {
    ReportBand band;
    band.kind = kind;
    band.height = height;
    band.rows = rows;
    band.elements = std::move(elements);
    return band;
}

QImage Solid(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestReportLayer : public QObject {
    Q_OBJECT
private slots:
    // Fields are asked for while the page is drawn, qualified or not; rows that do not fit start a new
    // page, each page with its footer and number.
    void valuesAndPages() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ReportPage page;
        page.margins = QMarginsF(10, 10, 10, 10);
        QString changing = QStringLiteral("first");
        page.AddProvider(QStringLiteral("A"), [&](const QString& name, QVariant& value) {
            if (name == QLatin1String("X"))
                value = QStringLiteral("ax");
            else if (name == QLatin1String("Now"))
                value = changing;
        });
        page.AddProvider(QStringLiteral("B"), [](const QString& name, QVariant& value) {
            if (name == QLatin1String("X"))
                value = QStringLiteral("bx");
            else if (name == QLatin1String("Y"))
                value = QStringLiteral("by");
        });
        // 297 mm less the margins and the footer leave 270 mm: the 20 mm title and 25 rows on the first
        // page, the other 15 rows on the second.
        page.bands = {
            Band(ReportBand::PageFooter, 7,
                 {ReportElement::TextBox({0, 1, 60, 5}, QStringLiteral("Page [Page]"))}),
            Band(ReportBand::Master, 10,
                 {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("Row [Line]"))}, 40),
            Band(ReportBand::Title, 20,
                 {ReportElement::TextBox({0, 0, 190, 6},
                                         QStringLiteral("<[A.X]|[B.X]|[X]|[Y]|[Nobody]|[B.Now]|[Now]>"))}),
        };
        const QString first = dir.filePath(QStringLiteral("first.pdf"));
        QVERIFY(page.ExportPdf(first));
        changing = QStringLiteral("second");
        const QString second = dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(page.ExportPdf(second));

        QString failure;
        const QStringList pages = pdf::Pages(first, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].contains(QStringLiteral("<ax|bx|ax|by|||first>")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("Row 25")) && !pages[0].contains(QStringLiteral("Row 26")));
        QVERIFY(pages[1].contains(QStringLiteral("Row 26")) && pages[1].contains(QStringLiteral("Row 40")));
        QVERIFY(!pages[1].contains(QStringLiteral("<ax")));
        QVERIFY(pages[0].contains(QStringLiteral("Page 1")) && !pages[0].contains(QStringLiteral("Page 2")));
        QVERIFY(pages[1].contains(QStringLiteral("Page 2")));
        QVERIFY(pdf::Pages(second, &failure).value(0).contains(QStringLiteral("|||second>")));
    }

    // A band that starts a page goes onto a new one, with its footer, though the first has room; with
    // no rows it makes no page at all.
    void bandStartingAPage_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("one row") << 1 << 2;
        QTest::newRow("no rows") << 0 << 1;
    }
    void bandStartingAPage() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ReportPage page;
        ReportBand own = Band(ReportBand::Master, 30,
                              {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("own page"))}, rows);
        own.startsPage = true;
        page.bands = {
            Band(ReportBand::Title, 20, {ReportElement::TextBox({0, 0, 60, 6}, QStringLiteral("title"))}),
            Band(ReportBand::Master, 10,
                 {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("first row"))}),
            own,
            Band(ReportBand::PageFooter, 7,
                 {ReportElement::TextBox({0, 1, 60, 5}, QStringLiteral("Page [Page]"))}),
        };
        const QString out = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(page.ExportPdf(out));
        QString failure;
        const QStringList text = pdf::Pages(out, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(text.size(), pages);
        QVERIFY(text[0].contains(QStringLiteral("first row")) &&
                !text[0].contains(QStringLiteral("own page")));
        if (pages == 2)
            QVERIFY2(text[1].contains(QStringLiteral("own page")) &&
                         text[1].contains(QStringLiteral("Page 2")),
                     qPrintable(text[1]));
    }

    // A table's heading stands again at the top of every page its rows run onto, and never at the foot of
    // a page without its first row; every page knows how many there are.
    void headingOnEveryPage_data() {
        QTest::addColumn<double>("filler");        // millimetres of page before the heading
        QTest::addColumn<int>("rows");             // 10 mm each, under a 10 mm heading
        QTest::addColumn<QList<int>>("firstRows"); // the first row on each page; 0 for a page without rows
        // 270 mm between the margins and the footer, less the 20 mm title.
        QTest::newRow("rows over three pages") << 0.0 << 60 << QList<int>{1, 25, 51};
        QTest::newRow("heading kept with its row") << 235.0 << 3 << QList<int>{0, 1};
        QTest::newRow("heading and row at the foot") << 225.0 << 3 << QList<int>{1, 2};
    }
    void headingOnEveryPage() {
        QFETCH(double, filler);
        QFETCH(int, rows);
        QFETCH(QList<int>, firstRows);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ReportPage page;
        ReportBand heading =
            Band(ReportBand::Master, 10, {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("Heading"))});
        heading.heading = true;
        page.bands = {
            Band(ReportBand::Title, 20, {ReportElement::TextBox({0, 0, 60, 6}, QStringLiteral("title"))}),
            Band(ReportBand::Master, filler, {}),
            heading,
            Band(ReportBand::Master, 10,
                 {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("Row [Line];"))}, rows),
            Band(ReportBand::Master, 10, {ReportElement::TextBox({0, 2, 60, 6}, QStringLiteral("After"))}),
            Band(ReportBand::PageFooter, 7,
                 {ReportElement::TextBox({0, 1, 60, 5}, QStringLiteral("Page [Page] of [Pages]"))}),
        };
        const QString out = dir.filePath(QStringLiteral("heading.pdf"));
        QVERIFY(page.ExportPdf(out));
        QString failure;
        const QStringList text = pdf::Pages(out, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(text.size(), firstRows.size());
        for (int i = 0; i < text.size(); ++i) {
            const int first = firstRows[i];
            QVERIFY2(text[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(text.size())),
                     qPrintable(text[i]));
            QCOMPARE(text[i].count(QStringLiteral("Heading")), first > 0 ? 1 : 0);
            if (first > 0) {
                QVERIFY2(text[i].contains(QStringLiteral("Row %1;").arg(first)), qPrintable(text[i]));
                QVERIFY2(!text[i].contains(QStringLiteral("Row %1;").arg(first - 1)), qPrintable(text[i]));
                // The heading stands above the page's rows.
                QVERIFY(text[i].indexOf(QStringLiteral("Heading")) < text[i].indexOf(QStringLiteral("Row ")));
            }
        }
        // The band after the rows is no row of the table: it brings no heading of its own.
        QCOMPARE(text.join(QLatin1Char(' ')).count(QStringLiteral("After")), 1);
    }

    // Each picture is centred in its 60 x 40 mm box: at its own size (96 pixels per inch) unless larger
    // than the box, as large as fits, or filling it; a missing file leaves the box empty.
    void pictures_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("asImage"); // handed over as a picture rather than a file
        QTest::addColumn<QSizeF>("drawn"); // millimetres; empty for nothing drawn
        QTest::newRow("own size") << QSize(96, 48) << int(ReportElement::Natural) << false
                                  << QSizeF(25.4, 12.7);
        QTest::newRow("own size, too large")
            << QSize(960, 480) << int(ReportElement::Natural) << false << QSizeF(60, 30);
        QTest::newRow("fit") << QSize(96, 48) << int(ReportElement::Fit) << false << QSizeF(60, 30);
        QTest::newRow("stretch") << QSize(96, 48) << int(ReportElement::Stretch) << false << QSizeF(60, 40);
        QTest::newRow("picture value") << QSize(96, 96) << int(ReportElement::Fit) << true << QSizeF(40, 40);
        QTest::newRow("missing file") << QSize() << int(ReportElement::Fit) << false << QSizeF();
    }
    void pictures() {
        QFETCH(QSize, pixels);
        QFETCH(int, fit);
        QFETCH(bool, asImage);
        QFETCH(QSizeF, drawn);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QColor blue(20, 60, 220);
        const QString file = dir.filePath(QStringLiteral("picture.png"));
        if (pixels.isValid() && !asImage)
            QVERIFY(Solid(pixels.width(), pixels.height(), blue).save(file));
        ReportPage page;
        page.margins = QMarginsF(20, 30, 10, 10);
        page.AddProvider(QStringLiteral("D"), [&](const QString& name, QVariant& value) {
            if (name == QLatin1String("Picture"))
                value = asImage ? QVariant(Solid(pixels.width(), pixels.height(), blue)) : QVariant(file);
        });
        page.bands = {Band(ReportBand::Master, 50,
                           {ReportElement::PictureBox({10, 5, 60, 40}, QStringLiteral("[D.Picture]"),
                                                      ReportElement::PictureFit(fit))})};
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(page.ExportPdf(out));

        QString failure;
        const QImage raster = pdf::Raster(out, Dpi, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QRectF extent = pdf::Extent(raster, Dpi, blue);
        if (drawn.isEmpty()) {
            QVERIFY(extent.isEmpty());
            return;
        }
        const QPointF boxCentre(20 + 10 + 30, 30 + 5 + 20);
        const double pixel = 25.4 / Dpi;
        QVERIFY2(std::abs(extent.width() - drawn.width()) <= 2 * pixel &&
                     std::abs(extent.height() - drawn.height()) <= 2 * pixel,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(extent.width()).arg(extent.height())));
        QVERIFY((extent.center() - boxCentre).manhattanLength() <= 2 * pixel);
    }

    // The printer's page is the PDF's page: the same routine, from the paper's corner, on both.
    void printerMatchesPdf() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ReportPage page;
        page.bands = {
            Band(ReportBand::Title, 30,
                 {ReportElement::TextBox({0, 0, 190, 12}, QStringLiteral("Heading"), ReportFont(),
                                         Qt::AlignCenter, FrameAll),
                  ReportElement::HorizontalRule(0, 20, 190)}),
            Band(ReportBand::Master, 100, {ReportElement::Frame({5, 5, 80, 60})}),
        };
        const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
        QVERIFY(page.ExportPdf(exported));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(printed);
        QVERIFY(page.Print(printer));

        QString failure;
        const QImage a = pdf::Raster(exported, Dpi, &failure);
        const QImage b = pdf::Raster(printed, Dpi, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(a.size(), b.size());
        int ink = 0;
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                ink += !pdf::Near(a.pixel(x, y), Qt::white, 60);
                differing += !pdf::Near(a.pixel(x, y), QColor(b.pixel(x, y)), 60);
            }
        }
        QVERIFY(ink > 500); // the page is not blank
        QVERIFY2(differing < ink / 20, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(ink)));
    }
};

QTEST_MAIN(TestReportLayer)
#include "tst_reportlayer.moc"
