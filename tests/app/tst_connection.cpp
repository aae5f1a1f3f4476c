// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the simulated instrument: its connect and disconnect handlers with the status
// texts, the controls that need the instrument and the live view's share, the log memory, the language
// switch and the settings dialog's OK reaching the live view.
#include "live/ChartView.h"
#include "device/FitureFun.h"
#include "live/DisplayFormat.h"
#include "core/LanguageDispatcher.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "app/ProgramWindows.h"
#include "widgets/SegmentDisplay.h"
#include "live/SensorSelection.h"
#include "core/SettingsStore.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"
#include "device/DeviceLink.h"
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
#include "service/Unit5.h"
#include "device/define.h"

#include <QPushButton>
#include <QtTest>
#include <qcustomplot.h>

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    void connectAndDisconnect() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства: 1.4.0.0"));
        for (const char* name : {"sbPusk", "sb_save_sense", "sbPres", "sbCilOk"})
            QVERIFY2(form.findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(form.findChild<QComboBox*>("SenseList")->isEnabled());
        // The firmware update: its menu item, its button and its two lines; the memory tests follow the
        // log memory.
        QVERIFY(form.findChild<QAction*>("N5")->isEnabled());
        QVERIFY(form.Form5()->findChild<QPushButton*>("Button1")->isEnabled());
        QCOMPARE(form.Form5()->Lines(),
                 QStringList({QStringLiteral("Текущая версия ПО устройства: 1.4.0.0"),
                              QStringLiteral("Версия обновления ПО: v.") + VersionToStr(form.UpdVersion)}));
        QVERIFY(form.findChild<QWidget*>("pl_log")->isEnabled());
        QVERIFY(form.findChild<QAction*>("mnTestFull")->isEnabled());

        FBus->UnplugInstrument();
        QVERIFY(Settle());
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство не подключено"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства:"));
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("----"));
        QCOMPARE(form.findChild<SegmentDisplay*>("MaxPres")->text(), QStringLiteral("----"));
        for (const char* name : {"sbPusk", "sb_save_sense", "sbPres", "sbCilOk", "SE_Range"})
            QVERIFY2(!form.findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(!form.findChild<QComboBox*>("SenseList")->isEnabled());
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->currentIndex(), -1);
        QVERIFY(!form.findChild<QAction*>("N5")->isEnabled());
        QVERIFY(!form.Form5()->findChild<QPushButton*>("Button1")->isEnabled());
        QCOMPARE(form.Form5()->Lines(), QStringList());
        // A disconnect leaves the memory tests as the last instrument set them.
        QVERIFY(form.findChild<QAction*>("mnTestFull")->isEnabled());

        // The boot loader: status "Loader", the firmware update reachable (and offered), the live view not.
        int offered = 0;
        form.AskFirmwareUpdate = [&](const QString&) { return ++offered, false; };
        FBus->PlugInstrument(true);
        QVERIFY(Settle());
        QTRY_COMPARE_WITH_TIMEOUT(offered, 1, 5000);
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Загрузчик"));
        QVERIFY(form.findChild<QAction*>("N5")->isEnabled());
        QVERIFY(form.Form5()->findChild<QPushButton*>("Button1")->isEnabled());
        QVERIFY(!form.findChild<QWidget*>("sbPusk")->isEnabled());
    }

    // The firmware update from the menu: the live poll waits while the window is open, the program's
    // own image goes in, the instrument comes back with its version, the notice of a newer firmware goes.
    // Forced, closing the window ends the program.
    void firmwareUpdateFromTheMenu() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.Timer2->start();
        form.SetStatusPanelText(2, QStringLiteral("notice"));
        bool updated = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(form.Form5()->isVisible());
            QVERIFY(!form.Timer2->isActive());
            form.Form5()->findChild<QPushButton*>("Button1")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!form.Form5()->Upload().Busy(), 20000);
            updated = true;
            form.Form5()->close();
        });
        form.findChild<QAction*>("N5")->trigger();
        QVERIFY(updated);
        QVERIFY(form.Timer2->isActive());
        form.Timer2->stop();
        QVERIFY(Settle());
        const QString version = VersionToStr(form.UpdVersion);
        QCOMPARE(form.Form5()->Lines(),
                 QStringList({QStringLiteral("Текущая версия ПО устройства: ") + version,
                              QStringLiteral("Версия обновления ПО: v.") + version,
                              QStringLiteral("Текущая версия ПО устройства: ") + version,
                              QStringLiteral("Обновление ПО успешно выполнено")}));
        QCOMPARE(form.Live().State.DeviceVersion, form.UpdVersion);
        QCOMPARE(form.StatusPanelText(2), QString());
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства: ") + version);
        QVERIFY(form.isVisible());

        form.Form5()->PrepareForced(QStringLiteral("forced"));
        QTimer::singleShot(0, this, [&] { form.Form5()->close(); });
        form.findChild<QAction*>("N5")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
    }

    // The instrument comes back from the update with another version than the image's: the notice of a
    // newer firmware stays, the version shown is the one the instrument says.
    void updateThatDoesNotTake() {
        constexpr uint32_t back = 0x01040001;
        FBus->WithInstrument([&](SimInstrument& sim) { sim.SetVersionAfterUpload(back); });
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.SetStatusPanelText(2, QStringLiteral("notice"));
        QStringList errors;
        form.Form5()->ShowError = [&](const QString&, const QString& text) { errors << text; };
        QTimer::singleShot(0, this, [&] {
            form.Form5()->findChild<QPushButton*>("Button1")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!form.Form5()->Upload().Busy(), 20000);
            form.Form5()->close();
        });
        form.findChild<QAction*>("N5")->trigger();
        QVERIFY(Settle());
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(VersionToStr(back)));
        QVERIFY(!form.Form5()->Lines().contains(QStringLiteral("Обновление ПО успешно выполнено")));
        QCOMPARE(form.StatusPanelText(2), QStringLiteral("notice"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства: ") + VersionToStr(back));
        QCOMPARE(form.Live().State.DeviceVersion, back);
    }

    void startWithNoInstrument() {
        TForm3& form = Start();
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство не подключено"));
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("----"));
        FBus->ClearTraffic();
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QVERIFY(FBus->Traffic().isEmpty());
    }

    void logMemoryAndFirmwareVersions_data() {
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
        FBus->WithInstrument([&](SimInstrument& sim) {
            sim.SetFirmwareVersion(version);
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(42);
        });
        FBus->PlugInstrument();
        FBus->ClearTraffic();
        TForm3& form = Start();
        QCOMPARE(Sent(*FBus).contains("2/25"), flashAsked);
        QCOMPARE(form.findChild<QWidget*>("pl_log")->isEnabled(), logPanel);
        QCOMPARE(form.findChild<QWidget*>("btLogRead")->isEnabled(), logPanel);
        QCOMPARE(form.findChild<QAction*>("mnTestShort")->isEnabled(), logPanel);
        QCOMPARE(form.Live().State.FirmwareOutdated, outdated);
        // An outdated instrument leaves the displays as they are.
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(),
                 outdated ? QStringLiteral("-----") : QStringLiteral("   42"));
    }

    void unrelatedDeviceRerunsTheConnectHandler() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        FBus->ClearTraffic();
        const QString other = FBus->PlugOtherDevice();
        QVERIFY(Settle());
        QCOMPARE(Sent(*FBus).count("6/0"), 1); // the version read again by the connect handler
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
        FBus->ClearTraffic();
        FBus->UnplugDevice(other);
        QVERIFY(Settle());
        QVERIFY(!Sent(*FBus).contains("6/0"));
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство подключено"));
    }

    void languageSwitchRewritesTheStatus() {
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.findChild<QAction*>("miEng")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY(Settle());
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Device connected"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Device firmware: 1.4.0.0"));
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->itemText(0), QStringLiteral("Vacuum"));
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY(Settle());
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
        QVERIFY(Settle());
        form.findChild<QToolButton*>("sbPusk")->click();
        QVERIFY(Settle());
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QVERIFY(form.Live().State.i_pusk_lock);
        form.Chart()->graph(1)->addData(1, 1);

        TForm1* settings = form.SettingsDialog();
        QTimer::singleShot(0, settings, [settings] {
            settings->seXTime->setValue(25);
            settings->SW_DENSO->setChecked(true);
            settings->Button1->click();
        });
        form.findChild<QAction*>("N2")->trigger();
        QVERIFY(Settle());
        // A new sweep stops the running curve and rescales the time axis; the series are emptied.
        QVERIFY(!form.Live().State.i_pusk_lock);
        QCOMPARE(form.Live().State.SweepTime, 25);
        QCOMPARE(form.Chart()->xAxis->range().upper, 25.0);
        QCOMPARE(form.Chart()->graph(1)->dataCount(), 0);
        // The list now shows the DENSO table, and the next poll sends the maker.
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->itemText(2), QStringLiteral("1800 бар"));
        FBus->ClearTraffic();
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QVERIFY(Sent(*FBus).contains("3/6:2"));
        QCOMPARE(settings->Tag, 0);
    }

    // A running curve through what happens around it in normal use: another HID device comes and
    // goes, the language is switched, the instrument is pulled out and put back. The curve keeps
    // running with a full sweep of points and the controls as a running curve has them; the unplug
    // stops it and one press starts it again.
    void aRunningCurveLivesThroughHidEvents() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        FBus->PlugInstrument();
        TForm3& form = Start();
        form.tim_g->stop(); // the chart poll is driven by hand too
        auto* list = form.findChild<QComboBox*>("SenseList");
        auto* start = form.findChild<QToolButton*>("sbPusk");
        form.findChild<QToolButton*>("sbPres")->click();
        list->setCurrentIndex(2);
        form.Live().Sensors().SenselistClouseUp();
        start->click();
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QVERIFY(form.Live().State.i_pusk_lock);
        form.tim_g->stop();
        QCPGraph* curve = form.Chart()->graph(0);
        auto run = [&](int batches) {
            for (int i = 0; i < batches; ++i) {
                FClock.Advance(200);
                form.Live().Poll().GraficRead();
                if (!Settle())
                    return false;
            }
            return true;
        };
        // A full sweep (10 s) is drawn, and the window holds on to it as it slides.
        auto fullSweep = [&] {
            const double first = curve->data()->constBegin()->key;
            const double last = (curve->data()->constEnd() - 1)->key;
            return curve->dataCount() > 0 && last - first >= 10.0 - 0.01;
        };
        auto runningControls = [&] {
            return form.Live().State.i_pusk_lock && start->isChecked() && !list->isEnabled() &&
                   !form.findChild<QWidget*>("sbPres")->isEnabled() &&
                   !form.findChild<QWidget*>("sbRazr")->isEnabled() &&
                   form.findChild<QWidget*>("sb_write_pressure")->isEnabled() && list->currentIndex() == 2 &&
                   form.findChild<QToolButton*>("sbPres")->isChecked();
        };
        QVERIFY(run(60));
        QVERIFY(fullSweep());
        QVERIFY(runningControls());

        const QString other = FBus->PlugOtherDevice();
        QVERIFY(Settle());
        QVERIFY(runningControls());
        QVERIFY(run(5));
        QVERIFY(fullSweep());
        FBus->UnplugDevice(other);
        QVERIFY(Settle());
        form.findChild<QAction*>("miEng")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY(Settle());
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Device connected"));
        QVERIFY(runningControls());
        QVERIFY(run(5));
        QVERIFY(fullSweep());
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY(Settle());

        FBus->UnplugInstrument();
        QVERIFY(Settle());
        QVERIFY(!form.Live().State.i_pusk_lock);
        QVERIFY(!start->isChecked());
        QCOMPARE(start->text(), QStringLiteral("Пуск"));
        FBus->PlugInstrument();
        QVERIFY(Settle());
        // Back, standing still: the modes can be chosen, the record button waits for the start.
        QVERIFY(form.findChild<QWidget*>("sbPres")->isEnabled());
        QVERIFY(list->isEnabled());
        QVERIFY(!form.findChild<QWidget*>("sb_write_pressure")->isEnabled());
        start->click();
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
        QVERIFY(runningControls() || form.Live().State.i_pusk_lock);
        form.tim_g->stop();
        QVERIFY(run(60));
        QVERIFY(fullSweep());
    }

    // Ctrl+O draws a legacy .bin whole; the menu's CSV export writes the curve shown, sample by sample.
    void openBinAndExportIt() {
        TForm3& form = Start();
        const QString bin = FFolder->filePath("old.bin");
        QFile out(bin);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const char bytes[] = {char(0xD0), 0x07, 0, 0, 5, 0, 6, 0}; // 2000 ms, samples 5 and 6
        out.write(bytes, sizeof bytes);
        out.close();
        form.ChooseOpenFile = [&](const QString& filter) {
            return filter.contains("*.bin") ? bin : QString();
        };
        const QString csv = FFolder->filePath("old.csv");
        form.ChooseSaveFile = [&](const QString& suggested, const QString&) {
            return suggested == "old.csv" ? csv : QString();
        };
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form.Chart()->graph(0)->dataCount(), 2);
        form.findChild<QAction*>("acExportCsv")->trigger();
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("time_s,pressure\n0.000000,5\n1.000000,6\n"));
    }

    void verticalBarStartsAtItsDesignPage() {
        TForm3& form = Start();
        QCOMPARE(form.findChild<ZoomScrollBar*>("sb_vert")->PageSize(), 50);
    }

private:
    TForm3& Start() {
        // The poll is driven by hand in these tests.
        return StartMainWindow(FWindows, *FBus);
    }

    // True when the device thread's work came back in time.
    bool Settle() { return !FWindows || FWindows->Form3().Link().WaitIdle(5000); }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
