// SPDX-License-Identifier: GPL-3.0-or-later
// A long run of the real main window on the simulated instrument, as a user leaves it in the workshop:
// rail pressure on the live curve (1600 bar sensor) the whole time, the instrument pulled out and plugged in again every
// minute (and the curve started again once it is back), the language switched every five minutes.
// Every ten seconds it writes the time, the process's resident memory, the points on the curve and the
// curve's own bytes. It fails (exit code 1) when
//  - a message box appeared (it is closed and counted),
//  - the resident memory after the first minute spreads over more than --rss-limit MiB (6), or grows:
//    its peak in the last third of the run lies more than half a MiB above its peak in the first third
//    after that minute (the first reconnection and the first switch of language allocate once; a leak
//    would go on growing),
//  - the curve at the end is not whole: it has a gap of more than half a second inside the sweep
//    window, does not reach back over the time since it was last started, or leaves the value axis.
// scripts/soak runs it on a virtual X display; --minutes shortens or lengthens the run.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/ProgramFolder.h"
#include "device/DeviceLink.h"
#include "live/ChartView.h"
#include "live/LiveView.h"
#include "simulator/SimClock.h"
#include "simulator/SimulatedBus.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>
#include <vector>
#include <cstdio>
#include <qcustomplot.h>
#include <unistd.h>

namespace {

double RssMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct CurveCheck {
    bool whole = false;
    int points = 0;
    int offAxis = 0; // points of the sweep window outside the value axis: not drawn where the user looks
    double firstKey = 0;
    double lastKey = 0;
    double largestGap = 0;
};

// The curve on the axis: its points inside the sweep window must follow each other without a hole, and
// reach back over the window (or over the time since the curve was started, if that is shorter).
CurveCheck CheckCurve(QCustomPlot* chart, double runningSeconds) {
    CurveCheck check;
    QCPGraph* curve = chart->graph(ChartView::Curve);
    const auto data = curve->data();
    check.points = data->size();
    if (data->isEmpty())
        return check;
    check.firstKey = data->constBegin()->key;
    check.lastKey = (data->constEnd() - 1)->key;
    const double windowStart = std::max(check.firstKey, chart->xAxis->range().lower);
    double previous = windowStart;
    for (auto it = data->findBegin(windowStart); it != data->constEnd(); ++it) {
        check.largestGap = std::max(check.largestGap, it->key - previous);
        previous = it->key;
        if (!chart->yAxis->range().contains(it->value))
            ++check.offAxis;
    }
    const double needed = std::min(runningSeconds, chart->xAxis->range().size()) * 0.9;
    check.whole = check.largestGap <= 0.5 && check.lastKey - windowStart >= needed && check.offAxis == 0;
    return check;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption minutesOpt(QStringLiteral("minutes"), QStringLiteral("Length of the run."), QStringLiteral("minutes"), QStringLiteral("30"));
    QCommandLineOption unplugOpt(QStringLiteral("unplug-every"), QStringLiteral("Seconds between unplugs."), QStringLiteral("s"), QStringLiteral("60"));
    QCommandLineOption langOpt(QStringLiteral("language-every"), QStringLiteral("Seconds between language switches."), QStringLiteral("s"), QStringLiteral("300"));
    QCommandLineOption rssOpt(QStringLiteral("rss-limit"), QStringLiteral("Allowed spread of resident memory after the first minute, MiB."), QStringLiteral("MiB"), QStringLiteral("6"));
    QCommandLineOption ignoreRssOpt(QStringLiteral("ignore-rss"), QStringLiteral("Do not judge resident memory (sanitizer builds)."));
    QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("Also write the samples to this file."), QStringLiteral("file"));
    parser.addOptions({minutesOpt, unplugOpt, langOpt, rssOpt, ignoreRssOpt, csvOpt});
    parser.process(app);
    const double totalS = parser.value(minutesOpt).toDouble() * 60;
    const int unplugEveryS = parser.value(unplugOpt).toInt();
    const int languageEveryS = parser.value(langOpt).toInt();
    const double rssLimit = parser.value(rssOpt).toDouble();

    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    RealTimeClock clock;
    SimulatedBus bus(&clock);
    bus.SetRecording(false);
    bus.SetTransferDelayMs(1);
    bus.WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
    bus.PlugInstrument();
    ProgramWindows windows(bus);
    windows.LoadSettings();
    TForm3& form = windows.Form3();
    form.resize(1024, 700);
    form.show();
    form.Link().WaitIdle(30000);
    auto* pusk = form.findChild<QToolButton*>(QStringLiteral("sbPusk"));
    auto* pres = form.findChild<QToolButton*>(QStringLiteral("sbPres"));
    auto* eng = form.findChild<QAction*>(QStringLiteral("miEng"));
    auto* rus = form.findChild<QAction*>(QStringLiteral("miRus"));
    if (!pusk || !pres || !eng || !rus) {
        std::fprintf(stderr, "soak: the main window lacks its controls\n");
        return 2;
    }
    pres->click();
    form.Link().WaitIdle(30000);
    // The user chooses the 1600 bar sensor for the rail pressure; the instrument keeps the choice over
    // the unplugs.
    auto* list = form.findChild<QComboBox*>(QStringLiteral("SenseList"));
    const int sensor = list ? list->findText(QStringLiteral("1600"), Qt::MatchStartsWith) : -1;
    if (sensor < 0) {
        std::fprintf(stderr, "soak: no 1600 bar sensor in the list\n");
        return 2;
    }
    list->setCurrentIndex(sensor);
    emit list->activated(sensor);
    form.Link().WaitIdle(30000);

    QFile csvFile;
    QTextStream csv;
    if (parser.isSet(csvOpt)) {
        csvFile.setFileName(parser.value(csvOpt));
        if (!csvFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "soak: cannot write %s\n", qPrintable(csvFile.fileName()));
            return 2;
        }
        csv.setDevice(&csvFile);
        csv << "seconds,rss_mib,points,curve_bytes,unplugs,language_switches\n";
    }

    QElapsedTimer wall;
    wall.start();
    QElapsedTimer sinceStart; // since the curve was last started
    int unplugs = 0, switches = 0, restarts = 0;
    QStringList boxes;
    double rssMin = 1e9, rssMax = 0, rssAtMinute = -1, rssPeak = 0;
    std::vector<std::pair<double, double>> rssSamples; // seconds, MiB; after the first minute
    bool wantCurve = true;

    // A curve the user wants runs: whenever the start button can be pressed and is not, it is pressed.
    QTimer starter;
    starter.setInterval(250);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (wantCurve && pusk->isEnabled() && !pusk->isChecked()) {
            pusk->click();
            sinceStart.start();
            ++restarts;
        }
        // A message box is an error the user would have had to answer.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxes << box->text();
                std::fprintf(stderr, "soak: message box at %.0f s: %s\n", wall.elapsed() / 1000.0, qPrintable(box->text()));
                box->reject();
            }
        }
    });
    starter.start();

    // Unplugged for three seconds every minute.
    QTimer unplugger;
    unplugger.setInterval(unplugEveryS * 1000);
    QObject::connect(&unplugger, &QTimer::timeout, [&] {
        if (wall.elapsed() / 1000.0 + 10 > totalS)
            return; // the last stretch runs undisturbed, so that the curve can be judged whole
        bus.UnplugInstrument();
        ++unplugs;
        QTimer::singleShot(3000, [&] { bus.PlugInstrument(); });
    });
    unplugger.start();

    QTimer switcher;
    switcher.setInterval(languageEveryS * 1000);
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        (++switches % 2 ? eng : rus)->trigger();
    });
    switcher.start();

    QTimer sampler;
    sampler.setInterval(10000);
    auto sample = [&](bool running) {
        const double s = wall.elapsed() / 1000.0;
        const double rss = RssMiB();
        const int points = form.Chart()->graph(ChartView::Curve)->dataCount();
        const qint64 bytes = form.Live().Chart().CurveBytes();
        rssPeak = std::max(rssPeak, rss);
        if (running && s >= 60) {
            if (rssAtMinute < 0)
                rssAtMinute = rss;
            rssSamples.emplace_back(s, rss);
            rssMin = std::min(rssMin, rss);
            rssMax = std::max(rssMax, rss);
        }
        std::printf("%7.0f s  rss %7.1f MiB  points %6d  curve %8lld B  unplugs %3d  switches %2d\n", s, rss, points,
                    static_cast<long long>(bytes), unplugs, switches);
        std::fflush(stdout);
        if (csv.device())
            csv << QString::asprintf("%.0f,%.2f,%d,%lld,%d,%d\n", s, rss, points, static_cast<long long>(bytes), unplugs, switches)
                << Qt::flush;
    };
    QObject::connect(&sampler, &QTimer::timeout, [&] { sample(true); });
    sampler.start();

    QTimer::singleShot(int(totalS * 1000), &app, &QApplication::quit);
    app.exec();
    sample(false);

    const CurveCheck curve = CheckCurve(form.Chart(), sinceStart.isValid() ? sinceStart.elapsed() / 1000.0 : 0);
    const double spread = rssMax - rssMin;
    double firstThirdPeak = 0, lastThirdPeak = 0;
    if (!rssSamples.empty()) {
        const double from = rssSamples.front().first, span = rssSamples.back().first - from;
        for (const auto& [at, rss] : rssSamples) {
            if (at <= from + span / 3)
                firstThirdPeak = std::max(firstThirdPeak, rss);
            if (at >= from + 2 * span / 3)
                lastThirdPeak = std::max(lastThirdPeak, rss);
        }
    }
    const bool rssFlat = parser.isSet(ignoreRssOpt) || rssSamples.empty() || (spread <= rssLimit && lastThirdPeak <= firstThirdPeak + 0.5);
    std::printf("\nsoak: %.1f min, %d unplugs, %d curve starts, %d language switches, %lld message boxes\n",
                wall.elapsed() / 60000.0, unplugs, restarts, switches, static_cast<long long>(boxes.size()));
    if (rssAtMinute >= 0)
        std::printf("soak: resident memory after the first minute %.1f MiB, then %.1f .. %.1f MiB (spread %.1f MiB, "
                    "limit %.1f); peak %.1f MiB\n",
                    rssAtMinute, rssMin, rssMax, spread, rssLimit, rssPeak);
    if (!rssSamples.empty())
        std::printf("soak: peak in the first third after it %.1f MiB, in the last third %.1f MiB: %s\n", firstThirdPeak,
                    lastThirdPeak, rssFlat ? "flat" : "NOT FLAT");
    std::printf("soak: curve %d points, %.2f .. %.2f s, largest gap in the window %.3f s, %d points off the value "
                "axis (%.0f .. %.0f): %s\n",
                curve.points, curve.firstKey, curve.lastKey, curve.largestGap, curve.offAxis,
                form.Chart()->yAxis->range().lower, form.Chart()->yAxis->range().upper,
                curve.whole ? "whole" : "NOT WHOLE");
    const bool ok = boxes.isEmpty() && curve.whole && rssFlat;
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    std::fflush(stdout);
    windows.SaveSettings();
    return ok ? 0 : 1;
}
