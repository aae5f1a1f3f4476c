// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the simulated instrument: connecting and disconnecting, the live poll and the
// chart poll driven by hand with the simulator's clock, the modes and the sensor list.
#include "live/ChartView.h"
#include "device/FitureFun.h"
#include "live/DisplayFormat.h"
#include "core/LanguageDispatcher.h"
#include "live/LivePoll.h"
#include "app/ProgramWindows.h"
#include "widgets/SegmentDisplay.h"
#include "live/SensorSelection.h"
#include "core/SettingsStore.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/TestFolder.h"
#include "device/USBFiture.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "widgets/ZoomScrollBar.h"
#include "device/define.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// Commands sent since the traffic was cleared, as "cmd/sub" (and the first payload byte for setters).
QStringList Sent(SimulatedBus& bus) {
    // Only outgoing reports with 0x55 in byte 1 count. Byte 2 is the command and byte 3 the sub
    // code. For command 3 the 16-bit value in bytes 4 and 5 (low byte first) is appended, so bytes
    // 3, 2, 105, 0 give "3/2:105".
    QStringList sent;
    for (const SimulatedBus::TrafficEntry& t : bus.Traffic()) {
        if (t.direction != SimulatedBus::TrafficEntry::Out || t.report.size() < 5 || uchar(t.report[1]) != 0x55)
            continue;
        QString command = QStringLiteral("%1/%2").arg(uchar(t.report[2])).arg(uchar(t.report[3]));
        if (uchar(t.report[2]) == 3)
            command += QStringLiteral(":%1").arg(uchar(t.report[4]) | uchar(t.report[5]) << 8);
        sent << command;
    }
    return sent;
}

// Each sample is eight bytes: value, then time, each a 32-bit little-endian number. extraBytes
// zeros stand for a trailing partial sample; 599 samples plus 7 give 599 × 8 + 7 = 4799 bytes.
QByteArray Batch(const QList<QPair<uint32_t, uint32_t>>& samples, int extraBytes = 0) {
    QByteArray bytes;
    for (const auto& [value, time] : samples) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(value >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            bytes.append(char(time >> (8 * i)));
    }
    bytes.append(QByteArray(extraBytes, 0));
    return bytes;
}

} // namespace

class TestLive : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own program folder. Russian is active so status texts compare against the
    // Russian strings.
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
    }
    // Torn down in reverse order of creation: the windows, then the bus, then the folder.
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    void connectAndDisconnect() {
        // With the instrument plugged before the window starts, the start-up connect enables the
        // live controls checked below.
        FBus->PlugInstrument();
        TForm3& form = Start();
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства: 1.4.0.0"));
        for (const char* name : {"sbPusk", "sb_save_sense", "sbPres", "sbCilOk"})
            QVERIFY2(form.findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(form.findChild<QComboBox*>("SenseList")->isEnabled());
        QVERIFY(form.findChild<QAction*>("N5")->isEnabled());
        QVERIFY(form.findChild<QWidget*>("pl_log")->isEnabled());
        QVERIFY(form.findChild<QAction*>("mnTestFull")->isEnabled());

        // Unplugging clears both pressure displays to "----", empties the sensor choice to -1 and
        // disables the range box.
        FBus->UnplugInstrument();
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство не подключено"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства:"));
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("----"));
        QCOMPARE(form.findChild<SegmentDisplay*>("MaxPres")->text(), QStringLiteral("----"));
        for (const char* name : {"sbPusk", "sb_save_sense", "sbPres", "sbCilOk", "SE_Range"})
            QVERIFY2(!form.findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(!form.findChild<QComboBox*>("SenseList")->isEnabled());
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->currentIndex(), -1);
        QVERIFY(!form.findChild<QAction*>("N5")->isEnabled());
        // The memory tests keep their state.
        QVERIFY(form.findChild<QAction*>("mnTestFull")->isEnabled());

        // The boot loader: status "Loader", the firmware update reachable, the live view not.
        FBus->PlugInstrument(true);
        // Plugging with true gives the boot loader.
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Загрузчик"));
        QVERIFY(form.findChild<QAction*>("N5")->isEnabled());
        QVERIFY(!form.findChild<QWidget*>("sbPusk")->isEnabled());
    }

    void startWithNoInstrument() {
        TForm3& form = Start();
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство не подключено"));
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("----"));
        // Traffic is cleared after start, so only what the poll sends is seen; with no instrument
        // it sends nothing.
        FBus->ClearTraffic();
        form.Poll->Timer2Timer();
        QVERIFY(FBus->Traffic().isEmpty());
    }

    void logMemoryAndFirmwareVersions_data() {
        // The version is four bytes read as a.b.c.d, as in the row names; 0x01030004 is 1.3.0.4.
        QTest::addColumn<uint32_t>("version");
        QTest::addColumn<bool>("flashAsked");
        QTest::addColumn<bool>("logPanel");
        QTest::addColumn<bool>("outdated");
        QTest::newRow("1.2.9.9: no flash state asked") << 0x01020909u << false << false << true;
        QTest::newRow("1.3.0.4: asked") << 0x01030004u << true << true << true;
        QTest::newRow("1.4.0.0") << 0x01040000u << true << true << false;
        QTest::newRow("2.0.0.0: only the second number counts") << 0x02000000u << true << true << false;
    }
    void logMemoryAndFirmwareVersions() {
        QFETCH(uint32_t, version);
        QFETCH(bool, flashAsked);
        QFETCH(bool, logPanel);
        QFETCH(bool, outdated);
        // A constant pressure of 42 makes the expected display text known.
        FBus->WithInstrument([&](SimInstrument& sim) {
            sim.SetFirmwareVersion(version);
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(42);
        });
        FBus->PlugInstrument();
        // Traffic is cleared before Start, so the start-up queries, including "2/25", are
        // recorded.
        FBus->ClearTraffic();
        TForm3& form = Start();
        QCOMPARE(Sent(*FBus).contains("2/25"), flashAsked);
        QCOMPARE(form.findChild<QWidget*>("pl_log")->isEnabled(), logPanel);
        QCOMPARE(form.findChild<QWidget*>("btLogRead")->isEnabled(), logPanel);
        QCOMPARE(form.findChild<QAction*>("mnTestShort")->isEnabled(), logPanel);
        QCOMPARE(form.State.FirmwareOutdated, outdated);
        // An outdated instrument leaves the displays as they are.
        FClock.Advance(50);
        form.Poll->Timer2Timer();
        // An outdated firmware shows five dashes, which differs from the four shown when
        // unplugged.
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(),
                 outdated ? QStringLiteral("-----") : QStringLiteral("   42"));
    }

    void unrelatedDeviceRerunsTheConnectHandler() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        FBus->ClearTraffic();
        const QString other = FBus->PlugOtherDevice();
        // Plugging an unrelated device reruns the connect handler, which reads the version once
        // more; unplugging it sends no such read.
        QCOMPARE(Sent(*FBus).count("6/0"), 1); // the version read again by the connect handler
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
        FBus->ClearTraffic();
        FBus->UnplugDevice(other);
        QVERIFY(!Sent(*FBus).contains("6/0"));
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
    }

    void displayTexts() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(-5);
        });
        FBus->PlugInstrument();
        TForm3& form = Start();
        FClock.Advance(50);
        form.Poll->Timer2Timer();
        // The current display right-aligns the signed value, while the maximum puts the minus sign
        // at the far left.
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("   -5"));
        QCOMPARE(form.findChild<SegmentDisplay*>("MaxPres")->text(), QStringLiteral("-    5"));
        // A maximum whose status is not valid leaves the display as it is.
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetConstantPressure(7); });
        form.findChild<SegmentDisplay*>("MaxPres")->setText("kept");
        // The maximum is given status 0 before the poll, after the display was set to "kept".
        SetPressureMax(*form.UsbFiture, 0);
        form.Poll->Timer2Timer();
        QCOMPARE(form.findChild<SegmentDisplay*>("MaxPres")->text(), QStringLiteral("kept"));
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("    7"));

        // As traced here, 0x8005 formats as -5 and 0x0005 as 5.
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
        TForm3& form = Start();
        // sbRazr sets vacuum mode with a start level of 1000. A positive reading of 3 does not
        // start the curve; only the first negative one does.
        form.findChild<QToolButton*>("sbRazr")->click();
        form.findChild<QSpinBox*>("SE_Range")->setValue(1000);
        form.findChild<QToolButton*>("sbPusk")->click();
        QVERIFY(form.findChild<QToolButton*>("sbPusk")->isChecked());
        form.Poll->Timer2Timer();
        QVERIFY(!form.State.i_pusk_lock);
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetConstantPressure(-2); });
        FBus->ClearTraffic();
        form.Poll->Timer2Timer();
        QVERIFY(form.State.i_pusk_lock);
        // Starting the curve sends "3/7:1" and starts the chart timer tim_g.
        QVERIFY(Sent(*FBus).contains("3/7:1"));
        QVERIFY(form.tim_g->isActive());
        QCOMPARE(form.findChild<QToolButton*>("sbPusk")->text(), QStringLiteral("Стоп"));
        QVERIFY(!form.findChild<QWidget*>("sbPres")->isEnabled());
        // While the curve runs, the pressure button is disabled and the horizontal scroll bar
        // hidden.
        QVERIFY(!form.findChild<ZoomScrollBar*>("sb_horiz")->isVisible());

        // Released: the curve stops.
        FBus->ClearTraffic();
        // A second click releases the start: "3/7:0" is sent, tim_g stops and the button reads
        // "Пуск" again.
        form.findChild<QToolButton*>("sbPusk")->click();
        QVERIFY(!form.State.i_pusk_lock);
        QVERIFY(Sent(*FBus).contains("3/7:0"));
        QVERIFY(!form.tim_g->isActive());
        QCOMPARE(form.findChild<QToolButton*>("sbPusk")->text(), QStringLiteral("Пуск"));
    }

    void chartBatches() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        // sbPres switches to pressure mode; graph 0 is the curve that batches feed.
        form.findChild<QToolButton*>("sbPres")->click();
        QCPGraph* curve = form.Chart()->graph(0);

        // Whole samples only; bytes of a partial sample are ignored.
        curve->data()->clear();
        // One whole sample plus 7 bytes yields a single point. Time 1000 becomes key 1.0, so times
        // are milliseconds shown in seconds.
        QByteArray one = Batch({{100, 1000}}, 7);
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(one.constData()), uint32_t(one.size()));
        QCOMPARE(curve->dataCount(), 1);
        QCOMPARE(curve->data()->constBegin()->key, 1.0);

        QList<QPair<uint32_t, uint32_t>> samples;
        for (int i = 0; i < 599; ++i)
            samples << qMakePair(uint32_t(i), uint32_t(2000 + i * 5));
        curve->data()->clear();
        QByteArray full = Batch(samples, 7);
        // 4799 bytes is the largest batch below 4800, and all 599 whole samples are taken.
        QCOMPARE(full.size(), 4799);
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(full.constData()), uint32_t(full.size()));
        QCOMPARE(curve->dataCount(), 599);

        // A first batch at 12.5 s with a 10 s sweep shows 2.5 .. 12.5 s.
        curve->data()->clear();
        // 12500 ms gives 12.5 s, and the 10 s sweep puts the lower bound at 12.5 − 10 = 2.5.
        QByteArray late = Batch({{5, 12500}, {6, 12505}});
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(late.constData()), uint32_t(late.size()));
        QCOMPARE(form.Chart()->xAxis->range().lower, 2.5);
        QCOMPARE(form.Chart()->xAxis->range().upper, 12.5);
        // Beyond 1.2 sweeps the oldest points go as new ones come: the count stays.
        const int before = curve->dataCount();
        QByteArray next = Batch({{7, 12600}, {8, 12605}});
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(next.constData()), uint32_t(next.size()));
        QCOMPARE(curve->dataCount(), before);
        // 12.6 s lies beyond 1.2 × 10 = 12 s, so the two points at 12.5 and 12.505 give way to the
        // two new ones; 12.6 becomes the first key.
        QCOMPARE(curve->data()->constBegin()->key, 12.6);
    }

    void chartPollTakesOnlySizesBelow4800() {
        // Rail pressure exceeds the start level 0, so the first poll starts the curve without a
        // pressure change.
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.findChild<QToolButton*>("sbPres")->click();
        form.findChild<QToolButton*>("sbPusk")->click();
        FClock.Advance(50);
        form.Poll->Timer2Timer(); // rail pressure is above the start level 0: the curve starts
        QVERIFY(form.State.i_pusk_lock);
        FClock.Advance(200);
        FBus->ClearTraffic();
        form.Poll->GraficRead();
        // With data waiting, the chart poll sends "2/10" and then "2/11". Right after that read,
        // only "2/10" goes out.
        QCOMPARE(Sent(*FBus), QStringList({"2/10", "2/11"}));
        QVERIFY(form.Chart()->graph(0)->dataCount() >= 39);
        // Nothing waiting: no data asked for.
        FBus->ClearTraffic();
        form.Poll->GraficRead();
        QCOMPARE(Sent(*FBus), QStringList({"2/10"}));
    }

    void compressionBatchBeyondTheSweepEndsTheCylinder() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        // Compression mode is the checked mode right after start.
        QVERIFY(form.findChild<QToolButton*>("sbCompres")->isChecked());
        int ended = 0, samples = 0;
        form.Poll->Hooks.CompressionBeyondSweep = [&] { ++ended; };
        form.Poll->Hooks.CompressionSample = [&](uint32_t) { ++samples; };
        QCPGraph* curve = form.Chart()->graph(0);
        curve->data()->clear();
        QByteArray inside = Batch({{10, 9000}, {11, 9005}});
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(inside.constData()), uint32_t(inside.size()));
        QCOMPARE(samples, 2);
        // Time 10005 ms lies past the 10 s sweep. The batch fires CompressionBeyondSweep once and
        // adds neither a sample nor a point, so the counts stay at 2.
        QByteArray beyond = Batch({{12, 10005}});
        form.Poll->GraficAdd(reinterpret_cast<const uint8_t*>(beyond.constData()), uint32_t(beyond.size()));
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
        TForm3& form = Start();
        auto* list = form.findChild<QComboBox*>("SenseList");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Разряжение"));
        QCOMPARE(list->itemText(1), QStringLiteral("300 бар"));
        QCOMPARE(list->itemText(2), QStringLiteral("1800 бар"));

        // Choosing 1800: axis 0..2160, 105 loaded at once, index and reset at the next poll.
        FBus->ClearTraffic();
        list->setCurrentIndex(2);
        form.Sensors->SenselistClouseUp();
        // The axis top is 1.2 × the sensor's range: 2160 for 1800, and 360 for 300 further down.
        QCOMPARE(form.Chart()->yAxis->range().upper, 2160.0);
        // Choosing sends "3/2:105" at once. At the next poll the sensor index "3/3:2" goes out,
        // immediately followed by "3/2:0".
        QCOMPARE(Sent(*FBus), QStringList({"3/2:105"}));
        FBus->ClearTraffic();
        form.Poll->Timer2Timer();
        const QStringList poll = Sent(*FBus);
        QVERIFY(poll.indexOf("3/3:2") >= 0);
        QCOMPARE(poll.indexOf("3/2:0"), poll.indexOf("3/3:2") + 1);
        // That poll saw the instrument's sensor change and applied it once more; after the next one
        // list, instrument and poll agree.
        form.Poll->Timer2Timer();
        // After the second poll the sensor change is settled: the tag is back to 0, and the third
        // poll no longer sends the index.
        QCOMPARE(form.State.SenseListTag, 0);
        FBus->ClearTraffic();
        form.Poll->Timer2Timer();
        QVERIFY(!Sent(*FBus).contains("3/3:2"));

        // 300 with no saved view shows its whole scale.
        list->setCurrentIndex(1);
        form.Sensors->SenselistClouseUp();
        auto* bar = form.findChild<ZoomScrollBar*>("sb_vert");
        QCOMPARE(form.Chart()->yAxis->range().upper, 360.0);
        QCOMPARE(bar->Maximum(), 360);
        QCOMPARE(bar->PageSize(), 360);
        // Choosing the same range again keeps the zoom.
        bar->setPageSize(90);
        form.Sensors->SenselistClouseUp();
        QCOMPARE(bar->PageSize(), 90);

        // The saved view of the sensor comes back when it is chosen again.
        bar->setPosition(200);
        form.findChild<QSpinBox*>("SE_Range")->setValue(40);
        form.Sensors->sb_save_senseClick();
        SensorView saved;
        QVERIFY(LoadSensorView("sense_bosch_300", saved));
        QCOMPARE(saved.VertPageSize, 90);
        QCOMPARE(saved.StartLevel, 40);
        list->setCurrentIndex(2);
        form.Sensors->SenselistClouseUp();
        QCOMPARE(bar->Maximum(), 2160);
        list->setCurrentIndex(1);
        form.Sensors->SenselistClouseUp();
        QCOMPARE(bar->PageSize(), 90);
        QCOMPARE(bar->Position(), 200);
        QCOMPARE(form.findChild<QSpinBox*>("SE_Range")->value(), 40);
    }

    void sensorListWithTheVacuumEntryOnly() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSensorTable(SenseMakerBosch, {0x01000064}); });
        FBus->PlugInstrument();
        TForm3& form = Start();
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->count(), 1);
    }

    void setSenserFromValue() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        auto* list = form.findChild<QComboBox*>("SenseList");
        // A DENSO code that is in the DENSO table: the maker switches and the entry is chosen.
        form.Sensors->SetSenserFromValue(0x02010708);
        // A DENSO code switches the maker and selects entry 2, the index FindSenseIndex also
        // returns.
        QVERIFY(form.SettingsDialog()->SW_DENSO->isChecked());
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(form.Sensors->FindSenseIndex(0x02010708), 2);
        // A code not in the table only switches the maker and rebuilds the list.
        form.Sensors->SetSenserFromValue(0x01010001);
        QVERIFY(form.SettingsDialog()->SW_BOSCH->isChecked());
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(form.Sensors->FindSenseIndex(0x01010001), -1);
        // The DENSO view is saved under its own name.
        form.Sensors->SetSenserFromValue(0x02010708);
        // The maker is set to DENSO before saving, so the view is stored as "sense_denso_1800".
        form.State.CurSenseMaker = SenseMakerDenso;
        form.Sensors->sb_save_senseClick();
        SensorView view;
        QVERIFY(LoadSensorView("sense_denso_1800", view));
    }

    void languageSwitchRewritesTheStatus() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.findChild<QAction*>("miEng")->trigger();
        // Language changes arrive as posted events, delivered here by hand. In English, the
        // version text has no space after the colon.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Device connected"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Device software version:1.4.0.0"));
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->itemText(0), QStringLiteral("Discharge"));
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
    }

    void settingsOkAppliesSweepAndMaker() {
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(50);
        });
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.findChild<QToolButton*>("sbPres")->click();
        form.findChild<QToolButton*>("sbPusk")->click();
        FClock.Advance(50);
        form.Poll->Timer2Timer();
        QVERIFY(form.State.i_pusk_lock);
        // A point is put into graph 1, so that emptying the series on OK can be checked.
        form.Chart()->graph(1)->addData(1, 1);

        TForm1* settings = form.SettingsDialog();
        // The edits are queued before the trigger. They run when events are processed during N2's
        // handling, which fills the dialog and presses Button1.
        QTimer::singleShot(0, settings, [settings] {
            settings->seXTime->setValue(25);
            settings->SW_DENSO->setChecked(true);
            settings->Button1->click();
        });
        form.findChild<QAction*>("N2")->trigger();
        // A new sweep stops the running curve and rescales the time axis; the series are emptied.
        QVERIFY(!form.State.i_pusk_lock);
        QCOMPARE(form.State.SweepTime, 25);
        QCOMPARE(form.Chart()->xAxis->range().upper, 25.0);
        QCOMPARE(form.Chart()->graph(1)->dataCount(), 0);
        // The list now shows the DENSO table, and the next poll sends the maker.
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->itemText(2), QStringLiteral("1800 бар"));
        FBus->ClearTraffic();
        form.Poll->Timer2Timer();
        QVERIFY(Sent(*FBus).contains("3/6:2"));
        // The poll sends the maker as "3/6:2" and clears the dialog's tag back to 0.
        QCOMPARE(settings->Tag, 0);
    }

    void emptyBatteryBlinks() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetBattery(0); });
        FBus->PlugInstrument();
        TForm3& form = Start();
        auto* battery = form.findChild<QLabel*>("Batture");
        QList<bool> shown;
        // With an empty battery, the label toggles on every poll, starting hidden. At level 4 it
        // stays visible with a picture.
        for (int i = 0; i < 4; ++i) {
            form.Poll->Timer2Timer();
            shown << battery->isVisible();
        }
        QCOMPARE(shown, QList<bool>({false, true, false, true}));
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetBattery(4); });
        for (int i = 0; i < 3; ++i) {
            form.Poll->Timer2Timer();
            QVERIFY(battery->isVisible());
        }
        QVERIFY(!battery->pixmap().isNull());
    }

private:
    // Builds the windows on the current bus and loads the settings. Russian is then set again and
    // the language change delivered, so the texts compare against Russian strings.
    TForm3& Start() {
        FWindows = std::make_unique<ProgramWindows>(*FBus);
        FWindows->LoadSettings();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        TForm3& form = FWindows->Form3();
        // The poll is driven by hand in these tests.
        form.Timer2->stop();
        form.show();
        // A window that is not exposed only gives a warning; the test goes on.
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("main window not exposed");
        form.Timer2->stop();
        return form;
    }

    // Recreated in init and dropped in cleanup, so each test writes into a fresh folder.
    std::unique_ptr<TestProgramFolder> FFolder;
    // The manual clock behind the simulator: FClock.Advance moves the instrument's time between
    // hand-driven polls.
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestLive)
#include "tst_live.moc"
