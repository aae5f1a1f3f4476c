// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window painted, for the program and for a bare window with
// one chart. The program runs from a copy in a temporary folder so its data folders are its own; the
// first, untimed run creates them, as any first start would.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

QTemporaryDir* g_folder = nullptr;
std::map<std::string, std::vector<double>> g_seconds;

QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", g_folder->path());
    return env;
}

bool RunOnce(const QString& exe, const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(exe, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void Measure(benchmark::State& state, const char* label, const QString& exe, const QStringList& args) {
    if (!RunOnce(exe, args)) { // warm-up: page cache, first-start folders
        state.SkipWithError("the program did not start and end cleanly");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!RunOnce(exe, args)) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        g_seconds[label].push_back(seconds);
    }
}

void BM_StartupVardoVX1(benchmark::State& state) {
    const QString exe = g_folder->filePath("VardoVX1");
    if (!QFile::exists(exe))
        QFile::copy(QStringLiteral(VX_EXECUTABLE), exe);
    Measure(state, "VardoVX1", exe, {"--quit-when-shown"});
}

void BM_StartupBareWindow(benchmark::State& state) {
    Measure(state, "bare", QStringLiteral(VX_BARE_WINDOW), {});
}

BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupVardoVX1)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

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
        std::printf("start-up to first paint, median: VardoVX1 %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 1.50)\n",
                    vx * 1000, bare * 1000, vx / bare);
    return 0;
}
