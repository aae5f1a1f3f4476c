// SPDX-License-Identifier: GPL-3.0-or-later
// The live view's cost: adding one full batch of 600 samples to the chart and repainting the main
// window at its minimum size 1024 x 602, in the steady state where the curve scrolls and is trimmed;
// and the share of one core the whole program takes while a curve runs on the simulated instrument,
// with its timers, transfers (1 ms each, like a full-speed device) and repaints.
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "core/ProgramFolder.h"
#include "app/ProgramWindows.h"
#include "simulator/SimulatedBus.h"
#include "app/Unit2.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <qcustomplot.h>
#include <sys/resource.h>
#include <vector>

namespace {

std::vector<uint8_t> MakeBatch(uint32_t firstMs, int samples) {
    std::vector<uint8_t> batch(std::size_t(samples) * 8);
    for (int i = 0; i < samples; ++i) {
        const uint32_t value = uint32_t(500 + (i * 37) % 400);
        const uint32_t time = firstMs + uint32_t(i) * 5 / 15; // 600 samples in 200 ms
        for (int b = 0; b < 4; ++b) {
            batch[std::size_t(i) * 8 + b] = uint8_t(value >> (8 * b));
            batch[std::size_t(i) * 8 + 4 + b] = uint8_t(time >> (8 * b));
        }
    }
    return batch;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_GraficAdd600WithReplot(benchmark::State& state) {
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    ManualClock clock;
    SimulatedBus bus(&clock);
    bus.PlugInstrument();
    ProgramWindows windows(bus);
    TForm3& form = windows.Form3();
    form.resize(1024, 602);
    form.show();
    QCoreApplication::processEvents();
    form.Timer2->stop();
    form.findChild<QToolButton*>("sbPres")->click();
    QCustomPlot* ch = form.Chart();

    // Fill a whole sweep first, so that every measured batch scrolls and trims the curve.
    uint32_t t = 0;
    for (; t < 15000; t += 200) {
        const auto batch = MakeBatch(t, 600);
        form.Live().Poll().GraficAdd(batch.data(), uint32_t(batch.size()));
    }
    std::vector<std::vector<uint8_t>> batches;
    for (int i = 0; i < 64; ++i)
        batches.push_back(MakeBatch(t + uint32_t(i) * 200, 600));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& batch = batches[next];
        form.Live().Poll().GraficAdd(batch.data(), uint32_t(batch.size()));
        ch->replot(QCustomPlot::rpImmediateRefresh);
        if (++next == batches.size()) {
            // Move the whole set on in time, outside the measurement.
            state.PauseTiming();
            t += 64 * 200;
            for (int i = 0; i < 64; ++i)
                batches[std::size_t(i)] = MakeBatch(t + uint32_t(i) * 200, 600);
            next = 0;
            state.ResumeTiming();
        }
    }
    state.counters["points"] = ch->graph(0)->dataCount();
    SetProgramFolder(QString());
}
BENCHMARK(BM_GraficAdd600WithReplot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LiveProgramCpuShare(benchmark::State& state) {
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    RealTimeClock clock;
    SimulatedBus bus(&clock);
    bus.SetTransferDelayMs(1);
    bus.WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
    bus.PlugInstrument();
    ProgramWindows windows(bus);
    windows.LoadSettings();
    TForm3& form = windows.Form3();
    form.resize(1024, 602);
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QToolButton*>("sbPres")->click();
    form.findChild<QToolButton*>("sbPusk")->click(); // the first poll above the start level starts the curve

    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = CpuSeconds() - cpu0;
        const double seconds = wall.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
        state.counters["curve_running"] = form.Live().State.i_pusk_lock ? 1 : 0;
        state.counters["points"] = form.Chart()->graph(0)->dataCount();
    }
    SetProgramFolder(QString());
}
BENCHMARK(BM_LiveProgramCpuShare)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
