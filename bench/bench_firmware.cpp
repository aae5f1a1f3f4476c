// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update as the user starts it: the update window on the offscreen platform, the Update
// button pressed with the instrument in its boot loader, the program's own image going out on the device
// thread to the simulated instrument at 1 ms per transfer. Measured from the press until the window
// shows that the upload is over and the instrument is awaited.
// Goal: at most 1.05 × transfers × 1 ms, so the program adds under 5 % to the bus. The bare bus's own
// time for the same transfers, from one thread in a loop, is measured beside it.
#include "device/DeviceLink.h"
#include "device/HidAccess.h"
#include "service/FirmwareImage.h"
#include "service/Unit5.h"
#include "simulator/SimulatedBus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

constexpr int DelayMs = 1;

QByteArray ProgramImage() {
    QFile upd(QStringLiteral(":/rcdata/UPD"));
    return upd.open(QIODevice::ReadOnly) ? upd.readAll() : QByteArray();
}

// The same number of transfers straight on the bus, from a thread of their own, with the same delay.
double BareBusMs(SimulatedBus& bus, int transfers) {
    double ms = 0;
    QThread* thread = QThread::create([&] {
        const HidAccess::Handle handle = bus.Open(SimulatedBus::InstrumentPath);
        uint8_t report[65] = {};
        report[1] = 0x55;
        report[2] = 1; // the device id query: the instrument answers it and keeps its state
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < transfers; ++i)
            bus.SetFeature(handle, report, sizeof report);
        ms = clock.nsecsElapsed() / 1e6;
        bus.Close(handle);
    });
    thread->start();
    thread->wait();
    delete thread;
    return ms;
}

void BM_FirmwareUpload(benchmark::State& state) {
    RealTimeClock clock;
    SimulatedBus bus(&clock);
    bus.SetRecording(false);
    bus.PlugInstrument(true);
    DeviceLink link(bus);
    link.Start();
    link.WaitIdle(5000);
    TForm5 window(link);
    window.ShowError = [&state](const QString&, const QString& text) { state.SkipWithError(text.toUtf8().constData()); };
    window.SetUpdateEnabled(true);
    window.show();
    const std::optional<FirmwareImage> image = FirmwareImage::FromResource(ProgramImage());
    if (!image) {
        state.SkipWithError("the program carries no firmware image");
        return;
    }
    const int transfers = 1 + image->BlockCount() * 8; // the length, then 8 reports a block
    bus.SetTransferDelayMs(DelayMs);
    const double bare = BareBusMs(bus, transfers);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    double total = 0;
    for (auto _ : state) {
        if (!link.LoaderConnected()) {
            state.SkipWithError("no boot loader");
            return;
        }
        // The window's thread waits in its event loop, as it does for the user.
        QEventLoop loop;
        QObject::connect(&window.Upload(), &FirmwareUpload::StageChanged, &loop, [&](FirmwareUpload::Stage stage) {
            if (stage != FirmwareUpload::Stage::Uploading)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QElapsedTimer run;
        run.start();
        button->click();
        loop.exec();
        const double ms = run.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        total += ms;
        if (window.Upload().BlocksSent() != image->BlockCount()) {
            state.SkipWithError("the upload did not complete");
            return;
        }
        // Back to the boot loader for the next round, outside the measured time.
        window.Upload().Cancel();
        state.PauseTiming();
        bus.SetTransferDelayMs(0);
        link.WaitIdle(5000);
        bus.UnplugInstrument();
        bus.PlugInstrument(true);
        link.WaitIdle(5000);
        bus.SetTransferDelayMs(DelayMs);
        state.ResumeTiming();
    }
    const double mean = total / double(state.iterations());
    state.counters["transfers"] = transfers;
    state.counters["bare_bus_ms"] = bare;
    state.counters["vs_nominal"] = mean / (transfers * DelayMs);
    state.counters["vs_bare_bus"] = mean / bare;
}
BENCHMARK(BM_FirmwareUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
#ifdef __linux__
    // Sleeps of 1 ms are otherwise stretched by the default 50 µs timer slack, which would be charged to
    // the program; every thread started from here inherits the setting.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
