// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogsView.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "logs/FProgressLogCompres.h"
#include "logs/FProgressLogPesure.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/LogSettings.h"
#include "logs/PressureRecording.h"
#include "widgets/FindControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QWidget>

LogsView::LogsView(QWidget& window, DeviceLink& link, QObject* parent)
    : QObject(parent), FLink(link), FWindow(window) {
    constexpr const char* who = "The recordings";
    FRecordButton = FindControl<QAbstractButton>(window, "sb_write_pressure", who);
    FLogRead = FindControl<QAbstractButton>(window, "btLogRead", who);
    FLogSettingsButton = FindControl<QAbstractButton>(window, "sSpeedButton4", who);
    FHistoryAction = FindControl<QAction>(window, "bt_log_history", who);
    FCarName = FindControl<QComboBox>(window, "edAutoName", who);

    // The windows exist from the start: the history is ready for entries before it is ever shown.
    FNames = std::make_unique<TFSesion>(&window);
    FHistory = std::make_unique<TFLogHistory>(&window);
    FRecording = std::make_unique<PressureRecording>(*FRecordButton, *FHistory, *FNames);
    FComprLog = std::make_unique<TFComprLog>(link, *FHistory, *FNames, &window);
    FPressureLog = std::make_unique<TFPressureLog>(link, *FHistory, *FNames, &window);
    FLogSettings = std::make_unique<TFLogSettings>(link, &window);

    FRecording->CurveRunning = [this] { return CurveRunning && CurveRunning(); };
    FRecording->Notice = [this](const QString& text) {
        if (Notice)
            Notice(text);
    };
    FRecording->Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, &FWindow);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    FHistory->OpenCompression = [this](const QString& folder, const QString& name) {
        SetCarName(name);
        if (LoadCompression)
            LoadCompression(folder);
    };
    FHistory->OpenPressure = [this](const QString& folder) {
        if (LoadPressure)
            LoadPressure(folder);
    };
    Warn = [this](const QString& caption, const QString& text) { QMessageBox::warning(&FWindow, caption, text); };

    connect(FRecordButton, &QAbstractButton::clicked, FRecording.get(), &PressureRecording::sb_write_pressureClick);
    connect(FLogRead, &QAbstractButton::clicked, this, &LogsView::btLogReadClick);
    connect(FLogSettingsButton, &QAbstractButton::clicked, this, &LogsView::sSpeedButton4Click);
    connect(FHistoryAction, &QAction::triggered, this, &LogsView::bt_log_historyClick);
}

LogsView::~LogsView() = default;

void LogsView::SetAsk(const std::function<bool(const QString&, const QString&)>& ask) {
    FRecording->Ask = ask;
    FComprLog->Ask = ask;
    FPressureLog->Ask = ask;
    FHistory->Ask = ask;
    FLogSettings->Ask = ask;
}

void LogsView::SetCarName(const QString& name) {
    FCarName->setCurrentText(name);
}

void LogsView::bt_log_historyClick() {
    FHistory->Execute();
}

void LogsView::sSpeedButton4Click() {
    FLogSettings->sSpeedButton4Click();
}

void LogsView::btLogReadClick() {
    if (FReading || !FLink.Connected())
        return;
    FReading = true;
    // A recording shares the write channel with the copy: it is finished and listed first.
    FRecording->CloseNow();
    if (StopLive)
        StopLive();
    FLink.Run<std::optional<uint8_t>>(
        this, [](TUSBFiture& usb) { return GetLogMode(usb); },
        [this](std::optional<uint8_t> mode) {
            // A poll that was under way when the click came has answered by now and may have started
            // the curve again.
            if (StopLive)
                StopLive();
            if (mode)
                ReadLog(*mode);
            else if (Warn)
                Warn(tr("Сообщение"), tr("Прибор не ответил, какой лог он записал."));
            FReading = false;
            if (StartLive)
                StartLive();
        });
}

void LogsView::ReadLog(uint8_t mode) {
    if (mode == LogModeCompression) {
        if (FComprLog->Execute()) {
            SetCarName(FComprLog->Flog_name);
            if (LoadCompression)
                LoadCompression(FComprLog->log_compres_patch);
        } else if (!FComprLog->i_failed && Warn) {
            Warn(tr("Сообщение"), tr("Не найдено ни одного измерения!"));
        }
        return;
    }
    if (!FPressureLog->Execute() && !FPressureLog->i_failed && Warn)
        Warn(tr("Сообщение"), tr("Не найдено ни одного измерения!"));
}

void LogsView::DeviceDisconnected() {
    FRecording->CloseNow();
}

void LogsView::FormClose() {
    FRecording->CloseNow();
}
