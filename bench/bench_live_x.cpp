// SPDX-License-Identifier: GPL-3.0-or-later
// The running pressure curve on a real X server, where the offscreen figures of bench_live leave out
// what showing the window costs: an Xvfb of 1600 x 1000 with openbox, started here (skipped with a
// message when either is missing), the real main window on the simulated instrument at 1 ms per
// transfer, rail pressure on the 1600 bar sensor, the curve sliding on.
//  - the share of one core the program takes (and of it the window's thread, and the X server's own),
//    at the window's minimum size and maximised;
//  - the gaps of the window's event loop against those of a bare poll() loop run beside it: timers on
//    a busy machine overshoot by tens of milliseconds now and then, so a gap counts against the program
//    only as far as the bare loop does not show it too; and the longest stretch in which the window's
//    thread itself was busy between two beats, which no overshoot explains.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/ProgramFolder.h"
#include "device/DeviceLink.h"
#include "live/LiveView.h"
#include "simulator/SimClock.h"
#include "simulator/SimulatedBus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <qcustomplot.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

pid_t XServerPid = -1;
pid_t WindowManagerPid = -1;

pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) {
        if (fd != keepFd)
            dup2(null, fd);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Starts Xvfb on a free display (it names the one it took) and openbox on it; the display's name, or
// an empty string with the reason.
std::string StartX(std::string& why) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        why = "Xvfb is not installed (scripts/setup bench installs it)";
        return {};
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        why = "openbox is not installed (scripts/setup bench installs it)";
        return {};
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        why = "no pipe";
        return {};
    }
    XServerPid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1600x1000x24",
                        "-nolisten", "tcp", "-noreset"},
                       pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        why = "Xvfb did not start";
        Stop(XServerPid);
        return {};
    }
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    WindowManagerPid = Spawn({"openbox", "--sm-disable"});
    // openbox takes the screen within a moment; the windows are made after it.
    usleep(1500 * 1000);
    return display;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Another process's CPU time from /proc (user and system clock ticks).
double OtherCpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which may hold blanks, in brackets.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program's windows on the simulated instrument in pressure mode with the 1600 bar sensor chosen,
// the curve started.
struct Rig {
    QTemporaryDir folder;
    RealTimeClock clock;
    std::unique_ptr<SimulatedBus> bus;
    std::unique_ptr<ProgramWindows> windows;

    explicit Rig(bool maximised) {
        SetProgramFolder(folder.path());
        bus = std::make_unique<SimulatedBus>(&clock);
        bus->SetTransferDelayMs(1);
        bus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        bus->PlugInstrument();
        windows = std::make_unique<ProgramWindows>(*bus);
        windows->LoadSettings();
        TForm3& form = windows->Form3();
        form.resize(1024, 602);
        if (maximised)
            form.showMaximized();
        else
            form.show();
        form.Link().WaitIdle(30000);
        form.findChild<QToolButton*>("sbPres")->click();
        form.Link().WaitIdle(30000);
        auto* list = form.findChild<QComboBox*>("SenseList");
        const int sensor = list->findText(QStringLiteral("1600"), Qt::MatchStartsWith);
        list->setCurrentIndex(sensor);
        emit list->activated(sensor);
        form.Link().WaitIdle(30000);
        form.findChild<QToolButton*>("sbPusk")->click();
        // Past the first sweep, so that the window slides and the curve is trimmed as it runs on.
        Wait(12000);
    }
    ~Rig() {
        windows.reset();
        SetProgramFolder(QString());
    }
    TForm3& Form() { return windows->Form3(); }
};

// Counts the paint events of the main window's widgets other than the chart.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* chart) : FChart(chart) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int Others = 0;
    int Chart = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++(watched == FChart ? Chart : Others);
        return false;
    }

private:
    QWidget* FChart;
};

void BM_CurveCpuShareOnX(benchmark::State& state) {
    const bool maximised = state.range(0) != 0;
    Rig rig(maximised);
    for (auto _ : state) {
        PaintCounter paints(rig.Form().Chart());
        const double process0 = ProcessCpuSeconds();
        const double thread0 = ThreadCpuSeconds();
        const double server0 = OtherCpuSeconds(XServerPid);
        QElapsedTimer wall;
        wall.start();
        Wait(20000);
        const double elapsed = wall.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent_of_one_core"] = 100.0 * (ProcessCpuSeconds() - process0) / elapsed;
        state.counters["of_it_window_thread"] = 100.0 * (ThreadCpuSeconds() - thread0) / elapsed;
        state.counters["x_server_percent"] = 100.0 * (OtherCpuSeconds(XServerPid) - server0) / elapsed;
        state.counters["chart_paints_per_s"] = paints.Chart / elapsed;
        state.counters["other_paints_per_s"] = paints.Others / elapsed;
    }
    state.counters["chart_width"] = rig.Form().Chart()->width();
    state.counters["chart_height"] = rig.Form().Chart()->height();
    state.counters["curve_running"] = rig.Form().Live().State.i_pusk_lock ? 1 : 0;
    state.counters["points"] = rig.Form().Chart()->graph(0)->dataCount();
}
BENCHMARK(BM_CurveCpuShareOnX)
    ->ArgName("maximised")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

struct Gaps {
    std::vector<double> ms; // each beat's lateness beyond its period
    double Quantile(double q) const {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * q))];
    }
    int Over(double limit) const {
        return int(std::count_if(ms.begin(), ms.end(), [limit](double g) { return g > limit; }));
    }
};

void BM_EventLoopGapsOnX(benchmark::State& state) {
    Rig rig(true);
    for (auto _ : state) {
        // Beside the window's thread, a thread that does nothing but sleep 1 ms at a time in poll(): its
        // gaps are what the machine's scheduling alone gives.
        Gaps bare;
        std::atomic<bool> stop{false};
        std::thread beside([&] {
            timespec last{};
            clock_gettime(CLOCK_MONOTONIC, &last);
            while (!stop.load()) {
                poll(nullptr, 0, 1);
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const double ms = (now.tv_sec - last.tv_sec) * 1e3 + (now.tv_nsec - last.tv_nsec) / 1e6;
                bare.ms.push_back(std::max(0.0, ms - 1));
                last = now;
            }
        });
        // The window's thread beats every millisecond; between two beats it either waited (the timer's
        // overshoot) or worked, which its own CPU clock tells apart.
        Gaps window;
        double longestBusyMs = 0;
        QElapsedTimer sinceBeat;
        double cpuAtBeat = 0;
        QTimer heart;
        heart.setTimerType(Qt::PreciseTimer);
        heart.setInterval(1);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            const double cpu = ThreadCpuSeconds();
            if (sinceBeat.isValid()) {
                window.ms.push_back(std::max(0.0, sinceBeat.nsecsElapsed() / 1e6 - 1));
                longestBusyMs = std::max(longestBusyMs, (cpu - cpuAtBeat) * 1e3);
            }
            sinceBeat.start();
            cpuAtBeat = cpu;
        });
        QElapsedTimer wall;
        wall.start();
        heart.start();
        Wait(15000);
        heart.stop();
        stop = true;
        beside.join();
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        state.counters["window_p99_ms"] = window.Quantile(0.99);
        state.counters["bare_p99_ms"] = bare.Quantile(0.99);
        state.counters["window_p999_ms"] = window.Quantile(0.999);
        state.counters["bare_p999_ms"] = bare.Quantile(0.999);
        state.counters["window_max_ms"] = window.Quantile(1.0);
        state.counters["bare_max_ms"] = bare.Quantile(1.0);
        state.counters["window_over_20ms"] = window.Over(20);
        state.counters["bare_over_20ms"] = bare.Over(20);
        state.counters["window_over_45ms"] = window.Over(45);
        state.counters["bare_over_45ms"] = bare.Over(45);
        state.counters["longest_busy_ms"] = longestBusyMs;
    }
    state.counters["curve_running"] = rig.Form().Live().State.i_pusk_lock ? 1 : 0;
}
BENCHMARK(BM_EventLoopGapsOnX)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::string why;
    const std::string display = StartX(why);
    if (display.empty()) {
        std::printf("bench_live_x: skipped: %s\n", why.c_str());
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    Stop(WindowManagerPid);
    Stop(XServerPid);
    return 0;
}
