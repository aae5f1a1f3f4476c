// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the measurement history window as the user meets it: 1,000 compression tests and 1,000 pressure
// logs in their histories (50 days of 20 entries each), the window shown with both lists filled from the
// files and painted (goal: at most 100 ms). The window is made once, as the program makes it at start.
#include "core/ProgramFolder.h"
#include "core/StoredDates.h"
#include "logs/LogHistory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// With PerDay this spreads the entries over 50 days of 20 each.
constexpr int Entries = 1000;
constexpr int PerDay = 20;

bool WriteHistory(const QString& file, const QString& kind, int maxima) {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<LogHistory inc=\"%1\">\n").arg(Entries);
    for (int i = 0; i < Entries; ++i) {
        // Entry i falls on day i / PerDay at 08:00 plus 10 minutes per slot, so i = 45 gives day
        // offset 2 at 08:50; no two entries share a stamp.
        const QDateTime made(QDate(2024, 1, 8).addDays(i / PerDay), QTime(8, 0).addSecs(i % PerDay * 600));
        const QString stamp = made.toString(QStringLiteral("ddMMyyyyhhmmss"));
        xml += QStringLiteral("<Items_%1 index=\"%2\"><FilePatch>%3</FilePatch><Date>%4</Date><Time>%5</Time>"
                              "<Name>Car %2</Name><Pr_Max>")
                   .arg(stamp)
                   .arg(i)
                   .arg(JoinPath(ProgramFolder(), QStringLiteral("files/logs/%1/%2").arg(kind, stamp)),
                        StoredDateText(made.date()), StoredTimeText(made.time()));
        // Each of the maxima values lies in 100..179; for example, i = 1 and c = 2 give 100 + 9 %
        // 80 = 109.
        for (int c = 0; c < maxima; ++c)
            xml += QStringLiteral("<max_%1>%2</max_%1>").arg(c).arg(100 + (i * 7 + c) % 80);
        xml += QStringLiteral("</Pr_Max></Items_%1>\n").arg(stamp);
    }
    xml += QStringLiteral("</LogHistory>\n");
    QFile out(file);
    // False if the file cannot be opened or no byte was written.
    return out.open(QIODevice::WriteOnly) && out.write(xml.toUtf8()) > 0;
}

// Notes the first paint of each watched list.
class PaintWatch : public QObject {
public:
    QSet<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        // Returning false lets every paint go on to the list as usual.
        return false;
    }
};

// Only the children of top-level items are counted, so group rows do not add to the total.
int RowCount(QTreeWidget* view) {
    int rows = 0;
    for (int g = 0; g < view->topLevelItemCount(); ++g)
        rows += view->topLevelItem(g)->childCount();
    return rows;
}

void BM_OpenHistory1000(benchmark::State& state) {
    QTemporaryDir folder;
    // The folder is set before the window is made and the files are written to the window's own
    // history paths.
    SetProgramFolder(folder.path());
    TFLogHistory window;
    std::string noticed;
    // A notice is only recorded here and reported after timing, ahead of the row check.
    window.Notice = [&noticed](const QString& text) { noticed = text.toStdString(); };
    if (!WriteHistory(window.i_history_compress_patch, QStringLiteral("compres"), 6) ||
        !WriteHistory(window.i_history_pressure_patch, QStringLiteral("pressure"), 1)) {
        state.SkipWithError("cannot write the histories");
        return;
    }
    auto* compres = window.findChild<QTreeWidget*>(QStringLiteral("ReportListCompres"));
    auto* pressure = window.findChild<QTreeWidget*>(QStringLiteral("ReportPressure"));
    PaintWatch watch;
    // The filters sit on the viewports because the lists' rows are painted there.
    compres->viewport()->installEventFilter(&watch);
    pressure->viewport()->installEventFilter(&watch);

    for (auto _ : state) {
        window.show();
        QElapsedTimer limit;
        limit.start();
        // Events are pumped in slices of at most 10 ms until both viewports have painted once, for
        // at most 5 s.
        while (watch.painted.size() < 2) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            if (limit.elapsed() > 5000) {
                state.SkipWithError("the lists were not painted within 5 s");
                return;
            }
        }
        // Hiding and clearing are left out of the timing, so each iteration measures the time from
        // show to the first paint of both lists.
        state.PauseTiming();
        window.hide();
        QApplication::processEvents();
        watch.painted.clear();
        state.ResumeTiming();
    }
    if (!noticed.empty())
        state.SkipWithError(noticed.c_str());
    else if (RowCount(compres) != Entries || RowCount(pressure) != Entries)
        state.SkipWithError("the lists do not show every entry");
    state.counters["groups"] = compres->topLevelItemCount();
    SetProgramFolder(QString());
}
BENCHMARK(BM_OpenHistory1000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Without a display or a chosen platform, Qt is sent to the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
