// SPDX-License-Identifier: GPL-3.0-or-later
// Every job that takes more than one transfer, run against the simulated instrument once cleanly to count
// its transfers, then once for every transfer with that one transfer failing, and once with the instrument
// vanishing just before it. After each faulted run: the job has ended, its window is idle, nothing a failed
// read brought is shown or stored, no file is left open or half-written where it looks complete, what was on
// disk before is untouched, and the same job runs to completion again (after plugging the instrument back in
// when it vanished).
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "logs/FProgressLogCompres.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/LogSettings.h"
#include "logs/XmlFunction.h"
#include "service/FormEngSetting.h"
#include "service/Unit5.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"
#include "tests/common/TestFolder.h"
#include "tests/live/LiveWindow.h"
#include "widgets/TaskBarProgress.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

enum class Fault { None, Fail, Unplug };

// What every job runs on: a program folder of its own, the simulated bus on a hand-driven clock, the
// device thread.
struct Rig {
    TestProgramFolder folder;
    ManualClock clock;
    SimulatedBus bus{&clock};
    // Made by the jobs that use it: a link's transports answer every arrival on the bus.
    std::unique_ptr<DeviceLink> link;

    DeviceLink& Link() {
        if (!link)
            link = std::make_unique<DeviceLink>(bus);
        return *link;
    }
    bool Settle() { return Link().WaitIdle(5000); }
    void Plug(bool asLoader = false) {
        bus.PlugInstrument(asLoader);
        Settle();
    }
};

// Every file below the program folder with its bytes.
QMap<QString, QByteArray> FilesBelow(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// Files below root that this process still holds open.
QStringList OpenFilesBelow(const QString& root) {
    QStringList open;
    const QString canonical = QDir(root).canonicalPath() + QLatin1Char('/');
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(canonical))
            open << target;
    }
    return open;
}

// Turns the event loop until done() holds; false after timeoutMs. Finer than QTRY_VERIFY's steps, which
// would make the waiting most of the sweep's time.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

// One job: what it needs before it starts, how it starts, when it is over, and what it must show after a
// fault and after a clean run.
class SweepJob {
public:
    explicit SweepJob(Rig& rig) : rig(rig) {}
    virtual ~SweepJob() = default;
    virtual void Prepare() = 0;
    virtual void Start() = 0;
    virtual bool Ended() = 0;
    // After a faulted run, before the instrument is back: the window idle, nothing of a failed read shown.
    virtual void CheckAfterFault(Fault fault) = 0;
    // After a run that had no fault.
    virtual void CheckDone() = 0;
    // Whether the instrument has to be plugged in again before the job can run once more.
    virtual bool NeedsReplug() { return !rig.bus.InstrumentPresent(); }
    // Brings the instrument back after it vanished, as the user would.
    virtual void Replug() { rig.Plug(); }
    // Files kept before that the job may add to (a history), and how it may change them.
    virtual bool MayAddTo(const QString&) { return false; }
    // Files this job may leave behind, checked after every run: none by default.
    virtual void CheckNewFiles(const QMap<QString, QByteArray>& before) {
        const QMap<QString, QByteArray> now = FilesBelow(rig.folder.path());
        QCOMPARE(now.keys(), before.keys());
    }

    Rig& rig;
};

// 1. The live chart's batch read of the curve (size, then the samples), with the curve running in pressure
//    mode on the rail pressure signal.
class ChartBatchJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    void Prepare() override {
        rig.bus.WithInstrument(
            [](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::RailPressure); });
        rig.bus.PlugInstrument();
        window = std::make_unique<LiveWindow>(rig.bus);
        // The live window has a device thread of its own; the rig's is not used by this job.
        live = &window->Start();
        QVERIFY(window->link.Connected());
        Arm();
    }
    void Arm() {
        window->Find<QToolButton>("sbPres")->click();
        QVERIFY(window->Settle());
        if (!window->Find<QToolButton>("sbPusk")->isChecked())
            window->Find<QToolButton>("sbPusk")->click();
        QVERIFY(window->Settle());
        rig.clock.Advance(50);
        live->Poll().Timer2Timer(); // above the start level 0: the curve starts
        QVERIFY(window->Settle());
        QVERIFY(live->State.i_pusk_lock);
        window->Find<QTimer>("tim_g")->stop(); // driven by hand
        QVERIFY(window->Settle());
        Read(); // a first batch, so that a later one has a curve to follow
        QVERIFY(window->Settle());
        QVERIFY(Curve()->dataCount() > 0);
    }
    void Read() {
        rig.clock.Advance(200);
        live->Poll().GraficRead();
    }
    void Start() override {
        countBefore = Curve()->dataCount();
        lastBefore = LastKey();
        Read();
    }
    bool Ended() override { return !live->Poll().ChartBusy() && window->link.WaitIdle(100); }
    void CheckAfterFault(Fault fault) override {
        // A failed read adds nothing to the curve.
        QCOMPARE(Curve()->dataCount(), countBefore);
        QCOMPARE(LastKey(), lastBefore);
        if (fault == Fault::Unplug) {
            QVERIFY(!window->link.Connected());
            QVERIFY(!live->State.i_pusk_lock);
            QVERIFY(!window->Find<QTimer>("tim_g")->isActive());
            QVERIFY(!window->Find<QWidget>("sbPusk")->isEnabled());
            QCOMPARE(window->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("----"));
        } else {
            QVERIFY(window->link.Connected());
            QVERIFY(live->State.i_pusk_lock);
        }
    }
    void CheckDone() override {
        // A whole batch of 200 ms at one sample every 5 ms, later than all before it.
        QVERIFY2(Curve()->dataCount() >= countBefore + 39, qPrintable(QString::number(Curve()->dataCount())));
        QVERIFY(LastKey() > lastBefore);
        double last = -1;
        for (auto it = Curve()->data()->constBegin(); it != Curve()->data()->constEnd(); ++it) {
            QVERIFY(it->key >= last);
            last = it->key;
        }
    }
    void Replug() override {
        rig.bus.PlugInstrument();
        QVERIFY(window->Settle());
        QVERIFY(window->link.Connected());
        Arm();
    }
    QCPGraph* Curve() { return live->Chart().Chart()->graph(0); }
    double LastKey() { return Curve()->dataCount() ? (Curve()->data()->constEnd() - 1)->key : -1; }

    std::unique_ptr<LiveWindow> window;
    LiveView* live = nullptr;
    int countBefore = 0;
    double lastBefore = 0;
};

QVector<uint16_t> Ramp(int count, int start) {
    QVector<uint16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = uint16_t(start + (i * 7) % 900);
    return samples;
}

// 2. Copying the instrument's compression log with its window: channels 0 and 2 hold data. A copy made
//    before is in the history and its folder.
class LogCopyJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    void Prepare() override {
        rig.bus.WithInstrument([](SimInstrument& sim) {
            sim.ClearLogs();
            sim.SetCompressionLog(0, Ramp(300, 200));
            sim.SetCompressionLog(2, Ramp(120, 50));
        });
        rig.bus.PlugInstrument();
        rig.Link().Start();
        QVERIFY(rig.Settle());
        QVERIFY(rig.link->Connected());
        history = std::make_unique<TFLogHistory>();
        window = std::make_unique<TFComprLog>(rig.Link(), *history, names);
        window->Ask = [](const QString&, const QString&) { return false; };
        window->Notice = [this](const QString& text) { notices << text; };
        // The copy made before.
        Start();
        QVERIFY(WaitFor([this] { return Ended(); }, 5000));
        CheckDone();
        notices.clear();
    }
    bool MayAddTo(const QString& path) override { return path == history->i_history_compress_patch; }
    void Start() override {
        earlier = HistoryReadEntries(history->i_history_compress_patch);
        entriesBefore = earlier.size();
        window->open();
    }
    bool Ended() override { return !window->isVisible(); }
    void CheckAfterFault(Fault) override {
        // The entries before stay as they were.
        const QList<HistoryEntry> entries = HistoryReadEntries(history->i_history_compress_patch);
        QVERIFY(entries.size() >= earlier.size());
        for (int i = 0; i < earlier.size(); ++i) {
            QCOMPARE(entries[i].folder, earlier[i].folder);
            QCOMPARE(entries[i].maxima, earlier[i].maxima);
        }
        QVERIFY(std::all_of(window->LogRead.begin(), window->LogRead.end(), [](TLogRead* r) { return !r; }));
        QVERIFY(!window->tim_log_progress->isActive());
        QCOMPARE(window->task_bar.CurrentState(), TaskBarProgress::None);
        // Failed, and said so once; or, when the fault touched nothing the copy needed, done whole.
        if (window->i_failed) {
            QCOMPARE(notices.size(), 1);
            QVERIFY(!notices[0].isEmpty());
        } else {
            QCOMPARE(notices, QStringList());
            CheckDone();
        }
    }
    void CheckDone() override {
        QVERIFY(window->flag_read_ok);
        QVERIFY(!window->i_failed);
        const QStringList files = QDir(window->log_compres_patch).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({"Compres_cil_0.cprs", "Compres_cil_2.cprs"}));
        QCOMPARE(QFileInfo(window->ChannelFile(0)).size(), 6 + 600);
        QCOMPARE(QFileInfo(window->ChannelFile(2)).size(), 6 + 240);
        const QList<HistoryEntry> entries = HistoryReadEntries(history->i_history_compress_patch);
        QCOMPARE(entries.size(), entriesBefore + 1);
        QCOMPARE(QDir::cleanPath(entries.last().folder), window->log_compres_patch);
        QCOMPARE(entries.last().maxima.size(), 2);
    }
    // A copy's folder that the history lists holds only whole channels: the history opens every file in
    // it as a measured cylinder. Other new files are in a folder the history does not list.
    void CheckNewFiles(const QMap<QString, QByteArray>& before) override {
        QStringList listed;
        for (const HistoryEntry& entry : HistoryReadEntries(history->i_history_compress_patch))
            listed << QDir::cleanPath(entry.folder);
        const QMap<QString, QByteArray> now = FilesBelow(rig.folder.path());
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (before.contains(it.key()) || it.key() == history->i_history_compress_patch)
                continue;
            const QString folder = QFileInfo(it.key()).absolutePath();
            if (!listed.contains(folder))
                continue;
            const int channel = it.key().right(6).left(1).toInt();
            const int whole = channel == 0 ? 600 : channel == 2 ? 240 : -1;
            QVERIFY2(it.value().size() == 6 + whole,
                     qPrintable(it.key() + QStringLiteral(": %1 bytes").arg(it.value().size())));
            QVERIFY(it.value().left(6) != QByteArray(6, char(0xFF)));
        }
    }

    TFSesion names;
    std::unique_ptr<TFLogHistory> history;
    std::unique_ptr<TFComprLog> window;
    QStringList notices;
    QList<HistoryEntry> earlier;
    int entriesBefore = 0;
};

// 3. The firmware update from the main firmware with the image the program carries.
class FirmwareJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    static constexpr uint32_t OldVersion = 0x01030004;
    void Prepare() override {
        rig.bus.WithInstrument([](SimInstrument& sim) { sim.SetFirmwareVersion(OldVersion); });
        window = std::make_unique<TForm5>(rig.Link());
        // The waits end soon: a fault that keeps the instrument away ends them.
        window->Upload().LoaderWaitMs = 200;
        window->Upload().ReturnWaitMs = 200;
        const std::optional<QByteArray> image = window->ReadImage();
        QVERIFY(image);
        newVersion = qFromLittleEndian<uint32_t>(image->constData() + image->size() - 4);
        QVERIFY(newVersion != OldVersion);
        window->ShowError = [this](const QString& caption, const QString& text) {
            errors << caption + '|' + text;
        };
        // What the main window does on the connection events.
        QObject::connect(rig.link.get(), &DeviceLink::MainConnected, window.get(),
                         [this](const InstrumentSnapshot&) {
                             window->AddLine(QStringLiteral("connected"));
                             window->SetUpdateEnabled(true);
                         });
        QObject::connect(rig.link.get(), &DeviceLink::MainDisconnected, window.get(), [this] {
            window->ClearLines();
            window->SetUpdateEnabled(false);
        });
        QObject::connect(rig.link.get(), &DeviceLink::LoaderArrived, window.get(),
                         [this] { window->SetUpdateEnabled(true); });
        rig.bus.PlugInstrument();
        rig.link->Start();
        QVERIFY(rig.Settle());
        QVERIFY(rig.link->Connected());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QPushButton* Button() { return window->findChild<QPushButton*>("Button1"); }
    uint32_t Version() {
        return rig.bus.WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); });
    }
    void Start() override {
        errors.clear();
        QVERIFY2(Button()->isEnabled(), qPrintable(QStringLiteral("main %1 loader %2 spent %3")
                                                       .arg(rig.link->Connected())
                                                       .arg(rig.link->LoaderConnected())
                                                       .arg(window->Upload().LoaderSpent())));
        Button()->click();
    }
    bool Ended() override { return !window->Upload().Busy(); }
    void CheckAfterFault(Fault) override {
        QCOMPARE(window->findChild<QProgressBar*>("ProgressBar1")->value(), 0);
        QCOMPARE(window->TaskBar().CurrentState(), TaskBarProgress::None);
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(Button()->text(), QStringLiteral("Обновить"));
        QCOMPARE(window->Headline(), QStringLiteral("Обновление ПО Устройства"));
        const bool success = window->Lines().contains(QStringLiteral("Обновление ПО успешно выполнено"));
        // Success only when the instrument runs the new firmware; otherwise one error box, or the line
        // that the instrument came back without saying its version (cleared when it left again).
        const bool unread =
            window->Lines().contains(QStringLiteral("Устройство перезапустилось, но не сообщило версию ПО."));
        if (success) {
            QCOMPARE(errors, QStringList());
            QCOMPARE(Version(), newVersion);
        } else if (errors.isEmpty()) {
            QVERIFY2(unread || (!rig.link->Connected() && window->Lines().isEmpty()),
                     qPrintable(window->Lines().join('|')));
        } else {
            QCOMPARE(errors.size(), 1);
        }
    }
    void CheckDone() override {
        QCOMPARE(errors.join(';'), QString());
        QCOMPARE(Version(), newVersion);
        QVERIFY(window->Lines().contains(QStringLiteral("Обновление ПО успешно выполнено")));
        QCOMPARE(window->Upload().BlocksSent(), window->Upload().BlockCount());
        QVERIFY(Button()->isEnabled());
    }
    // Neither guise found (a failed search after the restart), or a boot loader left with part of an
    // image: the button is off and the error box asks to check the cable and the power.
    bool NeedsReplug() override {
        return !Button()->isEnabled() || (!rig.link->Connected() && !rig.link->LoaderConnected());
    }
    void Replug() override {
        // A boot loader cut off by the unplug comes back as boot loader.
        const bool loader = rig.bus.InstrumentInLoader();
        rig.bus.UnplugInstrument();
        QVERIFY(rig.Settle()); // out long enough for the program to see it gone
        rig.Plug(loader);
        QTRY_VERIFY_WITH_TIMEOUT(loader ? rig.link->LoaderConnected() : rig.link->Connected(), 5000);
    }

    std::unique_ptr<TForm5> window;
    QStringList errors;
    uint32_t newVersion = 0;
};

// 4. The short memory test, followed by hand with the instrument's clock moving on between the ticks.
//    The instrument holds a log, which the test erases: a test that never ran leaves it there.
class MemoryTestJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    void Prepare() override {
        rig.bus.WithInstrument([](SimInstrument& sim) { sim.SetFlashType(3); });
        rig.bus.PlugInstrument();
        rig.Link().Start();
        QVERIFY(rig.Settle());
        QVERIFY(rig.link->Connected());
        window = std::make_unique<TFormEngSetting>(rig.Link());
        // Followed by hand only: a tick of the window's own would poll between the counted transfers.
        window->timTestState->setInterval(3600 * 1000);
        window->ShortTest = true;
        window->Ask = [](const QString&) { return true; };
        window->Inform = [this](const QString& text) { informed << text; };
    }
    void Start() override {
        informed.clear();
        rig.bus.WithInstrument([](SimInstrument& sim) { sim.SetPressureLog(Ramp(10, 5)); });
        ticks = 0;
        window->findChild<QLabel*>("lbOperation")->clear();
        window->show();
    }
    bool LogErased() {
        return rig.bus.WithInstrument([](SimInstrument& sim) { return sim.PressureLog().isEmpty(); });
    }
    // The window follows the test until it ends; each poll is a tick, 1.5 s of instrument time apart.
    bool Ended() override {
        if (!window->Running())
            return ticks > 0 || !window->isVisible() || !Label("lbOperation").isEmpty();
        if (rig.link->Pending() == 0) {
            rig.clock.Advance(1500);
            window->timTestStateTimer();
            ++ticks;
        }
        return false;
    }
    QString Label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    void CheckAfterFault(Fault) override {
        QVERIFY(!window->Running());
        QVERIFY(!window->timTestState->isActive());
        if (informed.contains(QStringLiteral("Успешно"))) {
            // Success only for a test that ran.
            QVERIFY(LogErased());
            QVERIFY(!window->isVisible());
        } else {
            QCOMPARE(informed, QStringList());
            QVERIFY(window->isVisible());
            QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(window->close());
        }
    }
    void CheckDone() override {
        QCOMPARE(informed, QStringList({QStringLiteral("Успешно")}));
        QVERIFY(LogErased());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->Running());
    }
    void Replug() override {
        rig.Plug();
        QVERIFY(rig.link->Connected());
    }

    std::unique_ptr<TFormEngSetting> window;
    QStringList informed;
    int ticks = 0;
};

// 5. What the instrument says of itself when it is plugged in: sensor maker, its table, the sensor, the
//    version, read before the window hears of the connection.
class SnapshotJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    void Prepare() override {
        rig.bus.WithInstrument([](SimInstrument& sim) { sim.SetSignal(SimInstrument::Signal::Constant); });
        window = std::make_unique<LiveWindow>(rig.bus);
        window->settings.senseMaker = 0;
        live = &window->Start();
        QVERIFY(!window->link.Connected());
        before = Shown();
    }
    struct State {
        QStringList list;
        int index = -1;
        uint8_t maker = 0;
        uint32_t version = 0;
    };
    State Shown() {
        State s;
        auto* list = window->Find<QComboBox>("SenseList");
        for (int i = 0; i < list->count(); ++i)
            s.list << list->itemText(i);
        s.index = list->currentIndex();
        s.maker = window->settings.SenseMaker();
        s.version = live->State.DeviceVersion;
        return s;
    }
    void Start() override { rig.bus.PlugInstrument(); }
    bool Ended() override { return window->link.WaitIdle(100); }
    void CheckAfterFault(Fault fault) override {
        faulted = Shown();
        if (fault == Fault::Unplug) {
            QVERIFY(!window->link.Connected());
            QCOMPARE(window->Find<SegmentDisplay>("CurentPres")->text(), QStringLiteral("----"));
            QVERIFY(!window->Find<QWidget>("sbPusk")->isEnabled());
        }
        // Compared with the clean state in CheckDone.
        rig.bus.UnplugInstrument();
        QVERIFY(window->Settle());
    }
    void CheckDone() override {
        QVERIFY(window->link.Connected());
        const State done = Shown();
        const QList<uint32_t> table =
            rig.bus.WithInstrument([](SimInstrument& sim) { return sim.SensorTable(sim.SenseMaker()); });
        QCOMPARE(int(done.maker),
                 rig.bus.WithInstrument([](SimInstrument& sim) { return sim.SenseMaker(); }));
        QVERIFY(done.list.size() >= table.size());
        QCOMPARE(done.index, rig.bus.WithInstrument([](SimInstrument& sim) { return sim.SenseIndex(); }));
        QCOMPARE(done.version,
                 rig.bus.WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); }));
        if (!faulted)
            return;
        // Each thing shown after the faulted connection is what the instrument said, or what was there.
        QVERIFY2(faulted->list == done.list || faulted->list == before.list,
                 qPrintable(faulted->list.join(',')));
        QVERIFY2(faulted->index == done.index || faulted->index == -1,
                 qPrintable(QString::number(faulted->index)));
        QVERIFY(faulted->maker == done.maker || faulted->maker == before.maker);
        QVERIFY(faulted->version == done.version || faulted->version == 0);
    }
    void Replug() override {}

    std::unique_ptr<LiveWindow> window;
    LiveView* live = nullptr;
    State before;
    std::optional<State> faulted;
};

// 6. The recording set-up: its opening reads, then the window shown with the cylinder read and the first
//    state poll. The instrument holds values that differ from the window's own.
class RecordingSetupJob : public SweepJob {
public:
    using SweepJob::SweepJob;
    void Prepare() override {
        rig.bus.PlugInstrument();
        rig.Link().Start();
        QVERIFY(rig.Settle());
        QVERIFY(rig.link->Connected());
        rig.link->Post([](TUSBFiture& usb) {
            SetLogMode(usb, 1);
            SetStartRange(usb, 345);
            SetLogTime(usb, 17000);
            SetCilIndex(usb, 3);
        });
        QVERIFY(rig.Settle());
        dialog = std::make_unique<TFLogSettings>(rig.Link());
        dialog->Ask = [](const QString&, const QString&) { return false; };
        dialog->Notice = [this](const QString& text) { notices << text; };
    }
    QSpinBox* Box(const char* name) { return dialog->findChild<QSpinBox*>(name); }
    QComboBox* Cylinder() { return dialog->findChild<QComboBox*>("cb_cil_index"); }
    void Start() override {
        notices.clear();
        opened = false;
        dialog->i_traget = 7;
        {
            const QSignalBlocker quiet(Cylinder());
            Cylinder()->setCurrentIndex(0);
        }
        dialog->ReadFromInstrument([this] {
            opened = true;
            dialog->show();
        });
    }
    bool Ended() override { return rig.link->Pending() == 0 && (opened || !notices.isEmpty()); }
    void CheckAfterFault(Fault) override {
        // Nothing read goes back to the instrument.
        QCOMPARE(Sent(rig.bus).filter(QRegularExpression("^3/")), QStringList());
        if (!opened) {
            QCOMPARE(notices.size(), 1);
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->i_traget, 7);
            return;
        }
        QCOMPARE(notices, QStringList());
        // The opening reads came whole; a later failed read leaves the window's own value.
        QCOMPARE(Box("seTarget")->value(), 345);
        QCOMPARE(Box("seTime")->value(), 17);
        QVERIFY(Cylinder()->currentIndex() == 3 || Cylinder()->currentIndex() == 0);
        dialog->close();
    }
    void CheckDone() override {
        QVERIFY(opened);
        QCOMPARE(notices, QStringList());
        QCOMPARE(Box("seTarget")->value(), 345);
        QCOMPARE(Box("seTime")->value(), 17);
        QCOMPARE(Cylinder()->currentIndex(), 3);
        QVERIFY(!dialog->findChild<QToolButton*>("sb_start_range_ok")->isEnabled());
        QVERIFY(!dialog->findChild<QToolButton*>("sb_time_write_ok")->isEnabled());
        QCOMPARE(Sent(rig.bus).filter(QRegularExpression("^3/")), QStringList());
        dialog->close();
        QVERIFY(!dialog->findChild<QTimer*>("timer_target_record"));
    }

    std::unique_ptr<TFLogSettings> dialog;
    QStringList notices;
    bool opened = false;
};

using MakeJob = std::function<std::unique_ptr<SweepJob>(Rig&)>;

template <typename J> MakeJob Maker() {
    return [](Rig& rig) { return std::make_unique<J>(rig); };
}

const QList<QPair<QString, MakeJob>>& Jobs() {
    static const QList<QPair<QString, MakeJob>> jobs = {
        {QStringLiteral("chart batch"), Maker<ChartBatchJob>()},
        {QStringLiteral("log copy"), Maker<LogCopyJob>()},
        {QStringLiteral("firmware upload"), Maker<FirmwareJob>()},
        {QStringLiteral("memory test"), Maker<MemoryTestJob>()},
        {QStringLiteral("sensor table read"), Maker<SnapshotJob>()},
        {QStringLiteral("recording set-up"), Maker<RecordingSetupJob>()},
    };
    return jobs;
}

// Runs the job with the fault armed; the run gives up after a few seconds.
void RunJob(SweepJob& job, Fault fault, int transfer) {
    job.rig.bus.ClearTraffic();
    if (fault == Fault::Fail)
        job.rig.bus.FailTransferAt(transfer);
    else if (fault == Fault::Unplug)
        job.rig.bus.UnplugAtTransfer(transfer);
    job.Start();
    QVERIFY2(WaitFor([&job] { return job.Ended(); }, 5000), "the job did not end within 5 s");
}

// The transfers of a clean run of the job; 0 when it did not run through.
int CountTransfers(const MakeJob& make) {
    Rig rig;
    std::unique_ptr<SweepJob> job = make(rig);
    job->Prepare();
    if (QTest::currentTestFailed())
        return 0;
    RunJob(*job, Fault::None, 0);
    if (QTest::currentTestFailed())
        return 0;
    return int(rig.bus.Traffic().size());
}

} // namespace

class TestFaultSweep : public QObject {
    Q_OBJECT
private slots:
    void sweep_data() {
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("transfer");
        for (int j = 0; j < Jobs().size(); ++j) {
            const int count = CountTransfers(Jobs()[j].second);
            qInfo("%s: %d transfers", qPrintable(Jobs()[j].first), count);
            // A job that did not run cleanly fails on its clean row.
            QTest::addRow("%s, clean", qPrintable(Jobs()[j].first)) << j << int(Fault::None) << count;
            for (int n = 1; n <= count; ++n) {
                QTest::addRow("%s, transfer %d fails", qPrintable(Jobs()[j].first), n)
                    << j << int(Fault::Fail) << n;
                QTest::addRow("%s, unplugged at transfer %d", qPrintable(Jobs()[j].first), n)
                    << j << int(Fault::Unplug) << n;
            }
        }
    }
    void sweep() {
        QFETCH(int, job);
        QFETCH(int, fault);
        QFETCH(int, transfer);
        Rig rig;
        std::unique_ptr<SweepJob> j = Jobs()[job].second(rig);
        j->Prepare();
        if (QTest::currentTestFailed())
            return;
        if (Fault(fault) == Fault::None) {
            QVERIFY2(transfer > 0, "the clean run did not end");
            RunJob(*j, Fault::None, 0);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(int(rig.bus.Traffic().size()), transfer);
            j->CheckDone();
            return;
        }
        const QMap<QString, QByteArray> kept = FilesBelow(rig.folder.path());

        RunJob(*j, Fault(fault), transfer);
        if (QTest::currentTestFailed())
            return;
        // The event loop still turns.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        QVERIFY(WaitFor([&turned] { return turned; }, 2000));
        j->CheckAfterFault(Fault(fault));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(OpenFilesBelow(rig.folder.path()), QStringList());
        const QMap<QString, QByteArray> after = FilesBelow(rig.folder.path());
        for (auto it = kept.begin(); it != kept.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value() || j->MayAddTo(it.key()), qPrintable(it.key()));
        j->CheckNewFiles(kept);
        if (QTest::currentTestFailed())
            return;

        // Back, or simply once more: the job runs through.
        if (j->NeedsReplug())
            j->Replug();
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QByteArray> beforeAgain = FilesBelow(rig.folder.path());
        RunJob(*j, Fault::None, 0);
        if (QTest::currentTestFailed())
            return;
        j->CheckDone();
        QCOMPARE(OpenFilesBelow(rig.folder.path()), QStringList());
        const QMap<QString, QByteArray> afterAgain = FilesBelow(rig.folder.path());
        for (auto it = beforeAgain.begin(); it != beforeAgain.end(); ++it)
            QVERIFY2(afterAgain.value(it.key()) == it.value() || j->MayAddTo(it.key()), qPrintable(it.key()));
    }
};

QTEST_MAIN(TestFaultSweep)
#include "tst_faultsweep.moc"
