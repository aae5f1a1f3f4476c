// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings in the main window with the simulated instrument: an armed recording starting with
// the curve, releasing the start button, the instrument leaving during a recording, and reading the
// instrument's memory while a recording is open.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/LanguageDispatcher.h"
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "logs/LogHistory.h"
#include "logs/LogsView.h"
#include "logs/PressureRecording.h"
#include "logs/XmlFunction.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestRecordings : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(0);
        });
        FBus->PlugInstrument();
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    // Armed while the pressure is below the start level; the poll that starts the curve starts the
    // recording; releasing the start button closes and names it while the curve still runs.
    void armedRecordingAndRelease() {
        TForm3& form = Start();
        form.findChild<QSpinBox*>("SE_Range")->setValue(100);
        Button(form, "sbPusk")->click();
        QVERIFY(Button(form, "sb_write_pressure")->isEnabled());
        Button(form, "sb_write_pressure")->click();
        PressureRecording& recording = form.Logs().Recording();
        QVERIFY(recording.IsArmed());
        Poll(form);
        QVERIFY(!form.Live().State.i_pusk_lock);
        QVERIFY(!recording.Open());

        SetPressure(400);
        Poll(form);
        QVERIFY(form.Live().State.i_pusk_lock);
        QVERIFY(recording.Open());
        // Only once per press of the start button.
        QVERIFY(!form.Live().State.AutoRecordAllowed);

        FClock.Advance(300);
        form.Live().Poll().tim_gTimer();
        QVERIFY(Settle());
        QVERIFY(recording.LastSampleTime >= 0);

        bool runningWhenAsked = false;
        form.Logs().SetAsk([&](const QString&, const QString&) {
            runningWhenAsked = form.Live().State.i_pusk_lock;
            return false;
        });
        Button(form, "sbPusk")->click();
        QVERIFY(runningWhenAsked);
        QVERIFY(!recording.Open());
        QVERIFY(!form.Live().State.i_pusk_lock);
        const QList<HistoryEntry> entries = HistoryReadEntries(form.Logs().History().i_history_pressure_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].maxima, (QList<QPair<int, QString>>{{0, QString::number(recording.RecordedMax)}}));
        QVERIFY(recording.RecordedMax > 0);
    }

    // Released before the start level came: the button stays armed for the next start.
    void armedButtonStaysArmed() {
        TForm3& form = Start();
        form.findChild<QSpinBox*>("SE_Range")->setValue(100);
        Button(form, "sbPusk")->click();
        Button(form, "sb_write_pressure")->click();
        Poll(form);
        Button(form, "sbPusk")->click();
        QVERIFY(form.Logs().Recording().IsArmed());
        SetPressure(400);
        Button(form, "sbPusk")->click();
        Poll(form);
        QVERIFY(form.Logs().Recording().Open());
    }

    // The instrument leaves during a recording: the file is finished and listed.
    void unplugClosesTheRecording() {
        TForm3& form = StartRecording();
        FBus->UnplugInstrument();
        QVERIFY(Settle());
        PressureRecording& recording = form.Logs().Recording();
        QVERIFY(!recording.Open());
        QFile file(recording.i_pressure_patch + "/Pressure.pres");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(6) != QByteArray(6, char(0xFF)));
        QCOMPARE(HistoryReadEntries(form.Logs().History().i_history_pressure_patch).size(), 1);
    }

    // Reading the instrument's memory during a recording: the recording is finished and listed first,
    // then the copy runs with the polls stopped, and the live poll runs again afterwards.
    void memoryReadClosesTheRecordingFirst() {
        TForm3& form = StartRecording();
        // Another log mode discards what the instrument holds: the log comes after it.
        form.Link().Post([](TUSBFiture& usb) { SetLogMode(usb, LogModePressure); });
        QVERIFY(Settle());
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetPressureLog(QVector<uint16_t>(300, 250)); });
        form.Logs().SetAsk([](const QString&, const QString&) { return false; });
        QStringList warnings;
        form.Logs().Warn = [&](const QString&, const QString& text) { warnings << text; };
        form.Logs().btLogReadClick();
        QVERIFY(!form.Logs().Recording().Open());
        QVERIFY(!form.Timer2->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!form.Logs().Reading(), 5000);
        QVERIFY(warnings.isEmpty());
        QVERIFY(form.Timer2->isActive());
        const QList<HistoryEntry> entries = HistoryReadEntries(form.Logs().History().i_history_pressure_patch);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].folder, form.Logs().Recording().i_pressure_patch);
        QFile copy(QDir(entries[1].folder).filePath("Pressure.pres"));
        QCOMPARE(copy.size(), 6 + 600);
    }

private:
    TForm3& Start() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        Button(form, "sbPres")->click();
        return form;
    }
    TForm3& StartRecording() {
        TForm3& form = Start();
        form.findChild<QSpinBox*>("SE_Range")->setValue(100);
        SetPressure(400);
        Button(form, "sbPusk")->click();
        Poll(form);
        Button(form, "sb_write_pressure")->click();
        [&] { QVERIFY(form.Logs().Recording().Open()); }();
        FClock.Advance(300);
        form.Live().Poll().tim_gTimer();
        Settle();
        return form;
    }
    void SetPressure(int value) {
        FBus->WithInstrument([value](SimInstrument& sim) { sim.SetConstantPressure(value); });
    }
    void Poll(TForm3& form) {
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(Settle());
    }
    static QToolButton* Button(TForm3& form, const char* name) { return form.findChild<QToolButton*>(name); }
    bool Settle() { return !FWindows || FWindows->Form3().Link().WaitIdle(5000); }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestRecordings)
#include "tst_recordings.moc"
