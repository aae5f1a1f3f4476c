// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VardoVX1.h"

#include "core/LanguageDispatcher.h"
#include "core/ProgramFolder.h"
#include "core/UserFile.h"
#include "app/ProgramWindows.h"
#include "device/HidrawAccess.h"
#include "simulator/SimulatedBus.h"
#include "simulator/window/SimulatorWindow.h"
#include "app/SingleInstance.h"
#include "app/SplashScrin.h"
#include "widgets/SvgIcon.h"
#include "app/Unit2.h"
#include "app/VardoApplication.h"
#include "device/DeviceLink.h"
#include "device/define.h"
#include "logs/CsvExport.h"
#include "service/FirmwareUpload.h"
#include "service/FormEngSetting.h"
#include "service/Unit5.h"

#include <QAction>
#include <QCommandLineParser>
#include <QFile>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

namespace {

void ApplyLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xf1, 0xf4, 0xf8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xf8, 0xfa, 0xfc));
    pal.setColor(QPalette::Button, QColor(0xe8, 0xed, 0xf3));
    pal.setColor(QPalette::Highlight, QColor(0x25, 0x63, 0xeb));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0x33, 0x41, 0x55));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(pal);
}

// --export-csv: the log as CSV into outFile, or to standard output when outFile is empty. An output
// file appears only when the whole export succeeded, and never in place of the log itself.
int ExportCsvCommand(const QString& logFile, const QString& outFile) {
    try {
        if (outFile.isEmpty()) {
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly))
                throw std::runtime_error(out.errorString().toStdString());
            ExportCsv(logFile, out);
            if (!out.flush())
                throw std::runtime_error(out.errorString().toStdString());
            return 0;
        }
        if (IsSameFile(logFile, outFile)) {
            std::fprintf(stderr,
                         "VardoVX1: %s is the log file itself (or another name of it); nothing is written\n",
                         qPrintable(outFile));
            return 2;
        }
        UserFileWriter out(outFile);
        if (!out.open())
            throw std::runtime_error(QStringLiteral("%1: %2").arg(outFile, out.errorString()).toStdString());
        ExportCsv(logFile, out.device());
        if (!out.commit())
            throw std::runtime_error(QStringLiteral("%1: %2").arg(outFile, out.errorString()).toStdString());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VardoVX1: %s\n", e.what());
        return 1;
    }
}

void PrintLine(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// --service-job: the process tests need a job running in a program they can only signal. The job starts
// the way the user starts it, at the first connection of the instrument.
void StartServiceJob(TForm3& form3, const QString& job) {
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&form3.Link(), &DeviceLink::MainConnected, &form3, [&form3, job, once] {
        QObject::disconnect(*once);
        if (job == QLatin1String("firmware-update")) {
            FirmwareUpload* upload = &form3.Form5()->Upload();
            auto uploading = std::make_shared<bool>(false);
            QObject::connect(upload, &FirmwareUpload::StageChanged, &form3,
                             [upload, uploading](FirmwareUpload::Stage stage) {
                                 if (stage == FirmwareUpload::Stage::Uploading)
                                     PrintLine(QStringLiteral("service job running"));
                                 else if (*uploading)
                                     PrintLine(QStringLiteral("service job ended: %1 of %2 blocks")
                                                   .arg(upload->BlocksSent())
                                                   .arg(upload->BlockCount()));
                                 *uploading = stage == FirmwareUpload::Stage::Uploading;
                             });
            QTimer::singleShot(0, &form3, [&form3] {
                // Pressed inside the window's own loop, once it is open.
                QTimer::singleShot(0, form3.Form5(), [&form3] { form3.Form5()->Button1Click(); });
                form3.N5Click();
            });
        } else {
            TFormEngSetting* test = form3.FormEngSetting();
            test->Ask = [](const QString&) { return true; };
            QObject::connect(test, &TFormEngSetting::RunningChanged, &form3, [](bool running) {
                PrintLine(running ? QStringLiteral("service job running")
                                  : QStringLiteral("service job ended"));
            });
            QTimer::singleShot(0, &form3, [&form3] {
                if (auto* action = form3.findChild<QAction*>(QStringLiteral("mnTestShort")))
                    action->trigger();
            });
        }
    });
}

} // namespace

int RunVardoVX1(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("VardoVX1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vardo"));
    QCoreApplication::setApplicationVersion(VersionToStr(ProgramVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Companion program of the Vardo VX1 pressure instrument."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption simulate(QStringLiteral("simulate"),
                                QStringLiteral("Run on the built-in simulated instrument instead of the USB."));
    parser.addOption(simulate);
    QCommandLineOption transferMs(QStringLiteral("transfer-ms"),
                                  QStringLiteral("With --simulate: the simulated instrument's time per transfer "
                                                 "in milliseconds (default 1), to see the program on a slow bus."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(transferMs);
    QCommandLineOption quitWhenShown(
        QStringLiteral("quit-when-shown"),
        QStringLiteral("Print the monotonic clock when the main window has been painted, then end."));
    quitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenShown);
    QCommandLineOption serviceJob(
        QStringLiteral("service-job"),
        QStringLiteral(
            "Once the instrument is there, start firmware-update or memory-test as if chosen from the "
            "menu and confirmed; print when it runs and when it ends."),
        QStringLiteral("job"));
    serviceJob.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(serviceJob);
    QCommandLineOption exportCsv(QStringLiteral("export-csv"),
                                 QStringLiteral("Write the log file as CSV (time_s,pressure) to <out.csv>, or to "
                                                "standard output without it, and end. Starts no window."),
                                 QStringLiteral("file"));
    parser.addOption(exportCsv);
    parser.addPositionalArgument(QStringLiteral("out.csv"), QStringLiteral("With --export-csv: the CSV file."),
                                 QStringLiteral("[<out.csv>]"));

    // --help and --version are answered before the window system is opened, so that they also work
    // without a display (over SSH). The window system's own options are only known to the
    // application object, so anything else waits for it.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        parser.parse(arguments);
        const bool helpAll = arguments.contains(QStringLiteral("--help-all"));
        if (parser.isSet(help) || parser.isSet(version) || helpAll) {
            QCoreApplication console(argc, argv);
            // Each of these ends the process.
            if (parser.isSet(version))
                parser.showVersion();
            if (parser.isSet(help))
                parser.showHelp(0);
            parser.process(console);
        }
        // A conversion for scripts: no display, no window and no single-instance lock.
        if (parser.isSet(exportCsv)) {
            const QStringList rest = parser.positionalArguments();
            if (rest.size() > 1) {
                std::fprintf(stderr, "VardoVX1: --export-csv takes a log file and at most one output file\n");
                return 2;
            }
            return ExportCsvCommand(parser.value(exportCsv), rest.value(0));
        }
    }

    // The menu bar carries the battery picture and belongs to the window, also on desktops that
    // would move it into a global menu.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    VardoApplication app(argc, argv);
    QApplication::setWindowIcon(SvgIcon(QStringLiteral(":/icons/app.svg")));
    // The desktop ties the windows to the installed menu entry (its name and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VX_APP_ID));
    parser.process(app);
    bool transferOk = false;
    const int transferDelay = parser.value(transferMs).toInt(&transferOk);
    if (!transferOk || transferDelay < 0 || transferDelay > 10000) {
        std::fprintf(stderr, "VardoVX1: --transfer-ms takes a number of milliseconds from 0 to 10000\n");
        return 2;
    }

    const QString job = parser.value(serviceJob);
    if (parser.isSet(serviceJob) && job != QLatin1String("firmware-update") &&
        job != QLatin1String("memory-test")) {
        std::fprintf(stderr, "VardoVX1: --service-job takes firmware-update or memory-test\n");
        return 2;
    }

    // One program per data folder: a second start brings the running window to the front and ends
    // before any window of its own exists.
    SingleInstance instance(ProgramFolder());
    // A holder that ends while it is asked leaves the lock to this start, which then goes on.
    if (!instance.TryAcquire() && (instance.AskRunningToRaise() || !instance.TryAcquire()))
        return 0;
    instance.ListenForOthers();
    // Logout, shutdown or kill from here on close the program in order, settings saved.
    app.CatchTermination();

    ApplyLook(app);
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::SystemLanguage());
    // No window exists yet to retranslate: the windows made next take their texts in this language.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    // The instrument is reached through the system's HID devices, or through the simulated bus, which
    // comes with a small window to plug, unplug and drive the simulated instrument.
    std::unique_ptr<RealTimeClock> clock;
    std::unique_ptr<HidAccess> hid;
    SimulatedBus* bus = nullptr;
    if (parser.isSet(simulate)) {
        clock = std::make_unique<RealTimeClock>();
        auto simulated = std::make_unique<SimulatedBus>(clock.get());
        // By default about the time a full-speed USB device takes per feature transfer.
        simulated->SetTransferDelayMs(transferDelay);
        // Nobody reads the simulator's record of the traffic in the program.
        simulated->SetRecording(false);
        simulated->PlugInstrument();
        bus = simulated.get();
        hid = std::move(simulated);
    } else {
        hid = std::make_unique<HidrawAccess>();
    }

    try {
        TSplashScrin splash;
        splash.show();
        splash.repaint();
        ProgramWindows windows(*hid, [&splash](int step) { splash.SetProgress(step); });
        windows.LoadSettings();
        splash.SetProgress(TSplashScrin::StepCount);
        splash.close();

        TForm3& form3 = windows.Form3();
        if (parser.isSet(quitWhenShown)) {
            // The start-up benchmark reads when the window was up, so that ending the program is not
            // counted as starting it.
            QObject::connect(&form3, &TForm3::FirstPainted, &app, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
            });
            QObject::connect(&form3, &TForm3::FirstPainted, &app, &QApplication::quit, Qt::QueuedConnection);
        }
        form3.show();
        instance.OnRaise([&form3] {
            form3.setWindowState((form3.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            form3.show();
            form3.raise();
            form3.activateWindow();
            qInfo("another start of the program brought this window to the front");
        });
        std::unique_ptr<SimulatorWindow> simulator;
        if (bus) {
            simulator = std::make_unique<SimulatorWindow>(*bus);
            // Closing the main window ends the program even while this one is open.
            simulator->setAttribute(Qt::WA_QuitOnClose, false);
            simulator->adjustSize();
            // Beside the main window, inside the screen.
            QPoint place = form3.frameGeometry().topRight() + QPoint(8, 0);
            if (QScreen* screen = form3.screen()) {
                const QRect area = screen->availableGeometry();
                place.setX(std::min(place.x(), area.right() - simulator->frameGeometry().width()));
            }
            simulator->move(place);
            simulator->show();
        }
        if (!job.isEmpty())
            StartServiceJob(form3, job);
        app.CloseOnTermination(&form3);
        const int status = app.exec();
        windows.SaveSettings();
        return status;
    } catch (const std::exception& e) {
        VardoApplication::ShowException(QString::fromUtf8(e.what()));
        return 1;
    }
}
