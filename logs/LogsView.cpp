// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogsView.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "logs/FProgressLogCompres.h"
#include "logs/FProgressLogPesure.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/LogSettings.h"
#include "logs/MeasurementRecovery.h"
#include "logs/PressureRecording.h"
#include "widgets/FindControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

// The five controls are looked up by name in the main window. The recording is made at once, but
// it gets History() and Names() only as functions, so those windows are made the first time a
// recording is listed.
LogsView::LogsView(QWidget& window, DeviceLink& link, QObject* parent)
    : QObject(parent), FLink(link), FWindow(window) {
    constexpr const char* who = "The recordings";
    FRecordButton = FindControl<QAbstractButton>(window, "sb_write_pressure", who);
    FLogRead = FindControl<QAbstractButton>(window, "btLogRead", who);
    FLogSettingsButton = FindControl<QAbstractButton>(window, "sSpeedButton4", who);
    FHistoryAction = FindControl<QAction>(window, "bt_log_history", who);
    FCarName = FindControl<QComboBox>(window, "edAutoName", who);

    // The windows are made when first needed: the recording asks for the history only to list a recording.
    FRecording = std::make_unique<PressureRecording>(
        *FRecordButton, [this]() -> TFLogHistory& { return History(); },
        [this]() -> TFSesion& { return Names(); });

    // Each callback of the recording reads this object's public member when it is called, so the
    // frame may set CurveRunning or Notice after construction. An unset CurveRunning counts as a
    // stopped curve, so the record button arms instead of starting.
    FRecording->CurveRunning = [this] { return CurveRunning && CurveRunning(); };
    FRecording->Notice = [this](const QString& text) {
        if (Notice)
            Notice(text);
    };
    // This is the question box used until SetAsk replaces it: Yes/No, with No as the default
    // button, parented to the main window.
    FRecording->Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, &FWindow);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Warn = [this](const QString& caption, const QString& text) { QMessageBox::warning(&FWindow, caption, text); };

    // The record button goes straight to the recording; the other three controls go to this
    // object's handlers.
    connect(FRecordButton, &QAbstractButton::clicked, FRecording.get(), &PressureRecording::sb_write_pressureClick);
    connect(FLogRead, &QAbstractButton::clicked, this, &LogsView::btLogReadClick);
    connect(FLogSettingsButton, &QAbstractButton::clicked, this, &LogsView::sSpeedButton4Click);
    connect(FHistoryAction, &QAction::triggered, this, &LogsView::bt_log_historyClick);
}

LogsView::~LogsView() = default;

// The window is made on the first call and reused after that. The member is mutable, so a const
// accessor can create it.
TFSesion& LogsView::Names() const {
    if (!FNames)
        FNames = std::make_unique<TFSesion>(&FWindow);
    return *FNames;
}

// The two open callbacks and SetUpHistory are set up only here, when the window is first made, so
// SetUpHistory must be set before the first History() call or it is never run. OpenCompression
// puts the measurement's name in the car-name box before the test is loaded.
TFLogHistory& LogsView::History() const {
    if (!FHistory) {
        FHistory = std::make_unique<TFLogHistory>(&FWindow);
        FHistory->OpenCompression = [this](const QString& folder, const QString& name) {
            FCarName->setCurrentText(name);
            if (LoadCompression)
                LoadCompression(folder);
        };
        FHistory->OpenPressure = [this](const QString& folder) {
            if (LoadPressure)
                LoadPressure(folder);
        };
        // The window keeps its own question box unless SetAsk has already been called.
        if (FAsk)
            FHistory->Ask = FAsk;
        if (SetUpHistory)
            SetUpHistory(*FHistory);
    }
    return *FHistory;
}

TFComprLog& LogsView::ComprLog() const {
    if (!FComprLog) {
        // Making the copy window also makes the history and name windows, because it is handed
        // references to both.
        FComprLog = std::make_unique<TFComprLog>(FLink, History(), Names(), &FWindow);
        if (FAsk)
            FComprLog->Ask = FAsk;
    }
    return *FComprLog;
}

TFPressureLog& LogsView::PressureLog() const {
    if (!FPressureLog) {
        FPressureLog = std::make_unique<TFPressureLog>(FLink, History(), Names(), &FWindow);
        if (FAsk)
            FPressureLog->Ask = FAsk;
    }
    return *FPressureLog;
}

TFLogSettings& LogsView::LogSettings() const {
    if (!FLogSettings) {
        // The settings window needs only the device link, not the history.
        FLogSettings = std::make_unique<TFLogSettings>(FLink, &FWindow);
        if (FAsk)
            FLogSettings->Ask = FAsk;
    }
    return *FLogSettings;
}

// FAsk is kept for windows made later. Windows that already exist, including the recording, get
// the new function now. Both copy windows are reached through their LogCopyWindow base.
void LogsView::SetAsk(const std::function<bool(const QString&, const QString&)>& ask) {
    FAsk = ask;
    FRecording->Ask = ask;
    for (auto* window : std::initializer_list<LogCopyWindow*>{FComprLog.get(), FPressureLog.get()})
        if (window)
            window->Ask = ask;
    if (FHistory)
        FHistory->Ask = ask;
    if (FLogSettings)
        FLogSettings->Ask = ask;
}

void LogsView::SetCarName(const QString& name) {
    FCarName->setCurrentText(name);
}

void LogsView::bt_log_historyClick() {
    History().Execute();
}

void LogsView::sSpeedButton4Click() {
    LogSettings().sSpeedButton4Click();
}

// FReading blocks a second click until the result has been handled, and nothing starts without a
// connected instrument. Before the instrument is asked, an open recording is closed and listed
// under its default name, and the live view is stopped.
void LogsView::btLogReadClick() {
    if (FReading || !FLink.Connected())
        return;
    FReading = true;
    // A recording shares the write channel with the copy: it is finished and listed first.
    FRecording->CloseNow();
    if (StopLive)
        StopLive();
    // The first function asks the instrument which log it holds. The second receives that answer
    // and runs the copy.
    FLink.Run<std::optional<uint8_t>>(
        this, [](TUSBFiture& usb) { return GetLogMode(usb); },
        [this](std::optional<uint8_t> mode) {
            // A poll that was under way when the click came has answered by now and may have started
            // the curve again.
            if (StopLive)
                StopLive();
            // A missing answer means nothing is copied. The warning says the instrument did not
            // report which log it recorded.
            if (mode)
                ReadLog(*mode);
            else if (Warn)
                Warn(tr("Сообщение"), tr("Прибор не ответил, какой лог он записал."));
            // FReading is cleared before StartLive, so a click made from the restarted live view
            // is accepted again.
            FReading = false;
            if (StartLive)
                StartLive();
        });
}

// Any mode other than LogModeCompression opens the pressure copy window. Execute returns whether
// anything was copied.
void LogsView::ReadLog(uint8_t mode) {
    LogCopyWindow& window = mode == LogModeCompression ? static_cast<LogCopyWindow&>(ComprLog())
                                                       : static_cast<LogCopyWindow&>(PressureLog());
    const bool copied = window.Execute();
    if (copied && mode == LogModeCompression) {
        // FComprLog is set here, because ComprLog() made it above for this mode. A copied pressure
        // log is not loaded here.
        SetCarName(FComprLog->Flog_name);
        if (LoadCompression)
            LoadCompression(FComprLog->log_compres_patch);
    }
    // A cancel gives a status message that says whether the cylinders copied before the cancel
    // were kept. Without a cancel, a warning comes only when nothing was copied and the window did
    // not report a failure.
    if (window.i_cancelled) {
        if (Notice)
            Notice(copied
                       ? tr("Копирование из прибора отменено; цилиндры, скопированные до отмены, сохранены.")
                       : tr("Копирование из прибора отменено, ничего не сохранено."));
    } else if (!copied && !window.i_failed && Warn) {
        Warn(tr("Сообщение"), tr("Не найдено ни одного измерения!"));
    }
}

// Each kind's history file is read for the folder names it lists. The left-behind folders not
// among them are added to the history, and every result goes into one status message.
void LogsView::RecoverAtStart() {
    QStringList listedNames;
    QStringList messages;
    // Joins paths with native separators, for example two files become "a, b".
    const auto paths = [](const QStringList& files) {
        QStringList shown;
        for (const QString& file : files)
            shown << QDir::toNativeSeparators(file);
        return shown.join(QStringLiteral(", "));
    };
    // Pressure comes first, so its messages come before those of compression.
    for (const THistoryMode kind : {ht_Presure, ht_Compress}) {
        // The history window is made only when there is something to list.
        const QString file = FHistory ? (kind == ht_Compress ? FHistory->i_history_compress_patch
                                                             : FHistory->i_history_pressure_patch)
                                      : TFLogHistory::HistoryFilePath(kind);
        // Only the last path component is kept, matching the folder names that
        // FindLeftMeasurements compares.
        QSet<QString> listed;
        try {
            for (const HistoryEntry& entry : HistoryReadEntries(file))
                listed.insert(QFileInfo(HistoryLocalFolder(entry.folder)).fileName());
        } catch (const HistoryError& error) {
            // Without the history nothing can be told listed or not: the folders wait for the next start.
            messages << QString::fromUtf8(error.what());
            // An unreadable history skips the whole kind: FindLeftMeasurements does not run, so no
            // folder is completed or removed for it.
            continue;
        }
        for (const LeftMeasurement& left : FindLeftMeasurements(kind, listed)) {
            if (!left.listed && !left.cylinders.isEmpty()) {
                // GetID is asked again for each measurement, after the previous measurement's
                // entries were added. Every cylinder of one measurement gets its own entry under
                // the same name; for example, cylinders 0 and 3 give two entries.
                const QString name = (kind == ht_Compress ? tr("Изм. компрессии ") : tr("Изм. давления ")) +
                                     QString::number(History().GetID(kind) + 1);
                for (const auto& [cylinder, maximum] : left.cylinders)
                    History().Add_Items(left.folder, kind, name, maximum, uint8_t(cylinder));
                listedNames << name;
            }
            // Removed pieces and failures are reported for listed folders too, because
            // FindLeftMeasurements returns those folders when it had something to remove.
            if (!left.removedPieces.isEmpty())
                messages << tr("Удалены неполные копии журнала прибора, прерванные сбоем (журнал остаётся в "
                               "приборе): %1.")
                                .arg(paths(left.removedPieces));
            if (!left.unfinished.isEmpty())
                messages << tr("Незаконченные каналы компрессии не учтены как измерения: %1.")
                                .arg(paths(left.unfinished));
            for (const QString& failure : left.failures)
                messages << tr("Не удалось восстановить прерванное измерение: %1").arg(failure);
        }
    }
    // The summary of listed measurements goes first, with each name quoted, for example «A», «B».
    if (!listedNames.isEmpty())
        messages.prepend(
            tr("Измерения, прерванные сбоем программы, внесены в историю: %1.")
                .arg(QStringLiteral("«") + listedNames.join(QStringLiteral("», «")) + QStringLiteral("»")));
    // All messages are joined by spaces into one status text; nothing is shown if Notice is unset.
    if (!messages.isEmpty() && Notice)
        Notice(messages.join(QLatin1Char(' ')));
}

// CloseNow finishes without asking for a name, so the recording is listed under its default name.
void LogsView::DeviceDisconnected() {
    FRecording->CloseNow();
}

void LogsView::FormClose() {
    FRecording->CloseNow();
}
