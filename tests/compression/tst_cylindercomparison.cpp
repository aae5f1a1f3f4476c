// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of the cylinders from small curve files: each curve aligned at its first sample above
// the start level, the shares of the best cylinder and the faulty marking around the threshold, empty
// slots for unfinished cylinders, a curve file that cannot be read, and the comparison window's chart,
// legend and bars.
#include "compression/CompareView.h"
#include "compression/CylinderComparison.h"
#include "logs/WriteBinLog.h"
#include "tests/common/TestFolder.h"

#include <QSpinBox>
#include <QtTest>

namespace {

constexpr uint32_t SampleMs = 5; // the instrument's chart samples, 200 a second

// A finished curve file: the samples 5 ms apart, the header with their time and the largest.
QString WriteCurve(const TestProgramFolder& folder, const QString& name, const QVector<uint16_t>& samples) {
    const QString path = folder.filePath(name);
    CreateBinLog(path);
    uint16_t maximum = 0;
    for (uint16_t v : samples) {
        WriteBinWord(v);
        maximum = std::max(maximum, v);
    }
    WriteBinHeader(uint32_t(samples.size()) * SampleMs, maximum);
    CloseBinWrite();
    return path;
}

// One compression stroke after `before` samples at rest: up to 12 and back.
QVector<uint16_t> Stroke(int before) {
    QVector<uint16_t> samples(before, 1);
    samples << 3 << 8 << 12 << 8 << 3 << 1 << 1;
    return samples;
}

std::array<CylinderSource, 6> Sources(const QList<std::pair<int, int>>& finished) {
    std::array<CylinderSource, 6> sources{};
    for (const auto& [number, maximum] : finished)
        sources[std::size_t(number - 1)] = {true, maximum, QString()};
    return sources;
}

} // namespace

class TestCylinderComparison : public QObject {
    Q_OBJECT
private slots:
    // t = 0 lies at the first sample that rises strictly above the start level from at or below it; the
    // samples before it keep their distance at negative times; a curve that begins inside a stroke is
    // aligned at its next one; a curve that never rises keeps its own time.
    void align_data() {
        QTest::addColumn<QVector<uint16_t>>("samples");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("zero"); // index of the sample at t = 0
        QTest::addColumn<bool>("rose");
        QTest::newRow("rises later") << QVector<uint16_t>{0, 1, 2, 9, 12, 4} << 5 << 3 << true;
        QTest::newRow("at the level is not above") << QVector<uint16_t>{0, 5, 5, 6, 12} << 5 << 3 << true;
        QTest::newRow("begins inside a stroke") << QVector<uint16_t>{7, 12, 3, 8, 12} << 5 << 3 << true;
        QTest::newRow("above throughout") << QVector<uint16_t>{7, 12, 9} << 5 << 0 << false;
        QTest::newRow("never above") << QVector<uint16_t>{1, 4, 5, 2} << 5 << 0 << false;
    }
    void align() {
        QFETCH(QVector<uint16_t>, samples);
        QFETCH(int, level);
        QFETCH(int, zero);
        QFETCH(bool, rose);
        const AlignedCurve curve = CylinderComparison::Align(samples, 0.005, level);
        QCOMPARE(curve.rose, rose);
        QCOMPARE(curve.keys.size(), samples.size());
        QCOMPARE(curve.keys[zero], 0.0);
        QCOMPARE(curve.keys.first(), -zero * 0.005);
        QCOMPARE(curve.keys.last(), (samples.size() - 1 - zero) * 0.005);
        for (qsizetype k = 0; k < samples.size(); ++k)
            QCOMPARE(curve.values[k], double(samples[k]));
    }

    // Two cylinders whose strokes begin 0.3 s apart in their files overlay once aligned: the rise above
    // the start level at 0 and the peak at the same time in both.
    void strokesAtDifferentTimesOverlay() {
        TestProgramFolder folder;
        std::array<CylinderSource, 6> sources{};
        sources[0] = {true, 12, WriteCurve(folder, QStringLiteral("early.cprs"), Stroke(20))};
        sources[1] = {true, 12, WriteCurve(folder, QStringLiteral("late.cprs"), Stroke(80))};
        const CylinderComparison comparison = CylinderComparison::Build(sources, 5, 80);
        const std::optional<AlignedCurve>& early = comparison.Cylinder(1).curve;
        const std::optional<AlignedCurve>& late = comparison.Cylinder(2).curve;
        QVERIFY(early && late);
        QVERIFY(early->rose && late->rose);
        const auto peakTime = [](const AlignedCurve& c) {
            return c.keys[std::max_element(c.values.cbegin(), c.values.cend()) - c.values.cbegin()];
        };
        QCOMPARE(peakTime(*early), 0.005);
        QCOMPARE(peakTime(*late), 0.005);
        // Where each curve left its rest: 21 and 81 samples before the rise.
        QCOMPARE(early->keys.first(), -21 * 0.005);
        QCOMPARE(late->keys.first(), -81 * 0.005);
        QCOMPARE(comparison.StartLevel(), 5);
    }

    // The share of the best cylinder, rounded down, and the faulty mark: at the threshold a cylinder is
    // sound, below it faulty, the best always 100 %.
    void judging_data() {
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("share");
        QTest::addColumn<bool>("faulty");
        QTest::newRow("at the threshold") << 10 << 8 << 80 << 80 << false;
        QTest::newRow("below") << 10 << 7 << 80 << 70 << true;
        QTest::newRow("above") << 10 << 9 << 80 << 90 << false;
        QTest::newRow("a hair below") << 1000 << 799 << 80 << 79 << true;
        QTest::newRow("a hair above") << 1000 << 801 << 80 << 80 << false;
        QTest::newRow("equal to the best") << 12 << 12 << 100 << 100 << false;
        QTest::newRow("anything short of the best at 100") << 1000 << 999 << 100 << 99 << true;
        QTest::newRow("a low threshold") << 10 << 3 << 25 << 30 << false;
        QTest::newRow("no pressure at all") << 10 << 0 << 80 << 0 << true;
    }
    void judging() {
        QFETCH(int, best);
        QFETCH(int, maximum);
        QFETCH(int, threshold);
        QFETCH(int, share);
        QFETCH(bool, faulty);
        CylinderComparison comparison =
            CylinderComparison::Build(Sources({{2, best}, {5, maximum}}), 0, threshold);
        QCOMPARE(comparison.Best(), best);
        QCOMPARE(comparison.Cylinder(2).share, std::optional<int>(100));
        QVERIFY(!comparison.Cylinder(2).faulty);
        QCOMPARE(comparison.Cylinder(5).share, std::optional<int>(share));
        QCOMPARE(comparison.Cylinder(5).faulty, faulty);
        // Judged again against another threshold, from the same maxima.
        comparison.SetThreshold(1);
        QCOMPARE(comparison.Cylinder(5).faulty, maximum * 100 < best);
        comparison.SetThreshold(threshold);
        QCOMPARE(comparison.Cylinder(5).faulty, faulty);
    }

    // Cylinders 1 and 3 only: the others keep empty slots (no share, no mark, no curve, no bar), and the
    // best of the two is the measure; the window shows the two curves in their colours and the empty slots
    // as such.
    void cylindersOneAndThreeOnly() {
        TestProgramFolder folder;
        std::array<CylinderSource, 6> sources{};
        sources[0] = {true, 12, WriteCurve(folder, QStringLiteral("c1.cprs"), Stroke(10))};
        sources[2] = {true, 9, WriteCurve(folder, QStringLiteral("c3.cprs"), Stroke(30))};
        // A tile stopped by hand leaves its file but is not finished.
        sources[3] = {false, 0, WriteCurve(folder, QStringLiteral("c4.cprs"), Stroke(5))};
        const CylinderComparison comparison = CylinderComparison::Build(sources, 5, 80);
        QCOMPARE(comparison.FinishedCount(), 2);
        QCOMPARE(comparison.Best(), 12);
        QCOMPARE(comparison.Cylinder(1).share, std::optional<int>(100));
        QCOMPARE(comparison.Cylinder(3).share, std::optional<int>(75));
        QVERIFY(comparison.Cylinder(3).faulty);
        for (int n : {2, 4, 5, 6}) {
            const ComparedCylinder& c = comparison.Cylinder(n);
            QVERIFY(!c.finished && !c.share && !c.faulty && !c.curve);
        }

        CylinderCompareView view;
        view.Show(comparison);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ComparisonChart& chart = view.Chart();
        QCOMPARE(chart.CurveCount(), 2);
        QCOMPARE(chart.CurveName(0), QStringLiteral("Цилиндр 1"));
        QCOMPARE(chart.CurveName(1), QStringLiteral("Цилиндр 3"));
        QCOMPARE(chart.PointCount(1), 37);
        CompareBars& bars = view.Bars();
        QCOMPARE(bars.SlotText(1), QStringLiteral("12 бар · 100 %"));
        QCOMPARE(bars.SlotText(3), QStringLiteral("9 бар · 75 % — ниже порога"));
        QCOMPARE(bars.BarColour(1), clCilSound);
        QCOMPARE(bars.BarColour(3), clCilFaulty);
        for (int n : {2, 4, 5, 6}) {
            QCOMPARE(bars.SlotText(n), QStringLiteral("нет измерения"));
            QVERIFY(!bars.BarColour(n).isValid());
            QVERIFY(bars.BarRect(n).isEmpty());
        }
        // The bars as painted: the sound one green along 100 % of its track, the faulty one red along
        // 75 %, nothing filled in the empty slots.
        const QImage painted = bars.grab().toImage();
        const auto colourAt = [&](int n, double share) {
            const QRect track = bars.TrackRect(n);
            return QColor(painted.pixel(track.left() + int(track.width() * share), track.center().y()));
        };
        QCOMPARE(colourAt(1, 0.9), clCilSound);
        QCOMPARE(colourAt(3, 0.5), clCilFaulty);
        QVERIFY(colourAt(3, 0.85) != clCilFaulty);
        QVERIFY(colourAt(2, 0.5) != clCilSound && colourAt(2, 0.5) != clCilFaulty);

        // The threshold lowered in the window: the same maxima judged again, no longer faulty.
        view.Threshold().setValue(70);
        QCOMPARE(bars.SlotText(3), QStringLiteral("9 бар · 75 %"));
        QCOMPARE(bars.BarColour(3), clCilSound);
    }

    // A finished cylinder whose file cannot be read has no curve but says why; its maximum still counts.
    void unreadableCurve() {
        TestProgramFolder folder;
        QFile damaged(folder.filePath(QStringLiteral("short.cprs")));
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("\x01\x02", 2) == 2);
        damaged.close();
        std::array<CylinderSource, 6> sources{};
        sources[0] = {true, 10, damaged.fileName()};
        sources[1] = {true, 7, folder.filePath(QStringLiteral("missing.cprs"))};
        sources[2] = {true, 9, WriteCurve(folder, QStringLiteral("c3.cprs"), Stroke(3))};
        const CylinderComparison comparison = CylinderComparison::Build(sources, 5, 80);
        for (int n : {1, 2}) {
            QVERIFY(!comparison.Cylinder(n).curve);
            QVERIFY(!comparison.Cylinder(n).error.isEmpty());
        }
        QVERIFY(comparison.Cylinder(3).curve);
        QCOMPARE(comparison.Best(), 10);
        QCOMPARE(comparison.Cylinder(2).share, std::optional<int>(70));
        QVERIFY(comparison.Cylinder(2).faulty);

        CylinderCompareView view;
        view.Show(comparison);
        QCOMPARE(view.Chart().CurveCount(), 1);
        QVERIFY2(view.Note().contains(QStringLiteral("Цилиндр 1: ")) &&
                     view.Note().contains(QStringLiteral("Цилиндр 2: ")),
                 qPrintable(view.Note()));
    }

    // A click on a legend entry hides its curve, and no other; a second click shows it again.
    // Shown anew with the same cylinders, a hidden curve stays hidden.
    void legendHidesAndShows() {
        TestProgramFolder folder;
        std::array<CylinderSource, 6> sources{};
        for (int i : {0, 1, 4})
            sources[std::size_t(i)] = {true, 12,
                                       WriteCurve(folder, QStringLiteral("c%1.cprs").arg(i), Stroke(5 * i))};
        CylinderCompareView view;
        view.Show(CylinderComparison::Build(sources, 5, 80));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ComparisonChart& chart = view.Chart();
        chart.Draw();
        const QRect entry = chart.LegendEntryRect(1);
        QVERIFY(!entry.isEmpty());
        QTest::mouseClick(chart.Widget(), Qt::LeftButton, {}, entry.center());
        QCOMPARE((QList<bool>{chart.CurveVisible(0), chart.CurveVisible(1), chart.CurveVisible(2)}),
                 (QList<bool>{true, false, true}));
        view.Show(CylinderComparison::Build(sources, 5, 80));
        QVERIFY(!chart.CurveVisible(1));
        chart.Draw();
        QTest::mouseClick(chart.Widget(), Qt::LeftButton, {}, chart.LegendEntryRect(1).center());
        QVERIFY(chart.CurveVisible(1));
    }
};

QTEST_MAIN(TestCylinderComparison)
#include "tst_cylindercomparison.moc"
