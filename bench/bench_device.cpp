// SPDX-License-Identifier: GPL-3.0-or-later
// What the transport adds to a USB transfer: one command exchange through TUSBFiture and the
// simulated instrument (which answers at once, so the figure is the program's side plus the
// simulator's), and copying an 8 MiB log out of the instrument in 64-byte blocks.
#include "device/FitureFun.h"
#include "simulator/SimulatedBus.h"
#include "device/define.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QVector>
#include <vector>

namespace {

struct Rig {
    ManualClock clock;
    SimulatedBus bus{&clock};
    TUSBFiture usb{bus, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId};
    Rig() {
        bus.PlugInstrument();
        usb.UsbOpen();
    }
};

void BM_CommandExchange(benchmark::State& state) {
    Rig rig;
    if (!rig.usb.Connectet()) {
        state.SkipWithError("no instrument");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPressure(rig.usb));
        // The recorded traffic is bounded; clear it now and then so that the figure is steady.
        if ((state.iterations() & 0xFFF) == 0) {
            state.PauseTiming();
            rig.bus.ClearTraffic();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandExchange);

void BM_CopyLog8MiB(benchmark::State& state) {
    Rig rig;
    constexpr int Samples = 4 * 1024 * 1024; // 16-bit samples: 8 MiB
    QVector<uint16_t> log(Samples);
    for (int i = 0; i < Samples; ++i)
        log[i] = uint16_t(i * 7);
    rig.bus.WithInstrument([&](SimInstrument& sim) { sim.SetPressureLog(log); });
    std::vector<uint8_t> copy;
    copy.reserve(std::size_t(Samples) * 2);
    for (auto _ : state) {
        copy.clear();
        rig.bus.ClearTraffic();
        GetLogTime(rig.usb, LogModePressure);
        const uint32_t size = GetLogSize(rig.usb).value_or(0);
        if (size != uint32_t(Samples) * 2 || !StartLogRead(rig.usb)) {
            state.SkipWithError("the log was not offered");
            return;
        }
        TRetortLog block;
        while (ReadLogBlock(rig.usb, block) && block.status != 0)
            copy.insert(copy.end(), block.buffer, block.buffer + sizeof block.buffer);
        if (copy.size() < size) {
            state.SkipWithError("the log was cut short");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Samples) * 2);
}
BENCHMARK(BM_CopyLog8MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
