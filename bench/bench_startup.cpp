// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window painted (the program reports the moment of its first
// paint), for the program and for a bare window with one chart. The program runs from a copy in a temporary folder so its data folders are its own; the
// first, untimed run creates them, as any first start would.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

QTemporaryDir* g_folder = nullptr;
std::map<std::string, std::vector<double>> g_seconds;
double g_ratio = 0;

QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", g_folder->path());
    return env;
}

// Runs the program and returns the seconds from just before it was started to its first paint, as
// it reports on its standard output, or a negative value when it did not start and end cleanly.
double RunOnce(const QString& exe, const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    process.start(exe, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("painted ")) {
            const long long painted = line.mid(8).toLongLong();
            return (painted - (static_cast<long long>(start.tv_sec) * 1000000000LL + start.tv_nsec)) / 1e9;
        }
    }
    return -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two programs run alternately, so that a slow spell of the machine hits both alike; the ratio
// is the median of the per-pair ratios.
void BM_StartupAgainstBareWindow(benchmark::State& state) {
    const QString vx = g_folder->filePath("VardoVX1");
    if (!QFile::exists(vx))
        QFile::copy(QStringLiteral(VX_EXECUTABLE), vx);
    const QString bare = QStringLiteral(VX_BARE_WINDOW);
    const QStringList vxArgs{"--quit-when-shown"};
    // Warm-up: page cache, and the program's first start creating its folders.
    if (RunOnce(bare, {}) < 0 || RunOnce(vx, vxArgs) < 0) {
        state.SkipWithError("a program did not start and end cleanly");
        return;
    }
    std::vector<double> bareSeconds, vxSeconds, ratios;
    for (auto _ : state) {
        const double b = RunOnce(bare, {});
        const double v = RunOnce(vx, vxArgs);
        if (b <= 0 || v <= 0) {
            state.SkipWithError("a program did not start and end cleanly");
            return;
        }
        state.SetIterationTime(v);
        bareSeconds.push_back(b);
        vxSeconds.push_back(v);
        ratios.push_back(v / b);
    }
    state.counters["vx_ms"] = Median(vxSeconds) * 1000;
    state.counters["bare_ms"] = Median(bareSeconds) * 1000;
    state.counters["ratio"] = Median(ratios);
    g_seconds["VardoVX1"] = vxSeconds;
    g_seconds["bare"] = bareSeconds;
    g_ratio = Median(ratios);
}

BENCHMARK(BM_StartupAgainstBareWindow)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = Median(g_seconds["bare"]);
    const double vx = Median(g_seconds["VardoVX1"]);
    if (bare > 0 && vx > 0)
        std::printf("start-up to first paint, median: VardoVX1 %.1f ms, bare window %.1f ms, "
                    "median ratio %.2f (goal <= 1.30)\n",
                    vx * 1000, bare * 1000, g_ratio);
    return 0;
}
