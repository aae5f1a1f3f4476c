// SPDX-License-Identifier: GPL-3.0-or-later
// The compression test on the live view with the simulated instrument: a cylinder measured from the
// start level to the end of the window, stopped by hand, the tiles selected, a kept test loaded, a new
// test, the marks, a test kept once. Batches are handed to the poll by hand, so their times are the
// test's own.
#include "compression/CompareView.h"
#include "compression/CompressionTest.h"
#include "compression/FrameStatus.h"
#include "compression/TileParts.h"
#include "core/LanguageDispatcher.h"
#include "core/SettingsStore.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "logs/BinLog.h"
#include "logs/LogHistory.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/ChartBatch.h"
#include "tests/common/TestFolder.h"
#include "tests/live/LiveWindow.h"

#include <QLabel>
#include <QSpinBox>
#include <QtTest>
#include <qcustomplot.h>

namespace {

QString Comment(Tfr* tile) {
    return tile->findChild<QLabel*>(QStringLiteral("slComment"))->text();
}

} // namespace

class TestCompressionTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(50);
        });
        FBus->PlugInstrument();
        FWindow = std::make_unique<LiveWindow>(*FBus);
        FWindow->settings.screenshotFolder = FFolder->filePath("shots");
        QVERIFY(QDir().mkpath(FWindow->settings.screenshotFolder));
        LiveView& live = FWindow->Start();
        FTest = std::make_unique<CompressionTest>(FWindow->window, live, FWindow->settings);
        FTest->i_write_bin_compress = FFolder->filePath("write/compress/");
        // No box may wait for a click here: what would be shown is kept for the test to read.
        FWarnings.clear();
        FTest->Warn = [this](const QString&, const QString& text) { FWarnings << text; };
        FTest->AskKeep = [this](const QString& text) {
            FWarnings << text;
            return CompressionTest::KeepAnswer::Cancel;
        };
        FTest->Notice = [](const QString&) {};
        QVERIFY(FWindow->Find<QToolButton>("sbCompres")->isChecked());
    }
    void cleanup() {
        FTest.reset();
        FWindow.reset();
        FBus.reset();
        FFolder.reset();
    }

    // From the start level to the first batch beyond the 10 s window: repeated time stamps are written
    // once but count for the maximum; the ending batch is neither drawn nor written; the header gets
    // its time and the maximum; the tile is done and the report picture saved.
    void aCylinderMeasured() {
        LiveView& live = *FWindow->live;
        Tfr* tile = FTest->CilFrames[0];
        Start(live);
        QCOMPARE(tile->Status(), stRefrash);
        QVERIFY(!tile->Finish);
        const QString file = FTest->CylinderFile(1);
        QCOMPARE(tile->i_patch_bin, file);
        QFile onDisk(file);
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QCOMPARE(onDisk.readAll(), QByteArray(6, char(0xFF)));

        Feed(live, {{10, 0}, {20, 5}, {40, 5}, {30, 10}});
        QCOMPARE(live.State.MeasuredMax, 40);
        QCOMPARE(Comment(tile), QStringLiteral("40"));
        QCOMPARE(tile->PressureMAX, 40);
        const int drawn = live.Chart().PointCount(ChartView::Curve);
        Feed(live, {{99, 10005}, {98, 10010}});
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), drawn);
        QCOMPARE(tile->Status(), stOK);
        QVERIFY(tile->Finish);
        QVERIFY(!live.State.i_pusk_lock);
        QVERIFY(!FWindow->Find<QToolButton>("sbPusk")->isChecked());
        const BinLogData log = ReadBinLog(file);
        QCOMPARE(log.durationMs, 10005u);
        QCOMPARE(log.maximum, uint16_t(40));
        QCOMPARE(log.samples, QVector<uint16_t>({10, 20, 30}));
        QVERIFY(QFile::exists(FFolder->filePath("shots/Report/Report_pressure_1.bmp")));
    }

    // Released before the end: no result on the tile, the samples so far in a closed file whose header
    // stays unfinished.
    void aCylinderStoppedByHand() {
        LiveView& live = *FWindow->live;
        Tfr* tile = FTest->CilFrames[0];
        Start(live);
        Feed(live, {{10, 0}, {20, 5}});
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        QCOMPARE(tile->Status(), stError);
        QCOMPARE(Comment(tile), QStringLiteral("0"));
        QCOMPARE(tile->PressureMAX, 0);
        QVERIFY(!FTest->Measuring());
        const BinLogData log = ReadBinLog(FTest->CylinderFile(1));
        QVERIFY(log.unfinished);
        QCOMPARE(log.samples, QVector<uint16_t>({10, 20}));
        // Selected again it shows no curve, not the unfinished header's maximum.
        FTest->frameOnClick(FTest->CilFrames[1]);
        FTest->frameOnClick(tile);
        QCOMPARE(live.State.MeasuredMax, 0);
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 0);
    }

    // Closing the window while a cylinder is measured closes its file with what it received.
    void closingDuringAMeasurement() {
        LiveView& live = *FWindow->live;
        Start(live);
        Feed(live, {{10, 0}, {20, 5}, {30, 10}});
        FTest->FormClose();
        QVERIFY(!FTest->Measuring());
        QFile onDisk(FTest->CylinderFile(1));
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QCOMPARE(onDisk.size(), qint64(6 + 3 * 2));
    }

    // Selecting: a tile with a curve shows it and its maximum; one without clears the chart; while a
    // cylinder is measured the selection stays.
    void selectingTiles() {
        LiveView& live = *FWindow->live;
        Start(live);
        Feed(live, {{10, 0}, {70, 5}, {30, 10}});
        Feed(live, {{1, 10005}});
        Tfr* first = FTest->CilFrames[0];
        Tfr* second = FTest->CilFrames[1];
        FTest->frameOnClick(second);
        QCOMPARE(FTest->CurrentCil, 2);
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 0);
        QCOMPARE(live.State.MeasuredMax, 0);
        FTest->frameOnClick(first);
        QCOMPARE(FTest->CurrentCil, 1);
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 3);
        QCOMPARE(live.State.MeasuredMax, 70);
        QCOMPARE(Comment(first), QStringLiteral("70"));

        FTest->frameOnClick(second);
        Start(live);
        FTest->frameOnClick(first);
        QCOMPARE(FTest->CurrentCil, 2);
    }

    // A kept test with cylinders 1 and 3 whole: those two are done, cylinder 3 is selected and shown,
    // the others are cleared, also cylinder 2 whose writer never finished its header and cylinder 5
    // shorter than a header; the test counts as loaded.
    void keptTestLoaded() {
        LiveView& live = *FWindow->live;
        const QString folder = FFolder->filePath("kept");
        QVERIFY(QDir().mkpath(folder));
        for (const auto& [index, maximum] : {std::pair{0, 120}, std::pair{1, -1}, std::pair{2, 95}}) {
            CreateBinLog(QDir(folder).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(index)));
            for (int k = 0; k < 50; ++k)
                WriteBinWord(uint16_t(k));
            if (maximum >= 0)
                WriteBinHeader(10100, uint16_t(maximum));
            CloseBinWrite();
        }
        QFile shorter(QDir(folder).filePath("Compres_cil_4.cprs"));
        QVERIFY(shorter.open(QIODevice::WriteOnly) && shorter.write("\x10\x27\0", 3) == 3);
        shorter.close();
        FWindow->Find<QToolButton>("sbPres")->click();
        FTest->LogCompresToChart(folder);
        QVERIFY(FWindow->Find<QToolButton>("sbCompres")->isChecked());
        const QList<stFrame> states = {stOK, stError, stOK, stError, stError, stError};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(FTest->CilFrames[i]->Status(), states[i]);
        QCOMPARE(FTest->CurrentCil, 3);
        QCOMPARE(live.State.MeasuredMax, 95);
        QCOMPARE(Comment(FTest->CilFrames[1]), QStringLiteral("0"));
        QCOMPARE(FTest->CilFrames[0]->PressureMAX, 120);
        QVERIFY(FTest->i_not_add_to_history);
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 50);
        // The two files that could not be used are named in one message.
        QCOMPARE(FWarnings.size(), 1);
        QVERIFY(FWarnings.first().contains(QStringLiteral("Цилиндр 2")) &&
                FWarnings.first().contains(QStringLiteral("Цилиндр 5")));
    }

    // "New dimension": No changes nothing, Yes clears every tile and mark. The marks of the report.
    void newTestAndMarks() {
        LiveView& live = *FWindow->live;
        Start(live);
        Feed(live, {{10, 0}, {60, 5}});
        Feed(live, {{1, 10005}});
        FWindow->Find<QToolButton>("sbCilShit")->click();
        QVERIFY(FTest->Faulty[0]);
        FWindow->Find<QToolButton>("sbCilOk")->click();
        QVERIFY(!FTest->Faulty[0]);
        FWindow->Find<QToolButton>("sbCilShit")->click();

        // The cylinder was never kept: the one question is whether to keep it first.
        FTest->Ask = [](const QString&, const QString&) { return false; };
        FWindow->Find<QToolButton>("sb_new_compress")->click();
        QCOMPARE(FTest->CilFrames[0]->Status(), stOK);
        FTest->AskKeep = [](const QString&) { return CompressionTest::KeepAnswer::Discard; };
        FWindow->Find<QToolButton>("sb_new_compress")->click();
        QCOMPARE(FTest->CilFrames[0]->Status(), stError);
        QVERIFY(FTest->CilFrames[0]->i_patch_bin.isEmpty());
        QVERIFY(!FTest->Faulty[0]);
        QCOMPARE(FTest->CurrentCil, 1);
        QCOMPARE(live.State.MeasuredMax, 0);
    }

    // "Сравнить цилиндры" opens the comparison of the finished cylinders; while it is open it follows
    // the test (a cylinder finished, the test cleared); its threshold is kept with the settings.
    void comparisonFollowsTheTest() {
        LiveView& live = *FWindow->live;
        Start(live);
        Feed(live, {{10, 0}, {20, 5}, {40, 10}, {30, 15}});
        Feed(live, {{1, 10005}});
        FWindow->Find<QToolButton>("sbCompareCil")->click();
        CylinderCompareView* view = FTest->CompareView();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->Chart().CurveCount(), 1);
        QCOMPARE(view->Chart().PointCount(0), 4);
        QCOMPARE(view->Bars().SlotText(1), QStringLiteral("40 бар · 100 %"));
        QCOMPARE(view->Bars().SlotText(2), QStringLiteral("нет измерения"));

        FTest->frameOnClick(FTest->CilFrames[1]);
        Start(live);
        QCOMPARE(view->Chart().CurveCount(), 1);
        Feed(live, {{10, 0}, {30, 5}, {20, 10}});
        Feed(live, {{1, 10005}});
        QCOMPARE(view->Chart().CurveCount(), 2);
        QCOMPARE(view->Chart().CurveName(1), QStringLiteral("Цилиндр 2"));
        QCOMPARE(view->Bars().SlotText(2), QStringLiteral("30 бар · 75 % — ниже порога"));

        view->Threshold().setValue(70);
        QCOMPARE(FTest->FaultyShare(), 70);
        QCOMPARE(view->Bars().SlotText(2), QStringLiteral("30 бар · 75 %"));
        CompareSettings stored;
        QVERIFY(LoadCompareSettings(stored));
        QCOMPARE(stored.FaultyShare, 70);
        QCOMPARE(FTest->Comparison().Threshold(), 70);

        FTest->ClearCompressMeasure();
        QCOMPARE(view->Chart().CurveCount(), 0);
        QCOMPARE(view->Bars().SlotText(1), QStringLiteral("нет измерения"));
    }

    // A test is kept once: exporting it again keeps nothing more, until its cylinders change (a new
    // measurement, a new test). A test with no finished cylinder keeps nothing, not even a folder.
    void keptOnceUntilItsCylindersChange_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another cylinder measured") << "measure";
        QTest::newRow("a new test") << "new test";
    }
    void keptOnceUntilItsCylindersChange() {
        QFETCH(QString, change);
        LiveView& live = *FWindow->live;
        TFLogHistory history;
        const QString compres = FFolder->filePath("files/logs/compres");
        auto kept = [&] { return QDir(compres).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        auto entries = [&] { return HistoryReadEntries(history.i_history_compress_patch).size(); };
        QString error;

        QCOMPARE(FTest->ArchiveFinished("nothing", history, &error), QString());
        QCOMPARE(kept(), 0);
        QCOMPARE(entries(), 0);

        Start(live);
        Feed(live, {{10, 0}, {60, 5}});
        Feed(live, {{1, 10005}});
        const QString first = FTest->ArchiveFinished("Golf", history, &error);
        QVERIFY(!first.isEmpty());
        QCOMPARE(FTest->ArchiveFinished("Golf", history, &error), QString());
        QCOMPARE(FTest->ArchiveFinished("Golf", history, &error), QString());
        QCOMPARE(kept(), 1);
        QCOMPARE(entries(), 1);
        QVERIFY(error.isEmpty());

        if (change == "new test") {
            FTest->ClearCompressMeasure();
            QCOMPARE(FTest->ArchiveFinished("Golf", history, &error), QString());
            QCOMPARE(kept(), 1);
        } else {
            FTest->frameOnClick(FTest->CilFrames[1]);
        }
        Start(live);
        Feed(live, {{10, 0}, {70, 5}});
        Feed(live, {{1, 10005}});
        const QString second = FTest->ArchiveFinished("Golf", history, &error);
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(kept(), 2);
        QCOMPARE(entries(), 2);
        QCOMPARE(QDir(second).entryList(QDir::Files).size(), change == "new test" ? 1 : 2);
        QCOMPARE(FTest->ArchiveFinished("Golf", history, &error), QString());
        QCOMPARE(kept(), 2);
    }

    // A working folder that cannot be made ends the start with a message naming it.
    void workingFolderThatCannotBeMade() {
        QFile blocker(FFolder->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FTest->i_write_bin_compress = FFolder->filePath("blocker/compress/");
        try {
            FTest->PrepareCylinder();
            QFAIL("the start went on without its folder");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("blocker"), e.what());
        }
        QVERIFY(!FTest->Measuring());
    }

    // Loading a kept test: every tile is cleared first, and a cylinder whose file cannot be used has no
    // result and says why, while the others load; such a cylinder is never the comparison's reference.
    // Test A (six cylinders about 1,100) is on the tiles before test B is opened.
    void loadingFaults_data() {
        QTest::addColumn<QString>("fault"); // of cylinder 2 of test B
        QTest::addColumn<bool>("reason");   // the tile and the message say why
        QTest::newRow("cylinder file truncated") << "truncated" << true;
        QTest::newRow("zero-length") << "empty" << true;
        QTest::newRow("unfinished header") << "unfinished" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("duration 0") << "duration 0" << true;
        QTest::newRow("loaded after another test") << "none" << false;
    }
    void loadingFaults() {
        QFETCH(QString, fault);
        QFETCH(bool, reason);
        LiveView& live = *FWindow->live;
        const QString a = FFolder->filePath("a");
        for (int i = 0; i < 6; ++i)
            WriteCylinder(a, i, 1100 + 10 * i, 10100);
        QStringList warnings;
        FTest->Warn = [&warnings](const QString&, const QString& text) { warnings << text; };
        FTest->LogCompresToChart(a);
        QVERIFY(warnings.isEmpty());
        QCOMPARE(FTest->CilFrames[1]->PressureMAX, 1110);

        const QString b = FFolder->filePath("b");
        WriteCylinder(b, 0, 900, 10100);
        const QString second = QDir(b).filePath("Compres_cil_1.cprs");
        if (fault == "truncated") {
            WriteCylinder(b, 1, 950, 10100);
            QVERIFY(QFile::resize(second, 3));
        } else if (fault == "empty") {
            QFile file(second);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (fault == "unfinished") {
            WriteCylinder(b, 1, 950, -1);
        } else if (fault == "duration 0") {
            WriteCylinder(b, 1, 950, 0);
        } else if (fault == "none") {
            WriteCylinder(b, 1, 950, 10100);
        }
        FTest->LogCompresToChart(b);

        Tfr* tile = FTest->CilFrames[1];
        if (fault == "none") {
            QCOMPARE(tile->Status(), stOK);
            QCOMPARE(tile->PressureMAX, 950);
        } else {
            QCOMPARE(tile->Status(), stError);
            QVERIFY(!tile->Finish);
            QCOMPARE(tile->PressureMAX, 0);
            QCOMPARE(Comment(tile), QStringLiteral("0"));
            QVERIFY(tile->i_patch_bin.isEmpty());
            QCOMPARE(!tile->Note.isEmpty(), reason);
        }
        QCOMPARE(warnings.size(), reason ? 1 : 0);
        if (reason)
            QVERIFY2(warnings.first().contains(QStringLiteral("Цилиндр 2")), qPrintable(warnings.first()));
        // Test A's other cylinders are gone: nothing of it is shown, finished or reported.
        QCOMPARE(FTest->CilFrames[0]->PressureMAX, 900);
        for (int i = 2; i < 6; ++i) {
            QCOMPARE(FTest->CilFrames[i]->Status(), stError);
            QCOMPARE(FTest->CilFrames[i]->PressureMAX, 0);
            QVERIFY(FTest->CilFrames[i]->i_patch_bin.isEmpty());
        }
        const CylinderComparison comparison = FTest->Comparison();
        QCOMPARE(comparison.Best(), fault == "none" ? 950 : 900);
        QCOMPARE(comparison.Cylinder(1).share, std::optional<int>(fault == "none" ? 94 : 100));
        QCOMPARE(FTest->CurrentCil, fault == "none" ? 2 : 1);
        QCOMPARE(live.State.MeasuredMax, fault == "none" ? 950 : 900);
    }

    // The comparison never takes an unfinished file's 65535 as the best cylinder, even from a tile that
    // says it is finished.
    void unfinishedFileIsNeverTheReference() {
        const QString folder = FFolder->filePath("c");
        WriteCylinder(folder, 0, 1000, 10100);
        WriteCylinder(folder, 1, 1200, -1);
        std::array<CylinderSource, 6> sources{};
        sources[0] = {true, 1000, QDir(folder).filePath("Compres_cil_0.cprs")};
        sources[1] = {true, 65535, QDir(folder).filePath("Compres_cil_1.cprs")};
        const CylinderComparison comparison = CylinderComparison::Build(sources, 5, 80);
        QCOMPARE(comparison.Best(), 1000);
        QVERIFY(!comparison.Cylinder(2).finished);
        QVERIFY(!comparison.Cylinder(2).error.isEmpty());
        QCOMPARE(comparison.Cylinder(1).share, std::optional<int>(100));
        QVERIFY(!comparison.Cylinder(1).faulty);
    }

    // What the user may do while Start waits for the start level or a cylinder is measured: the mode
    // buttons stay disabled, and neither a kept test nor a new test takes the tiles (the user is told).
    void actionsDuringAMeasurement_data() {
        QTest::addColumn<bool>("running"); // the curve runs, or Start waits for the start level
        QTest::addColumn<QString>("action");
        for (const bool running : {false, true}) {
            const QString state = running ? "measuring: " : "Start waits: ";
            QTest::newRow(qPrintable(state + "switch mode")) << running << "mode";
            QTest::newRow(qPrintable(state + "open a kept test")) << running << "open";
            QTest::newRow(qPrintable(state + "new measurement")) << running << "new";
        }
    }
    void actionsDuringAMeasurement() {
        QFETCH(bool, running);
        QFETCH(QString, action);
        LiveView& live = *FWindow->live;
        const QString kept = FFolder->filePath("kept");
        WriteCylinder(kept, 0, 1000, 10100);
        FTest->frameOnClick(FTest->CilFrames[2]);
        if (running) {
            Start(live);
            Feed(live, {{10, 0}, {20, 5}});
        } else {
            FWindow->Find<QToolButton>("sbPusk")->click();
            QVERIFY(FWindow->Settle());
            QVERIFY(!live.State.i_pusk_lock);
        }
        QStringList warnings;
        FTest->Warn = [&warnings](const QString&, const QString& text) { warnings << text; };
        FTest->Ask = [](const QString&, const QString&) { return true; };
        for (const char* mode : {"sbPres", "sbRazr", "sbCompres"})
            QVERIFY2(!FWindow->Find<QToolButton>(mode)->isEnabled(), mode);
        if (action == "mode") {
            // Disabled buttons take no click; the switch itself, asked for all the same, is refused.
            FWindow->Find<QToolButton>("sbPres")->setChecked(true);
            live.Poll().btPres();
            QVERIFY(FWindow->Find<QToolButton>("sbCompres")->isChecked());
        } else if (action == "open") {
            QVERIFY(!FTest->MayReplaceTest());
            QCOMPARE(warnings.size(), 1);
        } else {
            FWindow->Find<QToolButton>("sb_new_compress")->click();
        }
        QVERIFY(FWindow->Find<QToolButton>("sbPusk")->isChecked());
        QCOMPARE(FTest->CurrentCil, 3);
        QCOMPARE(FTest->CilFrames[2]->Status(), stRefrash);
        QCOMPARE(FTest->CilFrames[2]->i_patch_bin, FTest->CylinderFile(3));
        // Released, the modes are free again and the tile clicks work.
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        QVERIFY(FWindow->Find<QToolButton>("sbPres")->isEnabled());
        FTest->frameOnClick(FTest->CilFrames[0]);
        QCOMPARE(FTest->CurrentCil, 1);
    }

    // A cylinder file that cannot be created: the error goes on, the tile keeps what it showed, Start
    // comes up, the modes are free and nothing is measured.
    void cylinderFileThatCannotBeCreated() {
        LiveView& live = *FWindow->live;
        FTest->frameOnClick(FTest->CilFrames[1]);
        QVERIFY(QDir().mkpath(FTest->CylinderFile(2))); // a folder in the file's place
        FWindow->Find<QToolButton>("sbPusk")->setChecked(true);
        bool thrown = false;
        try {
            live.Poll().sbPuskClick();
        } catch (const std::exception&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!FTest->Measuring());
        QCOMPARE(FTest->CilFrames[1]->Status(), stError);
        QVERIFY(FTest->CilFrames[1]->i_patch_bin.isEmpty());
        QVERIFY(!FWindow->Find<QToolButton>("sbPusk")->isChecked());
        QVERIFY(FWindow->Find<QToolButton>("sbPres")->isEnabled());
        FTest->frameOnClick(FTest->CilFrames[0]);
        QCOMPARE(FTest->CurrentCil, 1);
    }

    // Samples the instrument took but that never arrived (dropped on a slow bus) are not spread over
    // the time: the file covers what arrived at the instrument's rate, and the cylinder is marked
    // incomplete.
    void samplesThatNeverArrived() {
        LiveView& live = *FWindow->live;
        QStringList notices;
        FTest->Notice = [&notices](const QString& text) { notices << text; };
        Start(live);
        Feed(live, {{10, 0}, {20, 5}, {30, 10}});
        Feed(live, {{40, 3000}, {50, 3005}}); // 2,990 ms of samples lost
        Feed(live, {{1, 10005}});
        Tfr* tile = FTest->CilFrames[0];
        QVERIFY(tile->Finish);
        QVERIFY(tile->Incomplete);
        QVERIFY(!tile->Note.isEmpty());
        QVERIFY(Comment(tile).contains(QStringLiteral("⚠")));
        QCOMPARE(notices.size(), 1);
        const BinLogData log = ReadBinLog(FTest->CylinderFile(1));
        QCOMPARE(log.samples.size(), 5);
        QCOMPARE(log.durationMs, 25u);
        QCOMPARE(log.maximum, uint16_t(50));

        // Every sample there: the duration is the time that ended it, nothing is marked.
        FTest->frameOnClick(FTest->CilFrames[1]);
        Start(live);
        Feed(live, {{10, 0}, {20, 5}, {30, 10}});
        Feed(live, {{1, 10005}});
        QVERIFY(!FTest->CilFrames[1]->Incomplete);
        QCOMPARE(ReadBinLog(FTest->CylinderFile(2)).durationMs, 10005u);
    }

    // Stopped by hand: the bar is empty like the text.
    void stoppedByHandEmptiesTheBar() {
        LiveView& live = *FWindow->live;
        Start(live);
        Feed(live, {{10, 0}, {500, 5}});
        Tfr* tile = FTest->CilFrames[0];
        QVERIFY(tile->findChild<GradientBar*>()->Position() > 0);
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        QCOMPARE(tile->findChild<GradientBar*>()->Position(), 0);
    }

    // Finished cylinders nobody kept are not dropped without asking once: keep them in the history
    // first (the default), drop them, or stay.
    void unkeptCylindersAskOnce_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        for (const char* action : {"mode", "new", "open"}) {
            QTest::newRow(qPrintable(QString(action) + ", keep"))
                << action << int(CompressionTest::KeepAnswer::Keep);
            QTest::newRow(qPrintable(QString(action) + ", discard"))
                << action << int(CompressionTest::KeepAnswer::Discard);
            QTest::newRow(qPrintable(QString(action) + ", cancel"))
                << action << int(CompressionTest::KeepAnswer::Cancel);
        }
    }
    void unkeptCylindersAskOnce() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        LiveView& live = *FWindow->live;
        TFLogHistory history;
        int asked = 0;
        int otherQuestions = 0;
        FTest->AskKeep = [&](const QString&) {
            ++asked;
            return CompressionTest::KeepAnswer(answer);
        };
        FTest->Ask = [&](const QString&, const QString&) {
            ++otherQuestions;
            return true;
        };
        FTest->KeepInHistory = [&] { return !FTest->ArchiveFinished("Golf", history).isEmpty(); };
        Start(live);
        Feed(live, {{10, 0}, {60, 5}});
        Feed(live, {{1, 10005}});
        const QString kept = FFolder->filePath("kept");
        WriteCylinder(kept, 3, 700, 10100);

        if (action == "mode") {
            FWindow->Find<QToolButton>("sbPres")->click();
        } else if (action == "new") {
            FWindow->Find<QToolButton>("sb_new_compress")->click();
        } else if (FTest->MayReplaceTest()) {
            FTest->LogCompresToChart(kept);
        }
        QCOMPARE(asked, 1);
        QCOMPARE(otherQuestions, 0);
        const bool goesOn = CompressionTest::KeepAnswer(answer) != CompressionTest::KeepAnswer::Cancel;
        QCOMPARE(HistoryReadEntries(history.i_history_compress_patch).size(),
                 CompressionTest::KeepAnswer(answer) == CompressionTest::KeepAnswer::Keep ? 1 : 0);
        QCOMPARE(FTest->CilFrames[0]->Finish, !goesOn);
        QCOMPARE(FWindow->Find<QToolButton>("sbCompres")->isChecked(), action != "mode" || !goesOn);
        // Once answered, the same cylinders are not asked about again.
        if (!goesOn) {
            FTest->AskKeep = [&](const QString&) {
                ++asked;
                return CompressionTest::KeepAnswer::Cancel;
            };
            FTest->MayReplaceTest();
            QCOMPARE(asked, 2);
        }
    }

    // The test on the tiles deleted from the history with its folder: the tiles are cleared and the
    // chart shows none of its curves.
    void deletedTestLeavesTheTiles() {
        LiveView& live = *FWindow->live;
        const QString kept = FFolder->filePath("kept");
        WriteCylinder(kept, 0, 1000, 10100);
        WriteCylinder(kept, 2, 1050, 10100);
        FTest->LogCompresToChart(kept);
        QVERIFY(FTest->CilFrames[2]->Finish);
        FTest->FoldersDeleted({FFolder->filePath("other")});
        QVERIFY(FTest->CilFrames[2]->Finish);
        QVERIFY(QDir(kept).removeRecursively());
        FTest->FoldersDeleted({kept});
        for (Tfr* tile : std::as_const(FTest->CilFrames)) {
            QVERIFY(!tile->Finish);
            QVERIFY(tile->i_patch_bin.isEmpty());
        }
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 0);
        QVERIFY(live.Chart().CurveSource().isEmpty());
    }

    // The CSV button, made in code beside the form's buttons, follows a language switch as they do.
    void csvButtonFollowsTheLanguage() {
        auto* csv = FWindow->Find<QToolButton>("sbCilCsv");
        QCOMPARE(csv->text(), QStringLiteral("Экспорт теста в CSV"));
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        const QString english = csv->text();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(english, QStringLiteral("Export the test to CSV"));
        QCOMPARE(csv->text(), QStringLiteral("Экспорт теста в CSV"));
    }

    // The whole test as one CSV: a time column and a column per measured cylinder, each on its own time
    // from its own start; a shorter curve leaves its cells empty once it has ended.
    void testAsOneCsv() {
        const QString kept = FFolder->filePath("kept");
        QVERIFY(QDir().mkpath(kept));
        auto write = [&](int index, const QVector<uint16_t>& samples, uint32_t duration) {
            CreateBinLog(QDir(kept).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(index)));
            for (uint16_t v : samples)
                WriteBinWord(v);
            WriteBinHeader(duration, *std::max_element(samples.cbegin(), samples.cend()));
            CloseBinWrite();
        };
        write(0, {1, 2, 3, 4}, 40);      // 10 ms apart
        write(2, {7, 8}, 40);            // 20 ms apart
        WriteCylinder(kept, 4, 900, -1); // unfinished: no column
        FTest->LogCompresToChart(kept);
        const QString csv = FFolder->filePath("test.csv");
        FTest->ExportTestCsv(csv);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(file.readAll()), QStringLiteral("time_s,cylinder_1,cylinder_3\n"
                                                                     "0.000000,1,7\n"
                                                                     "0.010000,2,8\n"
                                                                     "0.020000,3,8\n"
                                                                     "0.030000,4,\n"));
        QCOMPARE(CompressionTest::FolderColumns(kept).size(), 2);
        // Exported, the cylinders are kept in a file of the user's: no question before a new test.
        int asked = 0;
        FTest->AskKeep = [&](const QString&) {
            ++asked;
            return CompressionTest::KeepAnswer::Cancel;
        };
        QVERIFY(FTest->MayReplaceTest());
        QCOMPARE(asked, 0);

        // The same test straight from the history: named after it, the same file; a folder without a
        // usable cylinder says so and asks for no file.
        QStringList suggested;
        FTest->ChooseCsvFile = [&](const QString& name) {
            suggested << name;
            return FFolder->filePath("history.csv");
        };
        FTest->ExportFolderCsv(kept, QStringLiteral(" Golf "));
        QCOMPARE(suggested, QStringList{"Golf.csv"});
        QFile fromHistory(FFolder->filePath("history.csv"));
        QVERIFY(fromHistory.open(QIODevice::ReadOnly));
        file.seek(0);
        QCOMPARE(fromHistory.readAll(), file.readAll());
        const QString empty = FFolder->filePath("empty");
        QVERIFY(QDir().mkpath(empty));
        FWarnings.clear();
        FTest->ExportFolderCsv(empty, QString());
        QCOMPARE(suggested.size(), 1);
        QCOMPARE(FWarnings.size(), 1);
    }

    // A test written by another program at about 1,100 is drawn on a scale that fits it, the tiles'
    // bars on the scale of the test's highest cylinder; a live curve goes back to the sensor's scale.
    // The axes carry their units.
    void storedCurvesFitTheScale() {
        LiveView& live = *FWindow->live;
        QCPAxis* values = live.Chart().Chart()->yAxis;
        const double sensorTop = values->range().upper;
        QVERIFY(sensorTop < 1000);
        const QString kept = FFolder->filePath("windows");
        WriteCylinder(kept, 0, 1100, 10100);
        WriteCylinder(kept, 1, 550, 10100);
        FTest->LogCompresToChart(kept);
        QVERIFY2(values->range().upper >= 1100 && values->range().upper <= 1500,
                 qPrintable(QString::number(values->range().upper)));
        FTest->frameOnClick(FTest->CilFrames[1]);
        QCOMPARE(values->range().upper, double(ChartView::FittedTop(1100)));
        GradientBar* first = FTest->CilFrames[0]->findChild<GradientBar*>();
        GradientBar* second = FTest->CilFrames[1]->findChild<GradientBar*>();
        QCOMPARE(first->Max(), second->Max());
        QCOMPARE(second->Position() * 2, first->Position());
        QCOMPARE(live.Chart().Chart()->xAxis->label(), QStringLiteral("с"));
        QVERIFY(!values->label().isEmpty());

        FTest->frameOnClick(FTest->CilFrames[2]);
        Start(live);
        QCOMPARE(values->range().upper, sensorTop);
    }

    // Opened from the history, a test of six cylinders at up to 1,250 (far above the sensor's scale)
    // gives each cylinder a report picture with its curve on it: the rise and the plateau, which
    // lies in the right half of the picture, all on the scale of the test's highest cylinder, so that
    // a higher cylinder's plateau lies higher.
    void historyTestPicturesShowTheCurves() {
        LiveView& live = *FWindow->live;
        const QString kept = FFolder->filePath("windows6");
        const QList<int> maxima = {1150, 1250, 800, 1200, 950, 1100};
        for (int i = 0; i < maxima.size(); ++i)
            WriteCylinder(kept, i, maxima[i], 10100);
        FTest->LogCompresToChart(kept);
        QVERIFY(FWarnings.isEmpty());
        const QColor curve = live.Chart().Chart()->graph(ChartView::Curve)->pen().color();
        QList<int> tops;
        for (int i = 0; i < maxima.size(); ++i) {
            const QString path = live.Chart().ReportPicturePath(QStringLiteral("pressure_%1").arg(i + 1));
            const QImage picture(path);
            QVERIFY2(!picture.isNull(), qPrintable(path));
            int inRightHalf = 0;
            int top = picture.height();
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixelColor(x, y) == curve) {
                        top = std::min(top, y);
                        if (x > picture.width() / 2)
                            ++inRightHalf;
                    }
            const QString which = QStringLiteral("cylinder %1: %2 curve pixels in the right half, top at %3")
                                      .arg(i + 1)
                                      .arg(inRightHalf)
                                      .arg(top);
            QVERIFY2(inRightHalf > 50, qPrintable(which));
            tops << top;
        }
        for (int i = 0; i < maxima.size(); ++i)
            for (int j = 0; j < maxima.size(); ++j)
                if (maxima[i] > maxima[j])
                    QVERIFY2(tops[i] < tops[j], qPrintable(QStringLiteral("cylinder %1 (%2) drawn at row %3, cylinder "
                                                                          "%4 (%5) at row %6")
                                                               .arg(i + 1)
                                                               .arg(maxima[i])
                                                               .arg(tops[i])
                                                               .arg(j + 1)
                                                               .arg(maxima[j])
                                                               .arg(tops[j])));
    }

private:
    // Start pressed, and the first poll above the start level starts the curve.
    void Start(LiveView& live) {
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        FClock.Advance(50);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        FWindow->Find<QTimer>("tim_g")->stop();
    }
    // A cylinder file of a kept test: 50 samples rising to maximum; duration -1 leaves the header
    // unfinished.
    static void WriteCylinder(const QString& folder, int index, int maximum, qint64 duration) {
        QVERIFY(QDir().mkpath(folder));
        CreateBinLog(QDir(folder).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(index)));
        for (int k = 0; k < 50; ++k)
            WriteBinWord(uint16_t(maximum * std::min(k, 25) / 25));
        if (duration >= 0)
            WriteBinHeader(uint32_t(duration), uint16_t(maximum));
        CloseBinWrite();
    }
    void Feed(LiveView& live, const QList<QPair<uint32_t, uint32_t>>& samples) {
        const QByteArray batch = Batch(samples);
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(batch.constData()), uint32_t(batch.size()));
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<LiveWindow> FWindow;
    std::unique_ptr<CompressionTest> FTest;
    QStringList FWarnings;
};

QTEST_MAIN(TestCompressionTest)
#include "tst_compressiontest.moc"
