// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor profile store on a database of 1,000 profiles of 20 setpoints each: loading the profile
// list (goal: at most 50 ms), and one save, which compacts the whole file every time. The database is
// made in a temporary folder. Then the test page with a profile of 300 setpoints: a whole run, SAVE
// pressed at every setpoint (goal: at most 1 s), and the test's report of about nine pages exported to
// PDF (goal: at most 1 s).
#include "sensortest/FrameSenserTest.h"
#include "sensortest/SensProfile.h"
#include "sensortest/SqliteDb.h"
#include "sensortest/TestReport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int Profiles = 1000;
constexpr int Setpoints = 20;

QStringList SomeSetpoints(int seed) {
    QStringList values;
    for (int i = 0; i < Setpoints; ++i)
        values << QString::number(100 + seed + i * 50);
    return values;
}

struct Base {
    QTemporaryDir dir;
    std::unique_ptr<TSensProfile> store;

    Base() {
        store = std::make_unique<TSensProfile>(dir.path()); // creates the file and its table
        // Filled in one transaction: a save through the store compacts the file each time.
        SqliteDb db(store->FileName(), SqliteDb::Mode::ReadWrite);
        db.Execute(QStringLiteral("BEGIN;"));
        for (int i = 0; i < Profiles; ++i)
            db.Execute(
                QStringLiteral(
                    "INSERT INTO Data (ProfName, SetPoint, SensManufact, SensRange, ToleranceTest) "
                    "VALUES(:ProfName, :SetPoint, :SensManufact, :SensRange, :ToleranceTest);"),
                {{QStringLiteral(":ProfName"), QStringLiteral("Профиль %1").arg(i, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral(":SetPoint"), SomeSetpoints(i).join(QLatin1Char(';'))},
                 {QStringLiteral(":SensManufact"), i % 2 ? QStringLiteral("BOSCH") : QStringLiteral("DENSO")},
                 {QStringLiteral(":SensRange"), qint64(0x01010000 + i)},
                 {QStringLiteral(":ToleranceTest"), qint64(10)}});
        db.Execute(QStringLiteral("COMMIT;"));
    }
};

Base& TheBase() {
    static Base base;
    return base;
}

void BM_ListProfiles1000(benchmark::State& state) {
    TSensProfile& store = *TheBase().store;
    for (auto _ : state) {
        const QList<TPRProfileData> list = store.GetProfils();
        if (list.size() != Profiles) {
            state.SkipWithError("not every profile was listed");
            return;
        }
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * Profiles);
}
BENCHMARK(BM_ListProfiles1000)->Unit(benchmark::kMillisecond);

void BM_SaveProfileOf1000(benchmark::State& state) {
    TSensProfile& store = *TheBase().store;
    const QStringList values = SomeSetpoints(7);
    const TPRSetting setting = TPRSetting::Create(QStringLiteral("BOSCH"), 0x01010019, 25);
    for (auto _ : state)
        store.AddProfile(QStringLiteral("Профиль 0500"), &values, setting);
}
BENCHMARK(BM_SaveProfileOf1000)->Unit(benchmark::kMillisecond);

constexpr int RunPoints = 300;

// The page with a profile of 300 setpoints opened; readings off by -3..3 against a tolerance of 2.
struct Page {
    QTemporaryDir dir;
    TFrameSenserTest page;
    QStringList setpoints;

    Page() {
        for (int i = 0; i < RunPoints; ++i)
            setpoints << QString::number(10 * (i + 1));
        const QString folder = dir.path();
        {
            TSensProfile store(folder);
            store.AddProfile(QStringLiteral("Рейка 300"), &setpoints,
                             TPRSetting::Create(QStringLiteral("BOSCH"), 0x01010708, 2));
        }
        page.OpenStore = [folder] { return std::make_unique<TSensProfile>(folder); };
        page.Ask = [](const QString&, const QString&) { return false; };
        page.Warn = [](const QString&, const QString&) {};
        page.GetCurSense = [] { return 0x01010708u; };
        page.resize(1200, 800);
        page.show();
        page.sbOpenClick();
        auto* profiles = page.findChild<QTreeWidget*>(QStringLiteral("ProfileList"));
        if (profiles->topLevelItemCount() > 0)
            profiles->topLevelItem(0)->setSelected(true);
        page.OpenProfile();
    }
    int Rows() const { return page.findChild<QTreeWidget*>(QStringLiteral("TestList"))->topLevelItemCount(); }
    // One whole run: the toggle pressed, then SAVE at every setpoint.
    bool Run() {
        auto* start = page.findChild<QToolButton*>(QStringLiteral("btTestStart"));
        if (start->isChecked())
            start->click();
        start->click();
        for (int i = 0; i < RunPoints; ++i) {
            page.WMTestPressure(10 * (i + 1) + i % 7 - 3);
            page.sbSaveDataTestClick();
        }
        QApplication::processEvents();
        return !start->isChecked();
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_SensorRun300(benchmark::State& state) {
    Page& page = ThePage();
    if (page.Rows() != RunPoints) {
        state.SkipWithError("the profile was not opened");
        return;
    }
    for (auto _ : state) {
        if (!page.Run()) {
            state.SkipWithError("the run did not end at its last setpoint");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * RunPoints);
}
BENCHMARK(BM_SensorRun300)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SensorReportPdf300(benchmark::State& state) {
    Page& page = ThePage();
    if (page.Rows() != RunPoints || !page.Run()) {
        state.SkipWithError("no finished run to report");
        return;
    }
    const QString out = page.dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        page.page.btReportClick(); // without a preview window: the report's data only
        QString error;
        if (!page.page.Report().Prepare() || !page.page.Report().ExportPdf(out, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["pdf_kib"] = QFileInfo(out).size() / 1024.0;
}
BENCHMARK(BM_SensorReportPdf300)->Unit(benchmark::kMillisecond)->Iterations(5);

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
