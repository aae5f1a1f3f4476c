// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ZoomScrollBar.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Presses at one point of the bar, moves to another and releases there.
void drag(ZoomScrollBar& bar, QPoint from, QPoint to) {
    QTest::mousePress(&bar, Qt::LeftButton, {}, from);
    // The release is sent at the target point as well, so the last position the bar sees before
    // the button goes up is where the move ended.
    QTest::mouseMove(&bar, to);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
}

// Where the visible part ends inside the range, in range units (the same proportion the chart uses).
double viewEnd(const ZoomScrollBar& bar) {
    // Positions run over the whole range while the visible start runs over range minus page; e.g.
    // range 10000, page 2000, position 5000 gives 5000 * 8000 / 10000 + 2000 = 6000, so the view
    // is 4000 .. 6000.
    const double range = bar.Maximum() - bar.Minimum();
    return (bar.Position() - bar.Minimum()) * (range - bar.PageSize()) / range + bar.PageSize();
}

} // namespace

// Each slot with a _data twin runs once for every row that twin adds, fetching the row's columns
// by name.
class TestZoomScrollBar : public QObject {
    Q_OBJECT
private slots:
    void settersSignalOnlyOnChange();
    void clamping_data();
    void clamping();
    void dragging_data();
    void dragging();
    void wheelAndTrack_data();
    void wheelAndTrack();
    void zeroRange();
};

// Asks each setter for the same value twice and expects one signal per real change, then checks
// that a range change announces the values it clamps.
void TestZoomScrollBar::settersSignalOnlyOnChange() {
    ZoomScrollBar bar(Qt::Horizontal);
    bar.setMaximum(1000);
    // The spies are created after setMaximum, so only changes caused by the calls below are
    // counted.
    QSignalSpy positions(&bar, &ZoomScrollBar::PositionChanged);
    QSignalSpy pages(&bar, &ZoomScrollBar::PageSizeChanged);

    bar.setPosition(300);
    bar.setPosition(300);
    bar.setPageSize(200);
    bar.setPageSize(200);
    // Two calls with 300 and two with 200 give one signal each: the repeated value is no change.
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.at(0).at(0).toInt(), 300);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 200);

    // A narrower range clamps both, and the clamped values are announced like any change.
    bar.setMaximum(150);
    // The range is now 0 .. 150, so position 300 drops to the maximum and page 200 to the whole
    // range.
    QCOMPARE(bar.Position(), 150);
    QCOMPARE(bar.PageSize(), 150);
    QCOMPARE(positions.count(), 2);
    QCOMPARE(positions.at(1).at(0).toInt(), 150);
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.at(1).at(0).toInt(), 150);

    // Widening it again changes neither.
    bar.setMaximum(5000);
    // Both values already lie inside 0 .. 5000, so nothing is emitted.
    QCOMPARE(positions.count(), 2);
    QCOMPARE(pages.count(), 2);
}

void TestZoomScrollBar::clamping_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedMinimum");
    QTest::addColumn<int>("expectedMaximum");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<int>("expectedPosition");
    QTest::newRow("inside") << 0 << 2160 << 540 << 1080 << 0 << 2160 << 540 << 1080;
    // Position is clamped to minimum .. maximum, not to maximum minus page: -5 becomes 2000 here
    // and 20000 becomes 12000 in the next row.
    QTest::newRow("position below") << 2000 << 12000 << 500 << -5 << 2000 << 12000 << 500 << 2000;
    QTest::newRow("position above") << 2000 << 12000 << 500 << 20000 << 2000 << 12000 << 500 << 12000;
    // A page larger than the range is cut to maximum minus minimum: 12000 - 2000 = 10000.
    QTest::newRow("page above range") << 2000 << 12000 << 12000 << 3000 << 2000 << 12000 << 10000 << 3000;
    QTest::newRow("negative page") << 0 << 100 << -3 << 0 << 0 << 100 << 0 << 0;
    // The minimum is set first: a minimum above the old maximum (100) takes the maximum along.
    QTest::newRow("minimum above maximum") << 300 << 200 << 50 << 250 << 200 << 200 << 0 << 200;
}

void TestZoomScrollBar::clamping() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, page);
    QFETCH(int, position);
    ZoomScrollBar bar(Qt::Vertical);
    // The setters run in this fixed order, which the last row depends on: minimum 300 lifts the
    // maximum to 300, maximum 200 then pulls the minimum down to 200, the range is empty, so page
    // 50 becomes 0 and position 250 becomes 200.
    bar.setMinimum(minimum);
    bar.setMaximum(maximum);
    bar.setPageSize(page);
    bar.setPosition(position);
    QTEST(bar.Minimum(), "expectedMinimum");
    QTEST(bar.Maximum(), "expectedMaximum");
    QTEST(bar.PageSize(), "expectedPage");
    QTEST(bar.Position(), "expectedPosition");
}

void TestZoomScrollBar::dragging_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<QString>("grab"); // "middle", "start" or "end" of the thumb
    QTest::addColumn<int>("distance"); // pixels along the bar
    QTest::addColumn<QString>("expect");
    // Every row uses range 0 .. 1000 with page 250 on a bar 216 pixels long; startPosition is in
    // range units, distance in pixels.
    QTest::newRow("middle down") << int(Qt::Vertical) << 0 << "middle" << 40 << "moves";
    QTest::newRow("middle left") << int(Qt::Horizontal) << 700 << "middle" << -30 << "moves";
    // 400 pixels is more than the whole bar, so the thumb is stopped at the end and the position
    // reaches the maximum.
    QTest::newRow("middle past the end") << int(Qt::Vertical) << 500 << "middle" << 400 << "maximum";
    QTest::newRow("middle past the start") << int(Qt::Horizontal) << 500 << "middle" << -400 << "minimum";
    QTest::newRow("end grip out") << int(Qt::Vertical) << 0 << "end" << 40 << "start stays";
    QTest::newRow("end grip in") << int(Qt::Horizontal) << 1000 << "end" << -20 << "start stays";
    QTest::newRow("start grip out") << int(Qt::Vertical) << 500 << "start" << -20 << "end stays";
    QTest::newRow("start grip in") << int(Qt::Horizontal) << 300 << "start" << 25 << "end stays";
}

void TestZoomScrollBar::dragging() {
    QFETCH(int, orientation);
    QFETCH(int, startPosition);
    QFETCH(QString, grab);
    QFETCH(int, distance);
    QFETCH(QString, expect);

    const bool vertical = orientation == Qt::Vertical;
    ZoomScrollBar bar(static_cast<Qt::Orientation>(orientation));
    bar.resize(vertical ? QSize(16, 216) : QSize(216, 16));
    bar.setMaximum(1000);
    bar.setPageSize(250);
    bar.setPosition(startPosition);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    const QRect thumb = bar.thumbRect();
    const int first = vertical ? thumb.top() : thumb.left();
    const int last = vertical ? thumb.bottom() : thumb.right();
    const int across = vertical ? thumb.center().x() : thumb.center().y();
    // A grip is grabbed 2 pixels inside the thumb's edge, so the press lands on the thumb rather
    // than on the track beside it; "middle" takes the pixel halfway between the edges.
    const int at = grab == "start" ? first + 2 : grab == "end" ? last - 2 : (first + last) / 2;
    auto point = [&](int along) { return vertical ? QPoint(across, along) : QPoint(along, across); };
    // The same proportion as viewEnd with minimum 0: position 500 gives 500 * 750 / 1000 = 375, so
    // the view is 375 .. 625.
    const double startView = (startPosition * 750.0) / 1000.0; // where the visible part began
    const double endView = startView + 250;

    drag(bar, point(at), point(at + distance));

    const QRect moved = bar.thumbRect();
    const int movedFirst = vertical ? moved.top() : moved.left();
    const int movedLast = vertical ? moved.bottom() : moved.right();
    if (expect == "moves") {
        QCOMPARE(bar.PageSize(), 250);
        // Moving the whole thumb keeps its length and shifts it by exactly the pointer's distance,
        // pixel for pixel.
        QCOMPARE(movedFirst - first, distance); // the thumb follows the pointer
    } else if (expect == "maximum") {
        QCOMPARE(bar.Position(), bar.Maximum());
        QCOMPARE(bar.PageSize(), 250);
    } else if (expect == "minimum") {
        QCOMPARE(bar.Position(), bar.Minimum());
        QCOMPARE(bar.PageSize(), 250);
    } else if (expect == "start stays") {
        // Dragging the end grip outward, with positive distance, grows the page, and inward
        // shrinks it; either way the page must change.
        QCOMPARE(bar.PageSize() > 250, distance > 0);
        QVERIFY(bar.PageSize() != 250);
        const double begin = viewEnd(bar) - bar.PageSize();
        // The visible start may drift by at most one range unit while the page changes, which
        // absorbs integer rounding of position and page.
        QVERIFY2(qAbs(begin - startView) <= 1.0, qPrintable(QString::number(begin)));
        QVERIFY(qAbs(movedFirst - first) <= 1);
        // The far edge follows the pointer within 2 pixels, while the held edge stays within 1.
        QVERIFY(qAbs(movedLast - (last + distance)) <= 2);
    } else {
        // For the start grip the sign is reversed: dragging it back, with negative distance,
        // widens the view.
        QCOMPARE(bar.PageSize() > 250, distance < 0);
        QVERIFY(bar.PageSize() != 250);
        QVERIFY2(qAbs(viewEnd(bar) - endView) <= 1.0, qPrintable(QString::number(viewEnd(bar))));
        QVERIFY(qAbs(movedLast - last) <= 1);
        QVERIFY(qAbs(movedFirst - (first + distance)) <= 2);
    }
}

void TestZoomScrollBar::wheelAndTrack_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("viewShift");  // how far the visible part's start moves, in pages
    QTest::addColumn<double>("pageFactor"); // new page size / old page size
    // Shifts are in pages of 2000: a plain wheel step moves the view start by 200, one tenth of a
    // page, and wheel up moves it back.
    QTest::newRow("wheel towards the user") << "wheel up" << -0.1 << 1.0;
    QTest::newRow("wheel away") << "wheel down" << 0.1 << 1.0;
    // Zooming keeps the view's middle at 5000: in, the page becomes 1600 and the start 4200; out,
    // the page becomes 2500 and the start 4000 - 250 = 3750.
    QTest::newRow("ctrl+wheel zooms in") << "ctrl up" << 0.1 << 0.8;
    QTest::newRow("ctrl+wheel zooms out") << "ctrl down" << -0.125 << 1.25;
    // A click on the track beside the thumb moves the view by one whole page, 2000, towards the
    // click.
    QTest::newRow("click below the thumb") << "track after" << 1.0 << 1.0;
    QTest::newRow("click above the thumb") << "track before" << -1.0 << 1.0;
}

void TestZoomScrollBar::wheelAndTrack() {
    QFETCH(QString, action);
    QFETCH(double, viewShift);
    QFETCH(double, pageFactor);
    ZoomScrollBar bar(Qt::Vertical);
    bar.resize(16, 216);
    bar.setMaximum(10000);
    bar.setPageSize(2000);
    bar.setPosition(5000); // the visible part is 4000 .. 6000
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QRect thumb = bar.thumbRect();

    if (action.startsWith(QLatin1String("track"))) {
        // 20 pixels past the thumb's edge is on the track, clear of both grips.
        const int y = action.endsWith(QLatin1String("after")) ? thumb.bottom() + 20 : thumb.top() - 20;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(8, y));
    } else {
        // 120 is one notch of a standard mouse wheel in Qt's angle-delta units.
        const int delta = action.endsWith(QLatin1String("up")) ? 120 : -120;
        const auto modifiers =
            action.startsWith(QLatin1String("ctrl")) ? Qt::ControlModifier : Qt::NoModifier;
        // The event goes straight to the bar, so it neither depends on the pointer's real position
        // nor passes through the window system.
        QWheelEvent wheel(QPointF(8, 100), bar.mapToGlobal(QPointF(8, 100)), {}, QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
    }
    const double begin = viewEnd(bar) - bar.PageSize();
    QVERIFY2(qAbs(bar.PageSize() - 2000 * pageFactor) <= 1, qPrintable(QString::number(bar.PageSize())));
    // Page and start are each allowed one unit of rounding, checked against the expected start
    // 4000 + shift * 2000.
    QVERIFY2(qAbs(begin - (4000 + viewShift * 2000)) <= 1, qPrintable(QString::number(begin)));
}

void TestZoomScrollBar::zeroRange() {
    ZoomScrollBar bar(Qt::Vertical);
    bar.resize(16, 200);
    // With maximum 0 the range is empty and the page cannot be anything but 0.
    bar.setMaximum(0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy positions(&bar, &ZoomScrollBar::PositionChanged);
    QSignalSpy pages(&bar, &ZoomScrollBar::PageSizeChanged);

    // The thumb covers the whole track: everything there is, is in view.
    const QRect thumb = bar.thumbRect();
    // The thumb spans rows 1 through 198 of the 200-pixel-high bar.
    QCOMPARE(thumb.top(), 1);
    QCOMPARE(thumb.bottom(), 198);
    // grab paints the bar into an image, which must succeed with an empty range too.
    QVERIFY(!bar.grab().isNull());

    // The first drag takes the middle of the thumb, the second presses 3 pixels from its top edge,
    // and then a Ctrl wheel step tries to zoom.
    drag(bar, QPoint(8, 100), QPoint(8, 160));
    drag(bar, QPoint(8, 3), QPoint(8, 60));
    QWheelEvent wheel(QPointF(8, 100), bar.mapToGlobal(QPointF(8, 100)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    // With nothing to scroll or zoom, none of these gestures may emit a signal or change a value.
    QCOMPARE(positions.count(), 0);
    QCOMPARE(pages.count(), 0);
    QCOMPARE(bar.Position(), 0);
    QCOMPARE(bar.PageSize(), 0);
}

// QTEST_MAIN creates the application object and runs each private slot; the moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestZoomScrollBar)
#include "tst_zoomscrollbar.moc"
