// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/ChartView.h"
#include "live/LiveChart.h"
#include "tests/common/MemorySettings.h"
#include "widgets/ZoomScrollBar.h"

#include <QClipboard>
#include <QHBoxLayout>
#include <QToolButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <qcustomplot.h>

namespace {

// Pen colour of the start level's line, set at construction below; the tests count pixels of
// exactly this colour to find the level's arrow, and of its hue to find the level's caption.
const QColor kStartColour(220, 0, 0);
const QColor kMaxColour(0, 160, 0);

// The main window's chart as far as the chart view sees it: six series, two bars and the start level.
struct Chart {
    QWidget window;
    LiveChart* plot;
    ZoomScrollBar* vert;
    ZoomScrollBar* horiz;
    QSpinBox* range;
    // Read through the context's lambdas at each call, so a test can change connected, running or
    // measuredMax after the view is built and the view sees the new value at its next query.
    bool connected = true;
    bool running = false;
    int measuredMax = 0;
    MemorySettings settings;
    // Declared last, so it is destroyed first, before the settings and before the window deletes
    // the plot, bars and spin box the view holds pointers to.
    std::unique_ptr<ChartView> view;

    Chart() {
        auto* layout = new QHBoxLayout(&window);
        plot = new LiveChart(&window);
        vert = new ZoomScrollBar(Qt::Vertical, &window);
        horiz = new ZoomScrollBar(Qt::Horizontal, &window);
        range = new QSpinBox(&window);
        range->setRange(0, 5000);
        layout->addWidget(plot, 1);
        layout->addWidget(vert);
        layout->addWidget(horiz);
        layout->addWidget(range);
        window.resize(760, 460);
        // The lambdas capture this, so the Chart must stay where it was built; the fourth gives
        // the unit that appears in the cursor readout, e.g. "10.0 бар".
        ChartView::Context context{[this] { return connected; }, [this] { return running; },
                                   [this] { return measuredMax; }, [] { return QStringLiteral("бар"); }};
        view = std::make_unique<ChartView>(plot, vert, horiz, range, context, settings);
        // Graph 0 is the curve; the start and maximum lines get distinct pens so the colour counts
        // below can tell their captions apart.
        plot->graph(0)->setName(QStringLiteral("Series1"));
        plot->graph(ChartView::StartLine)->setPen(QPen(kStartColour));
        plot->graph(ChartView::MaxLine)->setPen(QPen(kMaxColour));
        // These ranges are the baseline: zeroRangesLeaveTheAxes expects exactly 0..10 and 0..1000
        // to survive degenerate bar values.
        plot->xAxis->setRange(0, 10);
        plot->yAxis->setRange(0, 1000);
    }

    // Vertical axis range, the one the vertical bar drives; bottom() is the time axis the
    // horizontal bar drives.
    QCPRange left() const { return plot->yAxis->range(); }
    QCPRange bottom() const { return plot->xAxis->range(); }
};

// Pixels of exactly the colour (filled shapes), or of its hue (antialiased text blends into white).
int countColour(const QImage& image, const QRect& area, const QColor& colour, bool exact = true) {
    int count = 0;
    // Clipped to the image, so a caption band that runs past the right or bottom edge is counted
    // only where it exists.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // hsvHue() is -1 for greys, white and black, so those pixels give a meaningless
            // distance here and are excluded by the hue >= 0 test below.
            const int hueDistance = qAbs(pixel.hsvHue() - colour.hsvHue());
            // Hue is circular: for red at 0 and a pixel at hue 350, qAbs gives 350 and 360 - 350
            // gives 10, which is under 20, so it counts; saturation above 80 (of 255) keeps pale
            // antialiasing fringes out.
            const bool tinted = pixel.hsvHue() >= 0 && pixel.hsvSaturation() > 80 &&
                                qMin(hueDistance, 360 - hueDistance) < 20;
            // Exact mode compares rgb() only, so alpha is ignored.
            count += (exact ? pixel.rgb() == colour.rgb() : tinted) ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestChartView : public QObject {
    Q_OBJECT
private slots:
    void verticalBar_data();
    void verticalBar();
    void horizontalBar_data();
    void horizontalBar();
    void resetHorizScroll();
    void zeroRangesLeaveTheAxes_data();
    void zeroRangesLeaveTheAxes();
    void levelLineReachesPastTheRightEdge();
    void clickAndOverlay_data();
    void clickAndOverlay();
    void reportPicture();
    void chartBitmapKeepsTheScreenGeometry();
    void captionsAtTheSameLevelStandApart();
    void storedCurveDrawsItsExtremesPerColumn();
    void titleAndBarLeft();
    void cursorValues_data();
    void cursorValues();
    void cursorsByMouseReadoutAndCopy();
    void cursorsGoWithTheirCurve();
    void runningCurveKeepsOnePicture();
};

void TestChartView::verticalBar_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    // The rows expect the position scaled by (maximum - page) / maximum and counted down from the
    // top: in "middle" 1080 * 1620 / 2160 = 810, lower = 1620 - 810 = 810, upper = 810 + 540 =
    // 1350.
    QTest::newRow("top of the scale") << 2160 << 540 << 0 << 1620.0 << 2160.0;
    QTest::newRow("bottom of the scale") << 2160 << 540 << 2160 << 0.0 << 540.0;
    QTest::newRow("middle") << 2160 << 540 << 1080 << 810.0 << 1350.0;
    // A page as large as the maximum leaves no room to scroll: 700 * 0 / 2160 = 0, so the whole
    // scale shows whatever the position is.
    QTest::newRow("whole scale") << 2160 << 2160 << 700 << 0.0 << 2160.0;
    QTest::newRow("truncated, not rounded") << 1000 << 300 << 7 << 696.0 << 996.0; // 7 * 700 / 1000 = 4.9
}

void TestChartView::verticalBar() {
    QFETCH(int, maximum);
    QFETCH(int, page);
    QFETCH(int, position);
    Chart chart;
    chart.vert->setMaximum(maximum);
    chart.vert->setPageSize(page);
    chart.vert->setPosition(position);
    QTEST(chart.left().lower, "bottom");
    QTEST(chart.left().upper, "top");
}

void TestChartView::horizontalBar_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("locked"); // i_lock_h_scroll
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // After the reset the bar spans 0..10000 ms; 10000 * (10000 - 2000) / 10000 = 8000 ms, so the
    // axis shows 8..10 s.
    QTest::newRow("right end") << 2000 << 10000 << false << true << 8.0 << 10.0;
    QTest::newRow("left end") << 2000 << 0 << false << true << 0.0 << 2.0;
    QTest::newRow("middle") << 2000 << 5000 << false << true << 4.0 << 6.0;
    // 3337 * 8000 / 10000 = 2669.6: rounded, not cut.
    QTest::newRow("uneven") << 2000 << 3337 << false << true << 2.67 << 4.67;
    // While the curve runs, or while the lock is off, bar moves must leave the axis at the reset's
    // 0..10 s.
    QTest::newRow("curve running") << 2000 << 10000 << true << true << 0.0 << 10.0;
    QTest::newRow("being reset") << 2000 << 10000 << false << false << 0.0 << 10.0;
}

void TestChartView::horizontalBar() {
    QFETCH(int, page);
    QFETCH(int, position);
    QFETCH(bool, running);
    QFETCH(bool, locked);
    Chart chart;
    chart.view->ResetHorizScroll(); // 0 .. 10000 ms from the axis
    chart.running = running;
    chart.view->i_lock_h_scroll = locked;
    chart.horiz->setPageSize(page);
    chart.horiz->setPosition(position);
    QTEST(chart.bottom().lower, "lower");
    QTEST(chart.bottom().upper, "upper");
}

void TestChartView::resetHorizScroll() {
    Chart chart;
    chart.horiz->setMaximum(900);
    chart.horiz->setPageSize(100);
    chart.horiz->setPosition(400);
    chart.plot->xAxis->setRange(2.5, 12.5);
    chart.view->ResetHorizScroll();
    // The axis in seconds becomes the bar's range in milliseconds: 2.5..12.5 s gives 2500..12500,
    // with the position at the left end and the page covering the whole span.
    QCOMPARE(chart.horiz->Minimum(), 2500);
    QCOMPARE(chart.horiz->Maximum(), 12500);
    QCOMPARE(chart.horiz->Position(), 2500);
    QCOMPARE(chart.horiz->PageSize(), 10000);
    QVERIFY(chart.view->i_lock_h_scroll);
    // The bar's own events during the reset did not move the axis.
    QCOMPARE(chart.bottom().lower, 2.5);
    QCOMPARE(chart.bottom().upper, 12.5);
}

void TestChartView::zeroRangesLeaveTheAxes_data() {
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical maximum 0") << true;
    QTest::newRow("horizontal span 0") << false;
}

void TestChartView::zeroRangesLeaveTheAxes() {
    QFETCH(bool, vertical);
    Chart chart;
    if (vertical) {
        chart.vert->setMaximum(0);
        chart.vert->setPosition(0);
        // The slots are called directly with the degenerate values as well, since setting a bar to
        // the value it already has may emit nothing.
        chart.view->sb_vertPositionChanged(0);
        chart.view->sb_vertPageSizeChanged(0);
    } else {
        chart.horiz->setMinimum(3000);
        chart.horiz->setMaximum(3000);
        chart.horiz->setPageSize(0);
        chart.view->sb_horizPositionChanged(3000);
        chart.view->sb_horizPageSizeChanged(0);
    }
    QCOMPARE(chart.left().lower, 0.0);
    QCOMPARE(chart.left().upper, 1000.0);
    QCOMPARE(chart.bottom().lower, 0.0);
    QCOMPARE(chart.bottom().upper, 10.0);
}

void TestChartView::levelLineReachesPastTheRightEdge() {
    Chart chart;
    chart.plot->xAxis->setRange(2, 12);
    // With the axis at 2..12 the expected right end is 17, half the visible width past the edge,
    // so the line still reaches the edge after the axis slides on a little.
    chart.view->DrawLevelLine(ChartView::MaxLine, 640);
    const auto data = chart.plot->graph(ChartView::MaxLine)->data();
    QCOMPARE(data->size(), 2);
    QCOMPARE(data->at(0)->key, 2.0);
    QCOMPARE(data->at(1)->key, 17.0);
    QCOMPARE(data->at(0)->value, 640.0);
    QCOMPARE(data->at(1)->value, 640.0);

    chart.view->ClearSeries(ChartView::MaxLine);
    QVERIFY(chart.plot->graph(ChartView::MaxLine)->data()->isEmpty());
}

void TestChartView::clickAndOverlay_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("disconnected") << false;
}

void TestChartView::clickAndOverlay() {
    QFETCH(bool, connected);
    Chart chart;
    chart.connected = connected;
    chart.measuredMax = 250;
    chart.range->setValue(100);
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    // One pressure unit per pixel, so that the clicked pixel is exactly the level 350.
    chart.plot->replot();
    QCPAxisRect* rect = chart.plot->axisRect();
    // Range 0..height gives one pressure unit per pixel, so y350 is the pixel the level 350 maps
    // to.
    chart.plot->yAxis->setRange(0, rect->height());
    chart.plot->replot();
    const int left = rect->left();
    const int y350 = qRound(chart.plot->yAxis->coordToPixel(350));
    const int y200 = qRound(chart.plot->yAxis->coordToPixel(200));
    const int yMax = qRound(chart.plot->yAxis->coordToPixel(250));
    // Kept to check that a click while disconnected leaves the pointer shape alone.
    const Qt::CursorShape cursorBefore = chart.plot->cursor().shape();

    // The level range starts at 100; a connected click moves spin box, StartLevel and the line's
    // first point to 350, and starts a drag shown by the split cursor.
    QTest::mousePress(chart.plot, Qt::LeftButton, {}, QPoint(rect->center().x(), y350));
    if (connected) {
        QVERIFY(chart.view->LevelDrag);
        QCOMPARE(chart.range->value(), 350);
        QCOMPARE(chart.view->StartLevel, 350.0);
        QCOMPARE(chart.plot->graph(ChartView::StartLine)->data()->at(0)->value, 350.0);
        QCOMPARE(chart.plot->cursor().shape(), Qt::SplitVCursor);
    } else {
        QVERIFY(!chart.view->LevelDrag);
        QCOMPARE(chart.range->value(), 100);
        QCOMPARE(chart.view->StartLevel, 0.0);
        QVERIFY(chart.plot->graph(ChartView::StartLine)->data()->isEmpty());
        QCOMPARE(chart.plot->cursor().shape(), cursorBefore);
    }

    chart.plot->replot();
    // The overlay is taken from the rendered bitmap, not the screen, so the check does not depend
    // on the window being repainted.
    const QImage image = chart.view->ChartBitmap(chart.plot->width(), chart.plot->height());
    // The arrow's body above its tip, left of the line's caption: only the overlay paints there.
    const QRect arrow(left + 1, y350 - 5, 4, 3);
    // The captions stand about 12 px right of the axis and up to 15 px above their level;
    // measuredMax 250 puts the maximum's caption at yMax.
    const QRect levelCaption(left + 12, y350 - 15, 80, 12);
    const QRect maxCaption(left + 12, yMax - 15, 80, 12);
    const int arrowPixels = countColour(image, arrow, kStartColour);
    const int levelPixels = countColour(image, levelCaption, kStartColour, false);
    const int maxPixels = countColour(image, maxCaption, kMaxColour, false);
    if (connected) {
        // The arrow is a filled shape in the start colour, so every one of its 4 x 3 pixels must
        // match exactly.
        QCOMPARE(arrowPixels, arrow.width() * arrow.height());
        QVERIFY2(levelPixels > 10, qPrintable(QString::number(levelPixels)));
        QVERIFY2(maxPixels > 10, qPrintable(QString::number(maxPixels)));
    } else {
        QCOMPARE(arrowPixels, 0);
        QCOMPARE(levelPixels, 0);
        QCOMPARE(maxPixels, 0);
    }

    // Dragging follows the pointer until the button comes up; moves after that change nothing.
    QTest::mouseMove(chart.plot, QPoint(rect->center().x(), y200));
    QTest::mouseRelease(chart.plot, Qt::LeftButton, {}, QPoint(rect->center().x(), y200));
    QTest::mouseMove(chart.plot, QPoint(rect->center().x(), y350));
    QVERIFY(!chart.view->LevelDrag);
    // A release at 200 ends the drag there; the move back to 350 after it must not move the level
    // again.
    QCOMPARE(chart.range->value(), connected ? 200 : 100);
    QCOMPARE(chart.view->StartLevel, connected ? 200.0 : 0.0);
}

void TestChartView::reportPicture() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    Chart chart;
    chart.settings.screenshotFolder = temp.filePath(QStringLiteral("shots"));
    QVERIFY(QDir().mkdir(chart.settings.screenshotFolder));
    // The expected path is screenshotFolder/Report/Report_<name>.bmp, and asking for it must not
    // create the file.
    const QString expected = temp.filePath(QStringLiteral("shots/Report/Report_pressure_2.bmp"));
    QCOMPARE(chart.view->ReportPicturePath(QStringLiteral("pressure_2")), expected);
    QVERIFY(!QFile::exists(expected));

    QVERIFY(chart.view->SaveReportPicture(QStringLiteral("pressure_2")));
    QFile file(expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    const QImage picture(expected, "BMP");
    // The report picture has a fixed 640 x 360 size, whatever the plot's own size.
    QCOMPARE(picture.size(), QSize(640, 360));
    QCOMPARE(QDir(temp.filePath(QStringLiteral("shots/Report"))).entryList(QDir::Files),
             QStringList{QStringLiteral("Report_pressure_2.bmp")});

    // Only the last level is created: a missing screenshot folder is not.
    chart.settings.screenshotFolder = temp.filePath(QStringLiteral("missing"));
    QVERIFY(!chart.view->SaveReportPicture(QStringLiteral("pressure_3")));
    QVERIFY(!QDir(temp.filePath(QStringLiteral("missing"))).exists());
}

void TestChartView::chartBitmapKeepsTheScreenGeometry() {
    Chart chart;
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    chart.plot->replot();
    // Pixel position of a level on screen before the off-screen render at another size.
    const double before = chart.plot->yAxis->coordToPixel(350);
    const QImage image = chart.view->ChartBitmap(1280, 720);
    QCOMPARE(image.size(), QSize(1280, 720));
    // Rendering at 1280 x 720 must leave the on-screen axis mapping as it was, or later mouse
    // clicks would hit wrong levels.
    QCOMPARE(chart.plot->yAxis->coordToPixel(350), before);
}

void TestChartView::titleAndBarLeft() {
    Chart chart;
    chart.view->SetTitle(QStringLiteral("Компрессия"));
    chart.view->SetTitle(QStringLiteral("Давление"));
    // Two SetTitle calls give one title row above the axis rect, not two: the second replaces the
    // first.
    QCOMPARE(chart.plot->plotLayout()->rowCount(), 2);
    auto* title = qobject_cast<QCPTextElement*>(chart.plot->plotLayout()->element(0, 0));
    QVERIFY(title != nullptr);
    QCOMPARE(title->text(), QStringLiteral("Давление"));

    QSignalSpy left(chart.view.get(), &ChartView::BarLeft);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart.horiz, &leave);
    QApplication::sendEvent(chart.vert, &leave);
    // One BarLeft per Leave event, carrying the orientation of the bar that was left, in the order
    // the events were sent.
    QCOMPARE(left.count(), 2);
    QCOMPARE(left.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(left.at(1).at(0).value<Qt::Orientation>(), Qt::Vertical);
}

// The value under a cursor: a sample, between two samples on the line joining them, clamped into
// the curve; for a stored slice and for a curve of points with uneven times.
void TestChartView::cursorValues_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("placedAt");
    QTest::addColumn<double>("value");
    // Samples 0, 10, 20, 40 from 1.0 s every 0.01 s lie at 1.00, 1.01, 1.02 and 1.03 s.
    QTest::newRow("stored: on a sample") << true << 1.01 << 1.01 << 10.0;
    QTest::newRow("stored: half way") << true << 1.015 << 1.015 << 15.0;
    // 1.0225 is a quarter of the way from 1.02 (20) to 1.03 (40): 20 + 0.25 * 20 = 25.
    QTest::newRow("stored: a quarter way") << true << 1.0225 << 1.0225 << 25.0;
    QTest::newRow("stored: before the start") << true << 0.5 << 1.0 << 0.0;
    QTest::newRow("stored: past the end") << true << 9.0 << 1.03 << 40.0;
    // Points at 0, 0.1 and 0.3 s with 0, 100 and 50: 0.2 is half way from 0.1 to 0.3, so 100 + 0.5
    // * (50 - 100) = 75.
    QTest::newRow("points: between uneven times") << false << 0.2 << 0.2 << 75.0;
    QTest::newRow("points: on the last") << false << 0.3 << 0.3 << 50.0;
}

void TestChartView::cursorValues() {
    QFETCH(bool, stored);
    QFETCH(double, time);
    QFETCH(double, placedAt);
    QFETCH(double, value);
    Chart chart;
    if (stored)
        chart.view->ShowStoredCurve({0, 10, 20, 40}, 1.0, 0.01);
    else
        chart.view->AppendCurve({0, 0.1, 0.3}, {0, 100, 50});
    QVERIFY(chart.view->CursorsAllowed());
    // PlaceCursor clamps the time into the curve's span; CurveValueAt does not, as the last check
    // shows.
    chart.view->PlaceCursor(0, time);
    QVERIFY(chart.view->CursorTime(0).has_value());
    QCOMPARE(*chart.view->CursorTime(0), placedAt);
    const std::optional<double> read = chart.view->CurveValueAt(*chart.view->CursorTime(0));
    QVERIFY(read.has_value());
    QVERIFY2(std::abs(*read - value) < 1e-9, qPrintable(QString::number(*read)));
    // Outside the curve there is no value: 2.0 s is past the stored slice, -0.1 s before the first
    // point.
    QVERIFY(!chart.view->CurveValueAt(stored ? 2.0 : -0.1).has_value());
}

// With the cursor button down a click places A, another B, a drag near A moves it; the readout and
// Ctrl+C give both points and their differences. With the button up a click is the start level's.
void TestChartView::cursorsByMouseReadoutAndCopy() {
    Chart chart;
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    chart.view->ShowStoredCurve({0, 10, 20, 40}, 1.0, 0.01);
    // The axis spans exactly the four samples, so neighbouring samples lie far enough apart in
    // pixels to be hit by the mouse.
    chart.plot->xAxis->setRange(1.0, 1.03);
    chart.plot->replot();
    QToolButton* button = chart.view->CursorButton();
    QVERIFY(button->isEnabled());
    // Maps a time to a point at mid-height of the plot; rounding to whole pixels is why the times
    // below are checked within 0.0005 s.
    const auto px = [&](double t) { return QPoint(int(std::lround(chart.plot->xAxis->coordToPixel(t))), chart.plot->height() / 2); };

    // Button up: the press drags the start level, no cursor.
    QTest::mousePress(chart.plot, Qt::LeftButton, {}, px(1.01));
    QTest::mouseRelease(chart.plot, Qt::LeftButton, {}, px(1.01));
    QVERIFY(!chart.view->CursorsShown());

    button->click();
    QVERIFY(chart.view->CursorMode());
    QTest::mouseClick(chart.plot, Qt::LeftButton, {}, px(1.01));
    QTest::mouseClick(chart.plot, Qt::LeftButton, {}, px(1.025));
    QVERIFY(chart.view->CursorTime(0) && chart.view->CursorTime(1));
    QVERIFY(std::abs(*chart.view->CursorTime(0) - 1.01) < 0.0005);
    // Dragging from A's line to another time moves A, not B.
    QTest::mousePress(chart.plot, Qt::LeftButton, {}, px(1.01) + QPoint(3, 0));
    // Sent by hand so that the move carries the held left button in its buttons state, which a
    // drag needs.
    QMouseEvent move(QEvent::MouseMove, px(1.015), chart.plot->mapToGlobal(px(1.015)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart.plot, &move);
    QTest::mouseRelease(chart.plot, Qt::LeftButton, {}, px(1.015));
    QVERIFY(std::abs(*chart.view->CursorTime(0) - 1.015) < 0.0005);
    QVERIFY(std::abs(*chart.view->CursorTime(1) - 1.025) < 0.0005);

    // Placed exactly again so the readout below has fixed numbers: B at 1.025 lies half way from
    // 20 to 40, giving 30, and Δp = 30 - 10 = 20.
    chart.view->PlaceCursor(0, 1.01);
    chart.view->PlaceCursor(1, 1.025);
    const QString expected = QStringLiteral("A: 1.010 с, 10.0 бар\nB: 1.025 с, 30.0 бар\nΔt = 0.015 с, Δp = 20.0 бар");
    QCOMPARE(chart.view->CursorReadout(), expected);
    QGuiApplication::clipboard()->clear();
    // Ctrl+C goes to the focused widget, so the plot must have focus for the readout to reach the
    // clipboard.
    chart.plot->setFocus();
    QTest::keyClick(chart.plot, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);

    // The button up takes them away.
    button->click();
    QVERIFY(!chart.view->CursorsShown());
}

// A new slice, a cleared curve, or a curve that runs again takes the cursors away; while it runs they
// cannot be had.
void TestChartView::cursorsGoWithTheirCurve() {
    Chart chart;
    const auto placeBoth = [&] {
        chart.view->PlaceCursor(0, 1.0);
        chart.view->PlaceCursor(1, 1.02);
        QVERIFY(chart.view->CursorsShown());
    };
    chart.view->ShowStoredCurve({0, 10, 20, 40}, 1.0, 0.01);
    placeBoth();
    // A new stored slice, even of other length, takes the cursors away.
    chart.view->ShowStoredCurve({5, 6, 7}, 1.0, 0.01);
    QVERIFY(!chart.view->CursorsShown());
    placeBoth();
    chart.view->ClearSeries(ChartView::Curve);
    QVERIFY(!chart.view->CursorsShown());
    QVERIFY(!chart.view->CursorsAllowed());
    chart.view->ShowStoredCurve({0, 10, 20, 40}, 1.0, 0.01);
    placeBoth();
    // Live points appended after a stored slice take the cursors away as well.
    chart.view->AppendCurve({2.0}, {3});
    QVERIFY(!chart.view->CursorsShown());

    chart.view->SetCursorMode(true);
    chart.view->PlaceCursor(0, 1.0);
    chart.running = true;
    QVERIFY(!chart.view->CursorsAllowed());
    // Cursors and cursor mode are dropped at the replot once running is true, and the button is
    // disabled.
    chart.plot->replot();
    QVERIFY(!chart.view->CursorsShown());
    QVERIFY(!chart.view->CursorMode());
    QVERIFY(!chart.view->CursorButton()->isEnabled());
    // While running, turning cursor mode on is refused.
    chart.view->SetCursorMode(true);
    QVERIFY(!chart.view->CursorMode());
}

// A running curve draws every layer into the one picture the chart keeps, replot after replot: none is
// made anew, cleared or blended over it. Cursors on a curve that stands still get a picture of their
// own, which goes with them and leaves nothing of them behind.
void TestChartView::runningCurveKeepsOnePicture() {
    Chart chart;
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    chart.running = true;
    chart.plot->replot();
    // Pictures made by the first replot; the loop below must not add any.
    const int made = chart.plot->PictureAllocations();
    QVERIFY(made > 0);
    for (int batch = 0; batch < 20; ++batch) {
        // Each batch moves the window 0.2 s on, from 9.0 to 12.8 s, and appends two points, as a
        // running curve does.
        const double t = 9.0 + batch * 0.2;
        chart.view->SlideWindow(t, 10);
        chart.view->AppendCurve({t, t + 0.1}, {400.0 + batch, 500.0});
        chart.plot->replot();
        QCOMPARE(chart.plot->PaintBufferCount(), 1);
    }
    QCOMPARE(chart.plot->PictureAllocations(), made);

    chart.running = false;
    // The colour cursor A is drawn in; counted exactly on the grabbed widget to tell whether any
    // cursor pixels are on screen.
    const QColor cursorA(0xc2, 0x41, 0x0c);
    chart.view->PlaceCursor(0, 11.0);
    chart.plot->replot();
    // A standing curve with a cursor uses a second paint buffer for the cursors.
    QCOMPARE(chart.plot->PaintBufferCount(), 2);
    QVERIFY(countColour(chart.plot->grab().toImage(), chart.plot->rect(), cursorA) > 0);
    chart.view->ClearCursors();
    chart.plot->replot();
    QCOMPARE(chart.plot->PaintBufferCount(), 1);
    QCOMPARE(countColour(chart.plot->grab().toImage(), chart.plot->rect(), cursorA), 0);
    // The allocation count is still the one from the first replot after the cursors' buffer came
    // and went.
    QCOMPARE(chart.plot->PictureAllocations(), made);
}

// The slots defined after this line still run: the macro needs only the class, whose declaration
// lists them all.
QTEST_MAIN(TestChartView)
// At the start the level and the maximum are both 0: their captions stand side by side, the
// maximum's right of the level's, instead of one over the other.
void TestChartView::captionsAtTheSameLevelStandApart() {
    Chart chart;
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    // Start level 0 and maximum 0 put both captions at the same height, y0.
    chart.range->setValue(0);
    chart.measuredMax = 0;
    chart.plot->replot();
    const QImage image = chart.view->ChartBitmap(chart.plot->width(), chart.plot->height());
    const int left = chart.plot->axisRect()->rect().left();
    const int y0 = qRound(chart.plot->yAxis->coordToPixel(0));
    // The band of the captions' letters, above the arrow.
    int levelRight = -1;
    int maxLeft = image.width();
    for (int x = left + 12; x < image.width(); ++x) {
        // One pixel column, 9 high from 15 px above the level: the band of the captions' letters.
        const QRect column(x, y0 - 15, 1, 9);
        if (countColour(image, column, kStartColour, false) > 0)
            levelRight = x;
        if (countColour(image, column, kMaxColour, false) > 0)
            maxLeft = std::min(maxLeft, x);
    }
    QVERIFY2(levelRight > left + 12 && maxLeft < image.width(), "both captions are drawn");
    QVERIFY2(maxLeft > levelRight, qPrintable(QStringLiteral("level ends at %1, maximum starts at %2")
                                                  .arg(levelRight)
                                                  .arg(maxLeft)));
}

// A long stored curve is drawn from at most two points per pixel column, the least and the greatest
// sample behind it, so no peak is lost; zoomed in far enough, every sample is drawn.
void TestChartView::storedCurveDrawsItsExtremesPerColumn() {
    Chart chart;
    chart.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.window));
    // At 1 ms a sample, 4,000,000 samples span 4000 s, far more than the plot has pixel columns.
    const int n = 4'000'000;
    QVector<uint16_t> samples(n, 100);
    samples[1'234'567] = 4000; // one narrow peak
    samples[3'000'001] = 7;    // and one dip
    const double dt = 0.001;
    chart.view->ShowStoredCurve(samples, 0.0, dt);
    chart.view->SetTimeRange(0, n * dt);
    QCPGraph* curve = chart.plot->graph(ChartView::Curve);
    // At most two points, a least and a greatest, per pixel column of the axis rect.
    QVERIFY(curve->dataCount() <= 2 * chart.plot->axisRect()->width());
    double top = 0, bottom = 1e9;
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) {
        top = std::max(top, it->value);
        bottom = std::min(bottom, it->value);
    }
    // The single 4000 peak and 7 dip survive the reduction, since each column keeps its extremes.
    QCOMPARE(top, 4000.0);
    QCOMPARE(bottom, 7.0);

    // Zoomed to 100 samples around the peak: each of them is there, at its own time.
    chart.view->SetTimeRange(1234.5, 1234.6);
    // 100 ms at 1 ms a sample is 100 samples; the few more allowed are points just outside the
    // edges that keep the line reaching them.
    QVERIFY(curve->dataCount() >= 100 && curve->dataCount() <= 104);
    const auto peak = std::find_if(curve->data()->constBegin(), curve->data()->constEnd(),
                                   [](const QCPGraphData& p) { return p.value == 4000; });
    QVERIFY(peak != curve->data()->constEnd());
    // The peak is drawn at its own sample's time, 1,234,567 * 0.001 s.
    QCOMPARE(peak->key, 1'234'567 * dt);

    // Live samples take its place.
    chart.view->AppendCurve({5000.0}, {1.0});
    QVERIFY(!chart.view->HasStoredCurve());
    // The appended point replaces the whole stored curve, leaving a single point.
    QCOMPARE(curve->dataCount(), 1);
}

#include "tst_chartview.moc"
