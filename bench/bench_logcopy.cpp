// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the instrument's own log to the PC as the user does it: the pressure log's progress window
// on the offscreen platform, the copy on the device thread, the simulated instrument on its bus.
//  - an 8 MiB log end to end at no bus delay, from opening the window until it has closed itself and
//    the copy is listed (goal: at most 1.5 s);
//  - the longest the window's thread goes without handling its events while a copy runs at 1 ms per
//    transfer (goal: never more than 30 ms), over 3 s of that copy.
#include "device/DeviceLink.h"
#include "logs/FProgressLogPesure.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "simulator/SimulatedBus.h"
#include "core/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

constexpr int Samples = 4 * 1024 * 1024; // 16-bit samples: 8 MiB

struct Bench {
    QTemporaryDir folder;
    RealTimeClock clock;
    SimulatedBus bus{&clock};
    std::unique_ptr<DeviceLink> link;
    TFSesion names;
    std::unique_ptr<TFLogHistory> history;
    std::unique_ptr<TFPressureLog> window;

    Bench() {
        SetProgramFolder(folder.path());
        bus.PlugInstrument();
        link = std::make_unique<DeviceLink>(bus);
        link->Start();
        link->WaitIdle(5000);
        QVector<uint16_t> log(Samples);
        for (int i = 0; i < Samples; ++i)
            log[i] = uint16_t(i * 7);
        bus.WithInstrument([&](SimInstrument& sim) { sim.SetPressureLog(log); });
        history = std::make_unique<TFLogHistory>();
        window = std::make_unique<TFPressureLog>(*link, *history, names);
        window->Ask = [](const QString&, const QString&) { return false; };
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

bool WaitClosed(TFPressureLog& window, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (window.isVisible() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !window.isVisible();
}

void BM_CopyLog8MiB(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.bus.SetTransferDelayMs(0);
    for (auto _ : state) {
        bench.window->open();
        if (!WaitClosed(*bench.window, 60000) || !bench.window->flag_read_ok) {
            state.SkipWithError("the copy did not complete");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Samples * 2);
}
BENCHMARK(BM_CopyLog8MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GuiStallDuringCopy(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.bus.SetTransferDelayMs(1);
    for (auto _ : state) {
        qint64 worst = 0;
        QElapsedTimer since;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, since.restart());
        });
        bench.window->open();
        since.start();
        tick.start();
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        const uint32_t progress = bench.window->LogRead ? bench.window->LogRead->ReadProgress() : 0;
        bench.window->close();
        bench.link->WaitIdle(10000);
        state.counters["worst_gap_ms"] = double(worst);
        state.counters["progress_permille"] = double(progress);
    }
    bench.bus.SetTransferDelayMs(0);
}
BENCHMARK(BM_GuiStallDuringCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
