// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor-test page in the main window: the live poll's reading reaches it, and a saved profile
// takes the main window's sensor and selects it again when opened.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/LanguageDispatcher.h"
#include "device/DeviceLink.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "live/SensorSelection.h"
#include "sensortest/FrameSenserTest.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

class TestSensorPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(-7);
        });
        FBus->PlugInstrument();
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    void readingAndSensor() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Link().WaitIdle(5000));
        auto* page = form.findChild<TFrameSenserTest*>("FrameSenserTest1");
        QVERIFY(page);

        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(form.Link().WaitIdle(5000));
        QCOMPARE(page->findChild<QLabel*>("sLabel2")->text(), QStringLiteral("-7"));

        // The sensor chosen now is what a profile stores, and what opening it selects again.
        auto* sensors = form.findChild<QComboBox*>("SenseList");
        QVERIFY(sensors->count() > 3);
        sensors->setCurrentIndex(3);
        const uint32_t code = page->GetCurSense();
        QCOMPARE(code, form.Live().Sensors().GetCurSense());
        sensors->setCurrentIndex(1);
        page->SetSenserFromValue(code);
        QVERIFY(form.Link().WaitIdle(5000));
        QCOMPARE(sensors->currentIndex(), 3);
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestSensorPage)
#include "tst_sensorpage.moc"
