// SPDX-License-Identifier: GPL-3.0-or-later
// The cylinder comparison as the user meets it: six cylinders of 30 s each (6,000 samples, 5 ms apart as
// the instrument sends them), their curve files read, aligned and judged, until the comparison window's
// chart has been drawn (goal: at most 30 ms). The window is open already, as when it follows a test.
#include "compression/CompareView.h"
#include "compression/CylinderComparison.h"
#include "logs/WriteBinLog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

namespace {

constexpr int SampleMs = 5;
constexpr int Seconds = 30;
constexpr int StrokeMs = 480; // about 250 rpm while cranking

// A cranking cylinder: rest, then a compression stroke every 480 ms whose peak builds up towards its
// plateau, with a little noise; each cylinder starts cranking at another moment.
QString WriteCylinder(const QTemporaryDir& dir, int cylinder) {
    const QString path = dir.filePath(QStringLiteral("Compres_cil_%1.cprs").arg(cylinder));
    CreateBinLog(path);
    const int samples = Seconds * 1000 / SampleMs;
    const int restMs = 300 + 170 * cylinder;
    const double plateau = 12.0 - 0.8 * cylinder;
    uint16_t maximum = 0;
    for (int k = 0; k < samples; ++k) {
        const int t = k * SampleMs;
        double value = 0;
        if (t >= restMs) {
            const int stroke = (t - restMs) / StrokeMs;
            const double phase = double((t - restMs) % StrokeMs) / StrokeMs;
            const double peak = plateau * (1 - std::pow(0.55, stroke + 1));
            if (phase < 0.25)
                value = peak * std::sin(phase / 0.25 * std::numbers::pi);
        }
        const auto sample = uint16_t(std::max(0.0, std::round(value * 10 + (k * 7919 % 5))));
        WriteBinWord(sample);
        maximum = std::max(maximum, sample);
    }
    WriteBinHeader(uint32_t(samples * SampleMs), maximum);
    CloseBinWrite();
    return path;
}

// Notes the paints of the chart.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void BM_CompareSixCylinders(benchmark::State& state) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::array<CylinderSource, CylinderComparison::Count> sources{};
    for (int i = 0; i < CylinderComparison::Count; ++i) {
        sources[std::size_t(i)].finished = true;
        sources[std::size_t(i)].curveFile = WriteCylinder(dir, i);
        sources[std::size_t(i)].maximum = int(120 - 8 * i);
    }
    CylinderCompareView view;
    view.show();
    QApplication::processEvents();
    PaintWatch watch;
    view.Chart().Widget()->installEventFilter(&watch);

    for (auto _ : state) {
        watch.painted = false;
        const CylinderComparison comparison = CylinderComparison::Build(sources, 20, 80);
        view.Show(comparison);
        view.Chart().Draw();
        QElapsedTimer limit;
        limit.start();
        while (!watch.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            if (limit.elapsed() > 5000) {
                state.SkipWithError("the chart was not painted within 5 s");
                return;
            }
        }
    }
    if (view.Chart().CurveCount() != CylinderComparison::Count ||
        view.Chart().PointCount(0) != Seconds * 1000 / SampleMs)
        state.SkipWithError("the chart does not show six whole curves");
}
BENCHMARK(BM_CompareSixCylinders)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
