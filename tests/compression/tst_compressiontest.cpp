// SPDX-License-Identifier: GPL-3.0-or-later
// The compression test on the live view with the simulated instrument: a cylinder measured from the
// start level to the end of the window, stopped by hand, the tiles selected, a kept test loaded, a new
// test, the marks, a test kept once. Batches are handed to the poll by hand, so their times are the
// test's own.
#include "compression/CompareView.h"
#include "compression/CompressionTest.h"
#include "compression/FrameStatus.h"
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

        FTest->Ask = [](const QString&, const QString&) { return false; };
        FWindow->Find<QToolButton>("sb_new_compress")->click();
        QCOMPARE(FTest->CilFrames[0]->Status(), stOK);
        FTest->Ask = [](const QString&, const QString&) { return true; };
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
    void Feed(LiveView& live, const QList<QPair<uint32_t, uint32_t>>& samples) {
        const QByteArray batch = Batch(samples);
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(batch.constData()), uint32_t(batch.size()));
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<LiveWindow> FWindow;
    std::unique_ptr<CompressionTest> FTest;
};

QTEST_MAIN(TestCompressionTest)
#include "tst_compressiontest.moc"
