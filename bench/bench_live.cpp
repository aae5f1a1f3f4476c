// SPDX-License-Identifier: GPL-3.0-or-later
// The live view's cost as a user meets it, on the real main window at its minimum size 1024 x 602 with
// the curve drawn on the axis (rail pressure on the instrument's 1600 bar sensor):
//  - one full batch (599 samples) onto the chart with its repaint, in the steady state where the
//    curve scrolls and is trimmed;
//  - one repaint of the whole sweep window (median and 95th percentile);
//  - the share of one core the whole program takes while a curve runs on the simulated instrument,
//    with its timers, its device thread, 1 ms transfers and repaints;
//  - the longest time the window's thread is busy without coming back to its event loop while the
//    curve runs, at 1, 10 and 50 ms per transfer.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/ProgramFolder.h"
#include "device/DeviceLink.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "live/Playback.h"
#include "logs/WriteBinLog.h"
#include "simulator/SimClock.h"
#include "simulator/SimulatedBus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <qcustomplot.h>
#include <sys/resource.h>
#include <vector>

namespace {

// The largest batch the instrument sends: 599 samples of 8 bytes (4800 bytes would be no batch).
constexpr int FullBatch = 599;

// Rail pressure around 800 bar with a ripple, the given samples in 200 ms.
std::vector<uint8_t> MakeBatch(uint32_t firstMs, int samples) {
    std::vector<uint8_t> batch(std::size_t(samples) * 8);
    for (int i = 0; i < samples; ++i) {
        const uint32_t value = uint32_t(800 + (i * 37) % 160 - 80);
        const uint32_t time = firstMs + uint32_t(i) * 200 / uint32_t(samples);
        for (int b = 0; b < 4; ++b) {
            batch[std::size_t(i) * 8 + b] = uint8_t(value >> (8 * b));
            batch[std::size_t(i) * 8 + 4 + b] = uint8_t(time >> (8 * b));
        }
    }
    return batch;
}

double SysSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program's windows on the simulated instrument, shown at the minimum size, connected, in pressure
// mode, with the 1600 bar sensor chosen.
struct Rig {
    QTemporaryDir folder;
    std::unique_ptr<SimClock> clock;
    std::unique_ptr<SimulatedBus> bus;
    std::unique_ptr<ProgramWindows> windows;

    explicit Rig(int transferMs, bool realTime) {
        SetProgramFolder(folder.path());
        clock = realTime ? std::unique_ptr<SimClock>(new RealTimeClock) : std::unique_ptr<SimClock>(new ManualClock);
        bus = std::make_unique<SimulatedBus>(clock.get());
        bus->SetTransferDelayMs(transferMs);
        bus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        bus->PlugInstrument();
        windows = std::make_unique<ProgramWindows>(*bus);
        windows->LoadSettings();
        Form().resize(1024, 602);
        Form().show();
        Form().Link().WaitIdle(30000);
        Form().findChild<QToolButton*>("sbPres")->click();
        Form().Link().WaitIdle(30000);
        // The user chooses the 1600 bar sensor in the list.
        auto* list = Form().findChild<QComboBox*>("SenseList");
        const int sensor = list->findText(QStringLiteral("1600"), Qt::MatchStartsWith);
        list->setCurrentIndex(sensor);
        emit list->activated(sensor);
        Form().Link().WaitIdle(30000);
    }
    ~Rig() {
        windows.reset();
        SetProgramFolder(QString());
    }
    TForm3& Form() { return windows->Form3(); }
    QCustomPlot* Chart() { return Form().Chart(); }
};

// Fills a whole sweep and more, so that every further batch scrolls and trims the curve.
uint32_t FillSweep(Rig& rig) {
    uint32_t t = 0;
    for (; t < 15000; t += 200) {
        const auto batch = MakeBatch(t, FullBatch);
        rig.Form().Live().Poll().GraficAdd(batch.data(), uint32_t(batch.size()));
    }
    return t;
}

void BM_GraficAddFullBatchWithReplot(benchmark::State& state) {
    Rig rig(0, false);
    rig.Form().Timer2->stop();
    // The poll is driven by hand: the curve runs as if the start level had been passed.
    rig.Form().Live().State.i_pusk_lock = true;
    QCustomPlot* ch = rig.Chart();
    uint32_t t = FillSweep(rig);
    std::vector<std::vector<uint8_t>> batches;
    for (int i = 0; i < 64; ++i)
        batches.push_back(MakeBatch(t + uint32_t(i) * 200, FullBatch));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& batch = batches[next];
        rig.Form().Live().Poll().GraficAdd(batch.data(), uint32_t(batch.size()));
        ch->replot(QCustomPlot::rpImmediateRefresh);
        if (++next == batches.size()) {
            // Move the whole set on in time, outside the measurement.
            state.PauseTiming();
            t += 64 * 200;
            for (int i = 0; i < 64; ++i)
                batches[std::size_t(i)] = MakeBatch(t + uint32_t(i) * 200, FullBatch);
            next = 0;
            state.ResumeTiming();
        }
    }
    state.counters["points"] = ch->graph(0)->dataCount();
    state.counters["y_axis_top"] = ch->yAxis->range().upper;
}
BENCHMARK(BM_GraficAddFullBatchWithReplot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplotSweepWindow(benchmark::State& state) {
    Rig rig(0, false);
    rig.Form().Timer2->stop();
    rig.Form().Live().State.i_pusk_lock = true;
    FillSweep(rig);
    QCustomPlot* ch = rig.Chart();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ch->replot(QCustomPlot::rpImmediateRefresh);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["points"] = ch->graph(0)->dataCount();
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}
BENCHMARK(BM_ReplotSweepWindow)->Unit(benchmark::kMillisecond)->Iterations(400);

// Runs the program with the curve going for the given seconds, the window's thread watched: how long
// it kept an event waiting at the most, and how much of a core the process took.
void RunCurve(benchmark::State& state, int transferMs, int seconds, bool watchStalls) {
    Rig rig(transferMs, true);
    rig.Form().findChild<QToolButton*>("sbPusk")->click(); // the first poll above the start level starts it
    for (auto _ : state) {
        // Settle into the running curve first.
        {
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // A 1 ms heartbeat on the window's thread: a gap between its beats is time in which a click or
        // a key would have waited.
        QElapsedTimer sinceBeat;
        qint64 longestNs = 0;
        std::vector<double> stalls;
        QTimer heart;
        heart.setTimerType(Qt::PreciseTimer);
        heart.setInterval(1);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            if (sinceBeat.isValid()) {
                const qint64 ns = std::max<qint64>(0, sinceBeat.nsecsElapsed() - 1000000);
                longestNs = std::max(longestNs, ns);
                stalls.push_back(ns / 1e6);
            }
            sinceBeat.start();
        });
        if (watchStalls)
            heart.start();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds();
        const double sys0 = SysSeconds();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = CpuSeconds() - cpu0;
        const double elapsed = wall.nsecsElapsed() / 1e9;
        heart.stop();
        std::sort(stalls.begin(), stalls.end());
        state.SetIterationTime(elapsed);
        if (watchStalls) {
            state.counters["longest_stall_ms"] = longestNs / 1e6;
            state.counters["p99_stall_ms"] =
                stalls.empty() ? 0 : stalls[std::min(stalls.size() - 1, stalls.size() * 99 / 100)];
        } else {
            // The heartbeat would cost a share of its own.
            state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / elapsed;
            state.counters["of_it_in_the_kernel"] = 100.0 * (SysSeconds() - sys0) / elapsed;
        }
        state.counters["curve_running"] = rig.Form().Live().State.i_pusk_lock ? 1 : 0;
        state.counters["points"] = rig.Chart()->graph(0)->dataCount();
        state.counters["y_axis_top"] = rig.Chart()->yAxis->range().upper;
    }
}

void BM_LiveProgramCpuShare(benchmark::State& state) {
    RunCurve(state, 1, int(state.range(0)), false);
}
BENCHMARK(BM_LiveProgramCpuShare)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_WindowStallWhileTheCurveRuns(benchmark::State& state) {
    RunCurve(state, int(state.range(0)), 8, true);
}
BENCHMARK(BM_WindowStallWhileTheCurveRuns)
    ->ArgName("transfer_ms")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// A stored pressure log of 8 MiB (4 million samples, 5 ms apart: 5.8 hours) played one 10 s window
// at a time: each step forward reads its slice from the file and draws it on the real window.
void BM_PlaybackSliceOf8MiBLog(benchmark::State& state) {
    Rig rig(0, false);
    rig.Form().Timer2->stop();
    const QString folder = rig.folder.filePath(QStringLiteral("log"));
    QDir().mkpath(folder);
    const int n = 4 * 1024 * 1024;
    CreateBinLog(QDir(folder).filePath(QStringLiteral("Pressure.pres")));
    for (int k = 0; k < n; ++k)
        WriteBinWord(uint16_t(800 + (k * 37) % 160 - 80));
    WriteBinHeader(uint32_t(n) * 5, 880);
    CloseBinWrite();
    PressurePlayback& play = rig.Form().Live().Playback();
    play.LogPressureToChart(folder);
    QCustomPlot* ch = rig.Chart();
    for (auto _ : state) {
        play.i_pressure_pos += 100;
        play.LogPressureScroll(play.i_pressure_pos, play.i_pressure_max);
        ch->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["points_drawn"] = ch->graph(0)->dataCount();
    state.counters["y_axis_top"] = ch->yAxis->range().upper;
}
BENCHMARK(BM_PlaybackSliceOf8MiBLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reading a played-back slice with the cursors: one step of dragging a cursor across the real window
// (the mouse moves, the cursor layer is drawn again and the chart repainted) against one replot of the
// same slice. Goal: a drag step costs no more than the replot.
void BM_CursorDragOnPlaybackSlice(benchmark::State& state) {
    Rig rig(0, false);
    rig.Form().Timer2->stop();
    const QString folder = rig.folder.filePath(QStringLiteral("log"));
    QDir().mkpath(folder);
    const int n = 1024 * 1024;
    CreateBinLog(QDir(folder).filePath(QStringLiteral("Pressure.pres")));
    for (int k = 0; k < n; ++k)
        WriteBinWord(uint16_t(800 + (k * 37) % 160 - 80));
    WriteBinHeader(uint32_t(n) * 5, 880);
    CloseBinWrite();
    rig.Form().Live().Playback().LogPressureToChart(folder);
    QCustomPlot* ch = rig.Chart();
    ch->replot(QCustomPlot::rpImmediateRefresh);
    std::vector<double> replot;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer timer;
        timer.start();
        ch->replot(QCustomPlot::rpImmediateRefresh);
        replot.push_back(timer.nsecsElapsed() / 1e6);
    }
    ChartView& view = rig.Form().Live().Chart();
    view.SetCursorMode(true);
    const QRect area = ch->axisRect()->rect();
    const int y = area.center().y();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(area.left() + 10, y), ch->mapToGlobal(QPointF(area.left() + 10, y)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ch, &press);
    std::vector<double> drag;
    int step = 0;
    for (auto _ : state) {
        const QPointF at(area.left() + 10 + (step++ % (area.width() - 20)), y);
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, ch->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ch, &move);
        ch->repaint();
        drag.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(replot.begin(), replot.end());
    std::sort(drag.begin(), drag.end());
    state.counters["cursor_shown"] = view.CursorsShown() ? 1 : 0;
    state.counters["drag_median_ms"] = drag[drag.size() / 2];
    state.counters["replot_median_ms"] = replot[replot.size() / 2];
    state.counters["drag_vs_replot"] = drag[drag.size() / 2] / replot[replot.size() / 2];
}
BENCHMARK(BM_CursorDragOnPlaybackSlice)->Unit(benchmark::kMillisecond)->Iterations(300);

// A legacy .bin of 4 million samples opened and drawn whole on the real window; the memory the curve
// takes (its samples and the points drawn).
void BM_OpenLegacyBinWhole(benchmark::State& state) {
    Rig rig(0, false);
    rig.Form().Timer2->stop();
    const QString file = rig.folder.filePath(QStringLiteral("long.bin"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const int n = 4'000'000;
        QByteArray bytes(4 + 2 * n, Qt::Uninitialized);
        qToLittleEndian<uint32_t>(uint32_t(n) * 5, bytes.data());
        for (int k = 0; k < n; ++k)
            qToLittleEndian<uint16_t>(uint16_t(800 + (k * 37) % 160 - 80), bytes.data() + 4 + 2 * k);
        out.write(bytes);
    }
    QCustomPlot* ch = rig.Chart();
    for (auto _ : state) {
        rig.Form().Live().Playback().open_binAccept(file);
        ch->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["curve_MB"] = rig.Form().Live().Chart().CurveBytes() / 1e6;
    state.counters["points_drawn"] = ch->graph(0)->dataCount();
}
BENCHMARK(BM_OpenLegacyBinWhole)->Unit(benchmark::kMillisecond)->Iterations(10);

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
