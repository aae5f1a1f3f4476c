// SPDX-License-Identifier: GPL-3.0-or-later
// Reading logs back: one 10 s window of an 8 MiB pressure log (what each paging step of playback
// reads), a 4-million-sample legacy file whole, and an 8 MiB log exported as CSV (goal: at most 1 s).
// The files are made in a temporary folder.
#include "logs/BinLog.h"
#include "logs/CsvExport.h"
#include "logs/WriteBinLog.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr uint32_t Samples = 4 * 1024 * 1024; // 16-bit samples: 8 MiB
constexpr uint32_t DurationMs = Samples;      // one sample per millisecond

struct Files {
    QTemporaryDir dir;
    QString standard = dir.filePath(QStringLiteral("Pressure.pres"));
    QString legacy = dir.filePath(QStringLiteral("old.bin"));
    QString csv = dir.filePath(QStringLiteral("Pressure.csv"));

    Files() {
        CreateBinLog(standard);
        for (uint32_t i = 0; i < Samples; ++i)
            WriteBinWord(uint16_t(i * 7));
        WriteBinHeader(DurationMs, 0xFFF9);
        CloseBinWrite();
        // The legacy layout: the duration alone, then the samples.
        QFile in(standard), out(legacy);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            const QByteArray bytes = in.readAll();
            out.write(bytes.left(4) + bytes.mid(6));
        }
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void BM_ReadSlice10s(benchmark::State& state) {
    const QString& path = TheFiles().standard;
    uint32_t from = 0;
    for (auto _ : state) {
        // A different window each time, so that the figure is not one cached place.
        const BinLogSlice slice = ReadBinSlice(path, from, from + 10000);
        if (slice.samples.size() < 10000 || slice.samples.size() > 10002) {
            state.SkipWithError("the slice is not 10 s long");
            return;
        }
        benchmark::DoNotOptimize(slice.samples.constData());
        from = (from + 600000) % (DurationMs - 20000);
    }
    state.SetItemsProcessed(state.iterations() * 10001);
}
BENCHMARK(BM_ReadSlice10s)->Unit(benchmark::kMicrosecond);

void BM_ReadLegacyWhole4M(benchmark::State& state) {
    const QString& path = TheFiles().legacy;
    for (auto _ : state) {
        const BinLogData log = ReadLegacyBinLog(path);
        if (log.samples.size() != qsizetype(Samples)) {
            state.SkipWithError("not every sample was read");
            return;
        }
        benchmark::DoNotOptimize(log.samples.constData());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(Samples) * 2);
}
BENCHMARK(BM_ReadLegacyWhole4M)->Unit(benchmark::kMillisecond);

void BM_ExportCsv8MiB(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state) {
        QFile out(files.csv);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the CSV file");
            return;
        }
        ExportCsv(files.standard, out);
        out.close();
    }
    state.counters["csv_MiB"] = double(QFile(files.csv).size()) / (1024 * 1024);
    state.SetItemsProcessed(state.iterations() * int64_t(Samples));
}
BENCHMARK(BM_ExportCsv8MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
