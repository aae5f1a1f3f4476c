// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor profile store on a database of 1,000 profiles of 20 setpoints each: loading the profile
// list (goal: at most 50 ms), and one save, which compacts the whole file every time. The database is
// made in a temporary folder.
#include "sensortest/SensProfile.h"
#include "sensortest/SqliteDb.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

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

} // namespace

BENCHMARK_MAIN();
