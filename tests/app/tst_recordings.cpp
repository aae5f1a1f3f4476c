// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings in the main window with the simulated instrument: an armed recording starting with
// the curve, releasing the start button, the instrument leaving during a recording, reading the
// instrument's memory while a recording is open, a recording whose program is killed and the next
// start that lists it, and copies out of the instrument cancelled or cut off by an unplug from the
// simulator's window.
//
// Started as "--record-child <program folder>" the executable is the program being killed: the main
// window on the simulated instrument in real time, recording the pressure curve, reporting each batch
// it has handed to the recording on its standard output.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "compression/CompressionTest.h"
#include "compression/FrameStatus.h"
#include "core/LanguageDispatcher.h"
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "logs/FProgressLogCompres.h"
#include "logs/FProgressLogPesure.h"
#include "logs/LogHistory.h"
#include "logs/LogsView.h"
#include "logs/PressureRecording.h"
#include "logs/XmlFunction.h"
#include "simulator/SimulatedBus.h"
#include "simulator/window/SimulatorWindow.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

// Milliseconds of the clock every process of the machine shares.
qint64 MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QVector<uint16_t> Ramp(int count, int start) {
    QVector<uint16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = uint16_t(start + (i * 7) % 900);
    return samples;
}

QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The program recording until it is killed: "open <ms> <folder>" once the recording is open, then
// "written <ms> <samples>" after each batch the recording has taken.
int RecordChild(int argc, char** argv) {
    QApplication app(argc, argv);
    SetProgramFolder(QString::fromLocal8Bit(argv[2]));
    RealTimeClock clock;
    SimulatedBus bus(&clock);
    bus.SetRecording(false);
    bus.WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
    bus.PlugInstrument();
    ProgramWindows windows(bus);
    windows.LoadSettings();
    TForm3& form = windows.Form3();
    form.Timer4->stop();
    form.show();
    if (!QTest::qWaitFor([&] { return form.Link().Connected(); }, 10000))
        return 3;
    form.TimerUpdater->stop();
    const auto button = [&](const char* name) { return form.findChild<QToolButton*>(name); };
    button("sbPres")->click();
    form.findChild<QSpinBox*>("SE_Range")->setValue(100);
    button("sbPusk")->click();
    button("sb_write_pressure")->click();
    PressureRecording& recording = form.Logs().Recording();
    LiveHooks& hooks = form.Live().Poll().Hooks;
    const std::function<void()> batchEnd = hooks.PressureBatchEnd;
    bool announced = false;
    hooks.PressureBatchEnd = [&, batchEnd] {
        if (batchEnd)
            batchEnd();
        std::printf("written %lld %u\n", static_cast<long long>(MonotonicMs()), recording.RecordedSamples);
        std::fflush(stdout);
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (announced || !recording.Open())
            return;
        announced = true;
        std::printf("open %lld %s\n", static_cast<long long>(MonotonicMs()),
                    qPrintable(recording.i_pressure_patch));
        std::fflush(stdout);
    });
    watch.start(5);
    return app.exec();
}

} // namespace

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

    // A recording whose program is killed keeps every batch it had taken up to a second before: the
    // file holds them behind its unfinished header. The next start completes the header at the rate
    // of the live curve and lists the recording under its default name, and says so.
    void killedRecordingIsKeptAndListed() {
        const int recordMs = qEnvironmentVariableIsSet("VX_RECORD_KILL_MS")
                                 ? qEnvironmentVariableIntValue("VX_RECORD_KILL_MS")
                                 : 3000;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--record-child", FFolder->path()});
        QVERIFY(child.waitForStarted(10000));

        QString folder;
        qint64 openedAt = 0;
        QList<QPair<qint64, qint64>> written; // (ms, samples the recording had taken)
        const auto readLines = [&] {
            while (child.canReadLine()) {
                const QStringList words = QString::fromLocal8Bit(child.readLine()).trimmed().split(' ');
                if (words.size() == 3 && words[0] == "open") {
                    openedAt = words[1].toLongLong();
                    folder = words[2];
                } else if (words.size() == 3 && words[0] == "written") {
                    written.append({words[1].toLongLong(), words[2].toLongLong()});
                }
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT((readLines(), !folder.isEmpty()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT((readLines(), MonotonicMs() - openedAt >= recordMs), recordMs + 5000);
        const qint64 killedAt = MonotonicMs();
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(10000));
        readLines();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QString log = QDir(folder).filePath("Pressure.pres");
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QCOMPARE(bytes.left(6), QByteArray(6, char(0xFF)));
        const qint64 samples = (bytes.size() - 6) / 2;
        qint64 takenSecondBefore = 0;
        for (const auto& [ms, taken] : written)
            if (ms <= killedAt - 1000)
                takenSecondBefore = taken;
        QVERIFY2(takenSecondBefore > 0, "no batch was recorded a second before the kill");
        QVERIFY2(samples >= takenSecondBefore,
                 qPrintable(QStringLiteral("%1 samples in the file, %2 taken a second before the kill")
                                .arg(samples)
                                .arg(takenSecondBefore)));
        qInfo("killed %lld ms after the recording opened: %lld samples in the file", killedAt - openedAt,
              samples);
        uint16_t highest = 0;
        for (qint64 k = 0; k < samples; ++k)
            highest = std::max(highest, qFromLittleEndian<uint16_t>(bytes.constData() + 6 + 2 * k));

        // The next start.
        TForm3& form = Start();
        const QList<HistoryEntry> entries =
            HistoryReadEntries(form.Logs().History().i_history_pressure_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(QDir::cleanPath(entries[0].folder), QDir::cleanPath(folder));
        QCOMPARE(entries[0].name, QStringLiteral("Изм. давления 1"));
        QCOMPARE(entries[0].maxima, (QList<QPair<int, QString>>{{0, QString::number(highest)}}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray completed = file.readAll();
        QCOMPARE(completed.mid(6), bytes.mid(6, 2 * samples));
        QCOMPARE(qFromLittleEndian<uint32_t>(completed.constData()), uint32_t((samples - 1) * 5));
        QCOMPARE(qFromLittleEndian<uint16_t>(completed.constData() + 4), highest);
        QVERIFY2(form.StatusPanelText(2).contains(QStringLiteral("Изм. давления 1")),
                 qPrintable(form.StatusPanelText(2)));
    }

    // Closing a copy's window (Escape, the close box) cancels the copy: the channel under way leaves no
    // file, and nothing of it reaches the tiles or the history; a copy with nothing listed leaves no
    // folder. The status bar says the copy was cancelled, not that the instrument holds nothing.
    void cancelledCopy_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("channel"); // being copied when the window is closed
        QTest::addColumn<bool>("escape");
        QTest::newRow("compression, first channel, Escape") << int(LogModeCompression) << 0 << true;
        QTest::newRow("compression, second channel, close box") << int(LogModeCompression) << 1 << false;
        QTest::newRow("pressure log, close box") << int(LogModePressure) << 0 << false;
    }
    void cancelledCopy() {
        QFETCH(int, mode);
        QFETCH(int, channel);
        QFETCH(bool, escape);
        TForm3& form = Start();
        if (mode == LogModePressure) {
            form.Link().Post([](TUSBFiture& usb) { SetLogMode(usb, LogModePressure); });
            QVERIFY(Settle());
        }
        // Four channels, the one to cancel long enough to be caught under way.
        FBus->WithInstrument([&](SimInstrument& sim) {
            if (mode == LogModePressure) {
                sim.SetPressureLog(Ramp(20000, 100));
                return;
            }
            for (int n = 0; n < 4; ++n)
                sim.SetCompressionLog(n, Ramp(n == channel ? 20000 : 300, 100 + 50 * n));
        });
        FBus->SetTransferDelayMs(1);
        LogsView& logs = form.Logs();
        logs.SetAsk([](const QString&, const QString&) { return false; });
        QStringList warnings, notices;
        logs.Warn = [&](const QString&, const QString& text) { warnings << text; };
        logs.Notice = [&](const QString& text) { notices << text; };
        LogCopyWindow& window = mode == LogModePressure ? static_cast<LogCopyWindow&>(logs.PressureLog())
                                                        : static_cast<LogCopyWindow&>(logs.ComprLog());
        const auto underWay = [&]() -> TLogRead* {
            if (mode == LogModePressure)
                return logs.PressureLog().LogRead;
            TFComprLog& c = logs.ComprLog();
            return c.Index == channel ? c.LogRead[std::size_t(channel)] : nullptr;
        };
        bool closed = false;
        QTimer act;
        connect(&act, &QTimer::timeout, [&] {
            TLogRead* read = underWay();
            if (closed || !window.isVisible() || !read || read->Stored() == 0)
                return;
            closed = true;
            if (escape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
        });
        act.start(2);
        logs.btLogReadClick();
        QTRY_VERIFY_WITH_TIMEOUT(!logs.Reading(), 20000);
        QVERIFY(closed);
        QVERIFY(!window.isVisible());

        QCOMPARE(warnings, QStringList());
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("отменено")), qPrintable(notices[0]));
        QCOMPARE(FilesBelow(FFolder->filePath("files/logs")).filter(".part"), QStringList());
        const QString history = mode == LogModePressure ? logs.History().i_history_pressure_patch
                                                        : logs.History().i_history_compress_patch;
        const QList<HistoryEntry> entries = HistoryReadEntries(history);
        const QList<Tfr*>& tiles = form.Compression().CilFrames;
        if (channel == 0) {
            QVERIFY(!QFileInfo::exists(window.log_compres_patch));
            QCOMPARE(entries.size(), 0);
            QVERIFY(std::none_of(tiles.begin(), tiles.end(), [](Tfr* t) { return t->Finish; }));
            return;
        }
        // The first channel came whole and stays listed; the second is nowhere.
        QCOMPARE(QDir(window.log_compres_patch).entryList(QDir::Files), QStringList{"Compres_cil_0.cprs"});
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].maxima.size(), 1);
        QCOMPARE(entries[0].maxima[0].first, 0);
        QVERIFY(tiles[0]->Finish);
        QCOMPARE(tiles[0]->PressureMAX, int(entries[0].maxima[0].second.toInt()));
        for (int n = 1; n < 6; ++n) {
            QVERIFY2(!tiles[n]->Finish, qPrintable(QString::number(n + 1)));
            QCOMPARE(tiles[n]->PressureMAX, 0);
        }
    }

    // The copy window is modal to the main window only: the simulator's window still unplugs the
    // instrument during a copy, and the copy ends as failed, with nothing left of it.
    void unplugFromTheSimulatorWindowDuringACopy() {
        TForm3& form = Start();
        SimulatorWindow simulator(*FBus);
        simulator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&simulator));
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetCompressionLog(0, Ramp(20000, 100)); });
        FBus->SetTransferDelayMs(1);
        LogsView& logs = form.Logs();
        TFComprLog& window = logs.ComprLog();
        logs.SetAsk([](const QString&, const QString&) { return false; });
        QStringList messages;
        window.Notice = [&](const QString& text) { messages << text; };
        logs.Warn = [&](const QString&, const QString& text) { messages << text; };
        bool clicked = false;
        QWidget* modal = nullptr;
        QTimer act;
        connect(&act, &QTimer::timeout, [&] {
            if (clicked || !window.isVisible() || !window.LogRead[0] || window.LogRead[0]->Stored() == 0)
                return;
            clicked = true;
            modal = QApplication::activeModalWidget();
            // Through the window system, where a modal window blocks what it is modal to.
            auto* plug = simulator.findChild<QPushButton*>("btPlug");
            QTest::mouseClick(simulator.windowHandle(), Qt::LeftButton, {},
                              plug->mapTo(&simulator, plug->rect().center()));
        });
        act.start(2);
        logs.btLogReadClick();
        QTRY_VERIFY_WITH_TIMEOUT(!logs.Reading(), 20000);
        QVERIFY(clicked);
        QCOMPARE(modal, static_cast<QWidget*>(&window));
        QVERIFY(!FBus->InstrumentPresent());
        QVERIFY(window.i_failed);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!QFileInfo::exists(window.log_compres_patch));
        QCOMPARE(HistoryReadEntries(logs.History().i_history_compress_patch).size(), 0);
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Устройство не подключено"));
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

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--record-child") == 0)
        return RecordChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestRecordings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordings.moc"
