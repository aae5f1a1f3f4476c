// SPDX-License-Identifier: GPL-3.0-or-later
// The live view on its own, with the simulated instrument: the live poll and the chart poll driven by
// hand with the simulator's clock, the displays, the modes and the start button, the chart batches and
// the sensor list. No main window: the controls come from a plain window with the same names.
#include "core/LanguageDispatcher.h"
#include "core/SettingsStore.h"
#include "device/FitureFun.h"
#include "device/Readings.h"
#include "live/ChartView.h"
#include "live/DisplayFormat.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "live/Playback.h"
#include "logs/WriteBinLog.h"
#include "live/SensorSelection.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"
#include "tests/common/ChartBatch.h"
#include "tests/common/TestFolder.h"
#include "tests/live/LiveWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <qcustomplot.h>
#include <stdexcept>
#include <unistd.h>

// Pixels of the chart as shown on screen in the colour of the maximum line's caption, in the band
// above the bottom of the plot where the captions stand at the start.
int CaptionPixels(QCustomPlot* chart) {
    const QImage shown = chart->grab().toImage();
    const QColor colour = chart->graph(ChartView::MaxLine)->pen().color();
    const QRect plot = chart->axisRect()->rect();
    int count = 0;
    for (int y = plot.bottom() - 20; y < plot.bottom() - 2; ++y)
        for (int x = plot.left(); x < plot.right(); ++x)
            count += shown.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    return count;
}

class TestLiveView : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FWindow = std::make_unique<LiveWindow>(*FBus);
    }

    void cleanup() {
        FWindow.reset();
        FBus.reset();
        FFolder.reset();
    }

    void aMissingControlIsReported() {
        delete FWindow->Find<QSpinBox>("SE_Range");
        try {
            LiveView live(FWindow->window, FWindow->link, FWindow->settings);
            QFAIL("a live view without its start-level control was built");
        } catch (const std::logic_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("SE_Range"), e.what());
        }
    }

    void startWithNoInstrument() {
        LiveView& live = FWindow->Start();
        QCOMPARE(FWindow->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("----"));
        QVERIFY(!FWindow->Find<QWidget>("sbPusk")->isEnabled());
        FBus->ClearTraffic();
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(FBus->Traffic().isEmpty());
    }

    void displayTexts() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(-5);
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FClock.Advance(50);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(FWindow->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("   -5"));
        QCOMPARE(FWindow->Find<SegmentDisplay>("MaxPres")->text(), QStringLiteral("-    5"));
        // A maximum whose status is not valid leaves the display as it is.
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetConstantPressure(7); });
        FWindow->Find<SegmentDisplay>("MaxPres")->setText("kept");
        FWindow->Send([](TUSBFiture& usb) { SetPressureMax(usb, 0); });
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(FWindow->Find<SegmentDisplay>("MaxPres")->text(), QStringLiteral("kept"));
        QCOMPARE(FWindow->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("    7"));

        QCOMPARE(FormatCurrentPressure(DecodePressure(0x8005)), QStringLiteral("   -5"));
        QCOMPARE(FormatMaxPressure(DecodePressure(0x8005)), QStringLiteral("-    5"));
        QCOMPARE(FormatMaxPressure(DecodePressure(0x0005)), QStringLiteral("    5"));
    }

    void vacuumStartsTheCurveOnTheFirstNegativeReading() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(3);
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FWindow->Find<QToolButton>("sbRazr")->click();
        QVERIFY(FWindow->Settle());
        FWindow->Find<QSpinBox>("SE_Range")->setValue(1000);
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        QVERIFY(FWindow->Find<QToolButton>("sbPusk")->isChecked());
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(!live.State.i_pusk_lock);
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetConstantPressure(-2); });
        FBus->ClearTraffic();
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(live.State.i_pusk_lock);
        QVERIFY(Sent(*FBus).contains("3/7:1"));
        QVERIFY(FWindow->Find<QTimer>("tim_g")->isActive());
        QCOMPARE(FWindow->Find<QToolButton>("sbPusk")->text(), QStringLiteral("Стоп"));
        QVERIFY(!FWindow->Find<QWidget>("sbPres")->isEnabled());
        QVERIFY(!FWindow->Find<ZoomScrollBar>("sb_horiz")->isVisible());

        // Released: the curve stops.
        FBus->ClearTraffic();
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        QVERIFY(!live.State.i_pusk_lock);
        QVERIFY(Sent(*FBus).contains("3/7:0"));
        QVERIFY(!FWindow->Find<QTimer>("tim_g")->isActive());
        QCOMPARE(FWindow->Find<QToolButton>("sbPusk")->text(), QStringLiteral("Пуск"));
    }

    void chartBatches() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FWindow->Find<QToolButton>("sbPres")->click();
        QVERIFY(FWindow->Settle());
        QCPGraph* curve = live.Chart().Chart()->graph(0);

        // Whole samples only; bytes of a partial sample are ignored.
        curve->data()->clear();
        QByteArray one = Batch({{100, 1000}}, 7);
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(one.constData()), uint32_t(one.size()));
        QCOMPARE(curve->dataCount(), 1);
        QCOMPARE(curve->data()->constBegin()->key, 1.0);

        QList<QPair<uint32_t, uint32_t>> samples;
        for (int i = 0; i < 599; ++i)
            samples << qMakePair(uint32_t(i), uint32_t(2000 + i * 5));
        curve->data()->clear();
        QByteArray full = Batch(samples, 7);
        QCOMPARE(full.size(), 4799);
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(full.constData()), uint32_t(full.size()));
        QCOMPARE(curve->dataCount(), 599);

        // A first batch at 12.5 s with a 10 s sweep shows 2.5 .. 12.5 s.
        curve->data()->clear();
        QByteArray late = Batch({{5, 12500}, {6, 12505}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(late.constData()), uint32_t(late.size()));
        QCOMPARE(live.Chart().Chart()->xAxis->range().lower, 2.5);
        QCOMPARE(live.Chart().Chart()->xAxis->range().upper, 12.5);
        // The window keeps 1.2 sweeps of points back from the newest, whatever the curve held before:
        // a curve emptied while running grows back to a full sweep.
        QByteArray next = Batch({{7, 12600}, {8, 12605}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(next.constData()), uint32_t(next.size()));
        QCOMPARE(curve->dataCount(), 4);
        QCOMPARE(curve->data()->constBegin()->key, 12.5);
        // Exactly 1.2 sweeps on: nothing is dropped yet; beyond it, what lies further back goes.
        curve->data()->clear();
        QList<QPair<uint32_t, uint32_t>> sweep;
        for (uint32_t t = 0; t <= 11000; t += 1000)
            sweep << qMakePair(t, t);
        QByteArray first = Batch(sweep);
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(first.constData()), uint32_t(first.size()));
        QByteArray atLimit = Batch({{1, 12000}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(atLimit.constData()), uint32_t(atLimit.size()));
        QCOMPARE(curve->data()->constBegin()->key, 0.0);
        QByteArray past = Batch({{1, 12001}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(past.constData()), uint32_t(past.size()));
        QCOMPARE(curve->data()->constBegin()->key, 1.0);
        QCOMPARE(curve->dataCount(), 13);

        // Times that run backwards, within a batch or against the curve, are not drawn.
        curve->data()->clear();
        QByteArray back = Batch({{1, 1000}, {2, 900}, {3, 1100}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(back.constData()), uint32_t(back.size()));
        QCOMPARE(curve->dataCount(), 2);
        QByteArray older = Batch({{4, 1050}, {5, 1200}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(older.constData()), uint32_t(older.size()));
        QCOMPARE(curve->dataCount(), 3);
        QCOMPARE((curve->data()->constEnd() - 1)->key, 1.2);
        // A batch of a size the instrument never sends is no batch.
        QByteArray tooLong = Batch(QList<QPair<uint32_t, uint32_t>>(600, qMakePair(7u, 5000u)));
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(tooLong.constData()), uint32_t(tooLong.size()));
        QCOMPARE(curve->dataCount(), 3);
    }

    // One failed transfer anywhere in a tick of the live poll is no news: nothing is written to the
    // instrument because of it, neither in that tick nor in the next, and no display or list moves.
    void aFailedReadChangesNothing_data() {
        QTest::addColumn<int>("transfer");
        // Held maximum, maker, sensor index, battery and pressure: a command and its answer each.
        for (int transfer = 1; transfer <= 10; ++transfer)
            QTest::addRow("transfer %d", transfer) << transfer;
    }
    void aFailedReadChangesNothing() {
        QFETCH(int, transfer);
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(42);
            sim.SetBattery(3);
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        auto* current = FWindow->Find<SegmentDisplay>("CurentPres");
        auto* max = FWindow->Find<SegmentDisplay>("MaxPres");
        auto* battery = FWindow->Find<QLabel>("Batture");
        // Two ticks bring list, instrument and displays into step.
        FClock.Advance(50);
        for (int i = 0; i < 2; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
        }
        QCOMPARE(current->text(), QStringLiteral("   42"));
        QCOMPARE(max->text(), QStringLiteral("   42"));
        const int index = list->currentIndex();
        QVERIFY(index > 0);
        const QPixmap shown = battery->pixmap();
        const uint8_t maker = FWindow->settings.SenseMaker();

        FBus->ClearTraffic();
        FBus->FailTransferAt(transfer);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(current->text(), QStringLiteral("   42"));
        QCOMPARE(max->text(), QStringLiteral("   42"));
        QCOMPARE(list->currentIndex(), index);
        QCOMPARE(FWindow->settings.SenseMaker(), maker);
        QCOMPARE(battery->pixmap().cacheKey(), shown.cacheKey());
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        const QStringList sent = Sent(*FBus);
        QVERIFY2(std::none_of(sent.begin(), sent.end(), [](const QString& c) { return c.startsWith("3/"); }),
                 qPrintable(sent.join(' ')));
        QCOMPARE(list->currentIndex(), index);
    }

    // The instrument pulled out while a tick's reads are under way: the tick ends, the window says the
    // instrument has gone, and it works again when it is back.
    void unplugDuringAPoll() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(42);
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FBus->UnplugAtTransfer(5);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(!FWindow->link.Connected());
        QCOMPARE(FWindow->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("----"));
        FBus->PlugInstrument();
        QVERIFY(FWindow->Settle());
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(FWindow->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("   42"));
    }

    // With 50 ms per transfer a tick of the poll takes half a second on the device thread and a chart
    // read a tenth; the window's own timers keep firing all the while.
    void theWindowKeepsTurningOnASlowBus() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FWindow->Find<QToolButton>("sbPres")->click();
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        FBus->SetTransferDelayMs(50);
        FClock.Advance(50);
        int beats = 0;
        QTimer heart;
        heart.setInterval(1);
        connect(&heart, &QTimer::timeout, [&beats] { ++beats; });
        heart.start();

        live.Poll().Timer2Timer();
        QVERIFY(live.Poll().PollBusy());
        // The poll's ten transfers run on the device thread; this thread is back at once.
        QTRY_VERIFY_WITH_TIMEOUT(!live.Poll().PollBusy(), 5000);
        QVERIFY2(beats >= 10, qPrintable(QString::number(beats)));
        QVERIFY(live.State.i_pusk_lock);

        // The chart read alone, by hand.
        FWindow->Find<QTimer>("tim_g")->stop();
        QVERIFY(FWindow->Settle());
        FBus->ClearTraffic();
        beats = 0;
        FClock.Advance(200);
        live.Poll().GraficRead();
        QVERIFY(live.Poll().ChartBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!live.Poll().ChartBusy(), 5000);
        QVERIFY2(beats >= 2, qPrintable(QString::number(beats)));
        QVERIFY2(Sent(*FBus).contains("2/11"), qPrintable(Sent(*FBus).join(' ')));
    }

    void chartPollTakesOnlySizesBelow4800() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        FWindow->Find<QToolButton>("sbPres")->click();
        QVERIFY(FWindow->Settle());
        FWindow->Find<QToolButton>("sbPusk")->click();
        QVERIFY(FWindow->Settle());
        FClock.Advance(50);
        live.Poll().Timer2Timer(); // rail pressure is above the start level 0: the curve starts
        QVERIFY(FWindow->Settle());
        QVERIFY(live.State.i_pusk_lock);
        FClock.Advance(200);
        FBus->ClearTraffic();
        live.Poll().GraficRead();
        QVERIFY(FWindow->Settle());
        QCOMPARE(Sent(*FBus), QStringList({"2/10", "2/11"}));
        QVERIFY(live.Chart().Chart()->graph(0)->dataCount() >= 39);
        // Nothing waiting: no data asked for.
        FBus->ClearTraffic();
        live.Poll().GraficRead();
        QVERIFY(FWindow->Settle());
        QCOMPARE(Sent(*FBus), QStringList({"2/10"}));
    }

    void compressionBatchBeyondTheSweepEndsTheCylinder() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        QVERIFY(FWindow->Find<QToolButton>("sbCompres")->isChecked());
        int ended = 0, samples = 0;
        live.Poll().Hooks.CompressionBeyondSweep = [&](uint32_t) { ++ended; };
        live.Poll().Hooks.CompressionSample = [&](uint32_t, uint32_t) { ++samples; };
        QCPGraph* curve = live.Chart().Chart()->graph(0);
        curve->data()->clear();
        QByteArray inside = Batch({{10, 9000}, {11, 9005}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(inside.constData()), uint32_t(inside.size()));
        QCOMPARE(samples, 2);
        QByteArray beyond = Batch({{12, 10005}});
        live.Poll().GraficAdd(reinterpret_cast<const uint8_t*>(beyond.constData()), uint32_t(beyond.size()));
        QCOMPARE(ended, 1);
        QCOMPARE(samples, 2);
        QCOMPARE(curve->dataCount(), 2);
    }

    void sensorList() {
        // BOSCH: vacuum, 300 and 1800 bar.
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSensorTable(SenseMakerBosch, {0x01000064, 0x0101012C, 0x01010708});
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Разряжение"));
        QCOMPARE(list->itemText(1), QStringLiteral("300 бар"));
        QCOMPARE(list->itemText(2), QStringLiteral("1800 бар"));

        // Choosing 1800: axis 0..2160, 105 loaded at once, index and reset at the next poll.
        FBus->ClearTraffic();
        list->setCurrentIndex(2);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        QCOMPARE(live.Chart().Chart()->yAxis->range().upper, 2160.0);
        QCOMPARE(Sent(*FBus), QStringList({"3/2:105"}));
        FBus->ClearTraffic();
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        const QStringList poll = Sent(*FBus);
        QVERIFY(poll.indexOf("3/3:2") >= 0);
        QCOMPARE(poll.indexOf("3/2:0"), poll.indexOf("3/3:2") + 1);
        // That poll saw the instrument's sensor change and applied it once more; after the next one
        // list, instrument and poll agree.
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(live.State.SenseListTag, 0);
        FBus->ClearTraffic();
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(!Sent(*FBus).contains("3/3:2"));

        // 300 with no saved view shows its whole scale.
        list->setCurrentIndex(1);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        auto* bar = FWindow->Find<ZoomScrollBar>("sb_vert");
        QCOMPARE(live.Chart().Chart()->yAxis->range().upper, 360.0);
        QCOMPARE(bar->Maximum(), 360);
        QCOMPARE(bar->PageSize(), 360);
        // Choosing the same range again keeps the zoom.
        bar->setPageSize(90);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        QCOMPARE(bar->PageSize(), 90);

        // The saved view of the sensor comes back when it is chosen again.
        bar->setPosition(200);
        FWindow->Find<QSpinBox>("SE_Range")->setValue(40);
        live.Sensors().sb_save_senseClick();
        SensorView saved;
        QVERIFY(LoadSensorView("sense_bosch_300", saved));
        QCOMPARE(saved.VertPageSize, 90);
        QCOMPARE(saved.StartLevel, 40);
        list->setCurrentIndex(2);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        QCOMPARE(bar->Maximum(), 2160);
        list->setCurrentIndex(1);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        QCOMPARE(bar->PageSize(), 90);
        QCOMPARE(bar->Position(), 200);
        QCOMPARE(FWindow->Find<QSpinBox>("SE_Range")->value(), 40);
    }

    // Vacuum mode keeps the pressure sensor that was in use when it was entered, however often the
    // mode is applied again; pressure mode brings that sensor back.
    void vacuumKeepsThePressureSensor() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        FWindow->Find<QToolButton>("sbPres")->click();
        list->setCurrentIndex(2);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        FWindow->Find<QToolButton>("sbRazr")->click();
        QVERIFY(FWindow->Settle());
        QCOMPARE(list->currentIndex(), 0);
        FWindow->Find<QToolButton>("sbRazr")->click();
        QVERIFY(FWindow->Settle());
        FWindow->Find<QToolButton>("sbPres")->click();
        QVERIFY(FWindow->Settle());
        QCOMPARE(list->currentIndex(), 2);
    }

    // The list closed without a choice (Escape) leaves the poll following the instrument, as a
    // choice with the mouse does.
    void escapeClosesTheSensorListWithoutAChoice() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        const int chosen = list->currentIndex();
        list->showPopup();
        QVERIFY(!live.State.SensePollEnabled);
        QVERIFY(FWindow->Settle());
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QVERIFY(live.State.SensePollEnabled);
        QCOMPARE(list->currentIndex(), chosen);
    }

    // The instrument going away while the curve runs: the curve stops and the start button is released
    // (one press starts it again when the instrument is back), the mode buttons come back, and the
    // chart is drawn again without the captions that need the instrument.
    void unplugStopsTheCurve() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* chart = live.Chart().Chart();
        // Standing still: the captions go with the instrument.
        chart->replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(CaptionPixels(chart) > 0);
        FBus->UnplugInstrument();
        QVERIFY(FWindow->Settle());
        QTRY_COMPARE_WITH_TIMEOUT(CaptionPixels(chart), 0, 5000);
        FBus->PlugInstrument();
        QVERIFY(FWindow->Settle());

        auto* start = FWindow->Find<QToolButton>("sbPusk");
        FWindow->Find<QToolButton>("sbPres")->click();
        start->click();
        FClock.Advance(50);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(live.State.i_pusk_lock);

        FBus->UnplugInstrument();
        QVERIFY(FWindow->Settle());
        QVERIFY(!live.State.i_pusk_lock);
        QVERIFY(!start->isChecked());
        QCOMPARE(start->text(), QStringLiteral("Пуск"));
        QVERIFY(!FWindow->Find<QTimer>("tim_g")->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(CaptionPixels(chart), 0, 5000);

        FBus->PlugInstrument();
        QVERIFY(FWindow->Settle());
        start->click();
        FClock.Advance(50);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QVERIFY(live.State.i_pusk_lock);
    }

    // A stored pressure log played one window at a time: opened at its start, paged with the four
    // buttons; the end of the log stops the forward steps, the start the backward ones.
    void pressureLogPlayback_data() {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("endPos");     // where "to the end" puts the slice
        QTest::addColumn<int>("afterStep");  // where one step forward from the start puts it
        QTest::newRow("30 s log") << 30000 << 20000 << 100;
        QTest::newRow("shorter than the window") << 6000 << 0 << 0;
    }
    void pressureLogPlayback() {
        QFETCH(int, durationMs);
        QFETCH(int, endPos);
        QFETCH(int, afterStep);
        LiveView& live = FWindow->Start();
        PressurePlayback& play = live.Playback();
        QVERIFY(FFolder);
        const QString folder = FFolder->filePath("log");
        QVERIFY(QDir().mkpath(folder));
        CreateBinLog(QDir(folder).filePath("Pressure.pres"));
        const int n = durationMs / 10; // a sample every 10 ms
        for (int k = 0; k < n; ++k)
            WriteBinWord(uint16_t(k % 1000));
        WriteBinHeader(uint32_t(durationMs), 999);
        CloseBinWrite();

        play.LogPressureToChart(folder);
        QVERIFY(live.State.i_press_history_ok);
        QVERIFY(!FWindow->Find<QWidget>("p_graf_pressure_scroll")->isHidden());
        QCOMPARE(live.State.MeasuredMax, 999);
        QCOMPARE(play.i_bin_time, uint32_t(durationMs));
        QCPAxis* time = live.Chart().Chart()->xAxis;
        QCOMPARE(time->range().lower, 0.0);
        QCOMPARE(time->range().upper, std::min(durationMs, 10000) / 1000.0);

        FWindow->Find<QToolButton>("sSpeedButton7")->click();
        QCOMPARE(play.i_pressure_pos, afterStep);
        FWindow->Find<QToolButton>("sSpeedButton8")->click();
        QCOMPARE(play.i_pressure_pos, endPos);
        const int atEnd = play.i_pressure_pos;
        FWindow->Find<QToolButton>("sSpeedButton7")->click();
        QCOMPARE(play.i_pressure_pos, atEnd);
        // Holding "forward" near the end: a step that would run past it leaves the slice where it is.
        play.i_pressure_next_time = 20;
        play.t_page_nextTimer();
        QCOMPARE(play.i_pressure_pos, atEnd);
        FWindow->Find<QToolButton>("sSpeedButton9")->click();
        QCOMPARE(play.i_pressure_pos, 0);
        FWindow->Find<QToolButton>("sSpeedButton6")->click();
        QCOMPARE(play.i_pressure_pos, 0);
        QCOMPARE(play.ShownFile(), QDir(folder).filePath("Pressure.pres"));

        // The history deleted another folder: the log plays on; then its own: it is forgotten, the
        // curve leaves the chart and the scroll bar goes.
        live.FoldersDeleted({FFolder->filePath("other")});
        QVERIFY(live.State.i_press_history_ok);
        QVERIFY(live.Chart().PointCount(ChartView::Curve) > 0);
        live.FoldersDeleted({folder + "/"});
        QVERIFY(!live.State.i_press_history_ok);
        QVERIFY(play.i_pressure_patch.isEmpty());
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 0);
        QVERIFY(FWindow->Find<QWidget>("p_graf_pressure_scroll")->isHidden());

        // A folder without a log: nothing is played any more.
        play.LogPressureToChart(FFolder->filePath("empty"));
        QVERIFY(!live.State.i_press_history_ok);
        QVERIFY(play.i_pressure_patch.isEmpty());
    }

    // Holding "forward" speeds up after 6, 11 and 16 steps while at least 1.2 windows are left.
    void holdingForwardSpeedsUp() {
        LiveView& live = FWindow->Start();
        PressurePlayback& play = live.Playback();
        play.i_pressure_patch = FFolder->filePath("none.pres");
        play.i_bin_time = 1000000;
        play.i_pressure_max = 10000;
        QList<int> steps;
        for (int i = 0; i < 18; ++i) {
            const int before = play.i_pressure_pos;
            play.t_page_nextTimer();
            steps << play.i_pressure_pos - before;
        }
        QCOMPARE(steps.mid(0, 6), QList<int>(6, 100));
        QCOMPARE(steps.mid(6, 5), QList<int>(5, 500));
        QCOMPARE(steps.mid(11, 5), QList<int>(5, 1000));
        QCOMPARE(steps.mid(16), QList<int>(2, 1500));
    }

    // A ".bin" file is drawn whole; the two bytes after its duration are its first sample.
    void legacyBinDrawnWhole() {
        LiveView& live = FWindow->Start();
        const QString file = FFolder->filePath("old.bin");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const char bytes[] = {char(0xE8), 0x03, 0, 0, 7, 0, 8, 0, 9, 0, 10, 0}; // 1000 ms, 4 samples
        out.write(bytes, sizeof bytes);
        out.close();
        const int modeBefore = int(live.Poll().CurrentMode());
        live.Playback().open_binAccept(file);
        QCPGraph* curve = live.Chart().Chart()->graph(ChartView::Curve);
        QCOMPARE(curve->dataCount(), 4);
        QCOMPARE(curve->data()->constBegin()->value, 7.0);
        QCOMPARE(live.Chart().Chart()->xAxis->range().upper, 1.0);
        QCOMPARE(int(live.Poll().CurrentMode()), modeBefore);
    }

    // The menu's CSV export never takes the place of the log the chart shows, under its own name,
    // through a link or as another name of the same file: it throws, and the log stays as it was.
    // Another file receives the CSV.
    void exportRefusesTheShownLog_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the same name") << "same";
        QTest::newRow("a symbolic link to the log") << "symlink";
        QTest::newRow("a hard link of the log") << "hardlink";
        QTest::newRow("another file") << "other";
    }
    void exportRefusesTheShownLog() {
        QFETCH(QString, target);
        LiveView& live = FWindow->Start();
        const QString log = FFolder->filePath("old.bin");
        const QByteArray bytes("\xE8\x03\x00\x00\x07\x00\x08\x00", 8); // 1000 ms, samples 7 and 8
        QFile out(log);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        live.Playback().open_binAccept(log);
        QCOMPARE(live.Playback().ShownFile(), log);
        QString csv = target == "same" ? log : FFolder->filePath("old.csv");
        if (target == "symlink")
            QVERIFY(QFile::link(log, csv));
        else if (target == "hardlink")
            QCOMPARE(::link(QFile::encodeName(log).constData(), QFile::encodeName(csv).constData()), 0);

        bool refused = false;
        try {
            live.Playback().ExportShownCurve(csv);
        } catch (const std::runtime_error& e) {
            refused = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(csv), e.what());
        }
        QCOMPARE(refused, target != "other");
        QFile kept(log);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        if (target == "other") {
            QFile written(csv);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("time_s,pressure\n0.000000,7\n0.500000,8\n"));
        }
        QCOMPARE(QDir(FFolder->path()).entryList({"old*"}, QDir::AllEntries | QDir::System).size(),
                 target == "same" ? 1 : 2);
    }

    // The CSV export takes the curve the chart shows: the played log again after a .bin was opened and
    // "to the start" pressed, nothing once a mode change emptied the chart.
    void exportTakesWhatTheChartShows() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        PressurePlayback& play = live.Playback();
        const QString folder = FFolder->filePath("log");
        QVERIFY(QDir().mkpath(folder));
        const QString log = QDir(folder).filePath("Pressure.pres");
        CreateBinLog(log);
        for (int k = 0; k < 100; ++k)
            WriteBinWord(uint16_t(k));
        WriteBinHeader(1000, 99);
        CloseBinWrite();
        const QString bin = FFolder->filePath("old.bin");
        QFile out(bin);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\xE8\x03\x00\x00\x07\x00\x08\x00", 8));
        out.close();

        FWindow->Find<QToolButton>("sbPres")->click();
        play.LogPressureToChart(folder);
        QCOMPARE(play.ShownFile(), log);
        play.open_binAccept(bin);
        QCOMPARE(play.ShownFile(), bin);
        FWindow->Find<QToolButton>("sSpeedButton9")->click();
        QCOMPARE(play.ShownFile(), log);
        const QString csv = FFolder->filePath("shown.csv");
        play.ExportShownCurve(csv);
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count('\n'), 101);

        FWindow->Find<QToolButton>("sbCompres")->click();
        QCOMPARE(live.Chart().PointCount(ChartView::Curve), 0);
        QVERIFY(play.ShownFile().isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, play.ExportShownCurve(FFolder->filePath("none.csv")));
        QVERIFY(!QFile::exists(FFolder->filePath("none.csv")));
    }

    // An unfinished pressure log (a recording cut off) is played at the recording's rate, one sample
    // every 5 ms, not spread over the 49 days of its header, and the user is told it is unfinished.
    void unfinishedPressureLog() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        PressurePlayback& play = live.Playback();
        QStringList notices;
        play.Notice = [&notices](const QString& text) { notices << text; };
        const QString folder = FFolder->filePath("cut");
        QVERIFY(QDir().mkpath(folder));
        CreateBinLog(QDir(folder).filePath("Pressure.pres"));
        for (int k = 0; k < 4000; ++k)
            WriteBinWord(uint16_t(800 + k % 7));
        CloseBinWrite();
        FWindow->Find<QToolButton>("sbPres")->click();
        play.LogPressureToChart(folder);
        QCOMPARE(play.i_bin_time, 20000u);
        QCOMPARE(live.State.MeasuredMax, 806);
        QCOMPARE(notices.size(), 1);
        QCPAxis* time = live.Chart().Chart()->xAxis;
        QVERIFY(time->range().upper <= 10.0 + 0.01);
        // A stored curve far above the sensor's scale is drawn on a scale that fits it.
        QVERIFY(live.Chart().Chart()->yAxis->range().upper >= 806);
        FWindow->Find<QToolButton>("sSpeedButton8")->click();
        QCOMPARE(play.i_pressure_pos, 10000);
    }

    // A sensor chosen while a poll's answers are on their way stays chosen: the instrument's index in
    // them was read before the choice reached it. The next poll tells the instrument, which follows.
    void aChoiceOutranksAnIndexReadBeforeIt() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        FClock.Advance(50);
        for (int i = 0; i < 2; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
        }
        const int chosen = list->currentIndex() == 2 ? 1 : 2;
        live.Poll().Timer2Timer();
        QVERIFY(live.Poll().PollBusy());
        list->setCurrentIndex(chosen);
        live.Sensors().SenselistClouseUp();
        QVERIFY(FWindow->Settle());
        QCOMPARE(list->currentIndex(), chosen);
        for (int i = 0; i < 2; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
        }
        QCOMPARE(list->currentIndex(), chosen);
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.SenseIndex(); }), chosen);
    }

    // The sensor test hears of every reading, and of its absence: a failed pressure read, the instrument
    // gone.
    void noReadingIsSaidSo() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(812);
        });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        QSignalSpy readings(&live.Poll(), &LivePoll::TestPressure);
        QSignalSpy lost(&live.Poll(), &LivePoll::TestPressureLost);
        // Two ticks bring list and instrument into step: a tick sends nothing more.
        FClock.Advance(50);
        for (int i = 0; i < 2; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
        }
        QCOMPARE(readings.size(), 2);
        QCOMPARE(readings.at(1).at(0).toInt(), 812);
        QCOMPARE(lost.size(), 0);
        // Held maximum, maker, sensor index and battery go first: the pressure's command is the ninth.
        FBus->FailTransferAt(9);
        live.Poll().Timer2Timer();
        QVERIFY(FWindow->Settle());
        QCOMPARE(readings.size(), 2);
        QCOMPARE(lost.size(), 1);
        FBus->UnplugInstrument();
        QVERIFY(FWindow->Settle());
        QCOMPARE(lost.size(), 2);
    }

    void sensorListWithTheVacuumEntryOnly() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSensorTable(SenseMakerBosch, {0x01000064}); });
        FBus->PlugInstrument();
        FWindow->Start();
        QCOMPARE(FWindow->Find<QComboBox>("SenseList")->count(), 1);
    }

    void setSenserFromValue() {
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* list = FWindow->Find<QComboBox>("SenseList");
        // A DENSO code that is in the DENSO table: the maker switches and the entry is chosen.
        live.Sensors().SetSenserFromValue(0x02010708);
        QVERIFY(FWindow->Settle());
        QCOMPARE(FWindow->settings.SenseMaker(), SenseMakerDenso);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(live.Sensors().FindSenseIndex(0x02010708), 2);
        // A code not in the table only switches the maker and rebuilds the list.
        live.Sensors().SetSenserFromValue(0x01010001);
        QVERIFY(FWindow->Settle());
        QCOMPARE(FWindow->settings.SenseMaker(), SenseMakerBosch);
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(live.Sensors().FindSenseIndex(0x01010001), -1);
        // The DENSO view is saved under its own name.
        live.Sensors().SetSenserFromValue(0x02010708);
        QVERIFY(FWindow->Settle());
        live.State.CurSenseMaker = SenseMakerDenso;
        live.Sensors().sb_save_senseClick();
        SensorView view;
        QVERIFY(LoadSensorView("sense_denso_1800", view));
    }

    void emptyBatteryBlinks() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetBattery(0); });
        FBus->PlugInstrument();
        LiveView& live = FWindow->Start();
        auto* battery = FWindow->Find<QLabel>("Batture");
        QList<bool> shown;
        for (int i = 0; i < 4; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
            shown << battery->isVisible();
        }
        QCOMPARE(shown, QList<bool>({false, true, false, true}));
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetBattery(4); });
        for (int i = 0; i < 3; ++i) {
            live.Poll().Timer2Timer();
            QVERIFY(FWindow->Settle());
            QVERIFY(battery->isVisible());
        }
        QVERIFY(!battery->pixmap().isNull());
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<LiveWindow> FWindow;
};

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
