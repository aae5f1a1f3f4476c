// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DeviceLink;
class QAbstractButton;
class QAction;
class QComboBox;
class QWidget;
class PressureRecording;
class TFComprLog;
class TFLogHistory;
class TFLogSettings;
class TFPressureLog;
class TFSesion;

// The recordings' share of the main window: the record button of pressure mode, the instrument's own
// recording (its set-up window and copying its log to the PC) and the measurement history. It finds
// its controls in the window by name (a missing one throws); what it needs of the live view and the
// compression test the frame gives it as functions.
class LogsView : public QObject {
    Q_OBJECT
public:
    LogsView(QWidget& window, DeviceLink& link, QObject* parent = nullptr);
    ~LogsView() override;

    // The curve runs: the chart samples.
    std::function<bool()> CurveRunning;
    // The live poll and the curve stop while the instrument's memory is read, and start again after.
    std::function<void()> StopLive;
    std::function<void()> StartLive;
    // A kept compression test into the tiles and the chart; a pressure log for playback.
    std::function<void(const QString& folder)> LoadCompression;
    std::function<void(const QString& folder)> LoadPressure;
    // A warning with OK only; tests take it.
    std::function<void(const QString& caption, const QString& text)> Warn;
    // A short message for the status bar.
    std::function<void(const QString& text)> Notice;
    // Every Yes/No question of the recordings' windows; tests answer them.
    void SetAsk(const std::function<bool(const QString& caption, const QString& text)>& ask);

    // Hands a history window its connections when it is made (the first time one is asked for).
    std::function<void(TFLogHistory& history)> SetUpHistory;

    // The windows are made the first time they are asked for; the recording is there from the start.
    TFLogHistory& History() const;
    TFSesion& Names() const;
    PressureRecording& Recording() const { return *FRecording; }
    TFComprLog& ComprLog() const;
    TFPressureLog& PressureLog() const;
    TFLogSettings& LogSettings() const;
    bool Reading() const { return FReading; }

    // btLogRead: copies the instrument's log (compression or pressure, as it records).
    void btLogReadClick();
    void bt_log_historyClick();
    void sSpeedButton4Click();
    // At start: measurements a crash left behind are completed and listed in their history under their
    // default names, pieces of copies cut off are removed; the status bar says what was done.
    void RecoverAtStart();
    // The instrument went away, or the window closes: a recording still open is finished and listed.
    void DeviceDisconnected();
    void FormClose();

private:
    void ReadLog(uint8_t mode);
    void SetCarName(const QString& name);

    DeviceLink& FLink;
    QWidget& FWindow;
    QAbstractButton* FRecordButton;
    QAbstractButton* FLogRead;
    QAbstractButton* FLogSettingsButton;
    QAction* FHistoryAction;
    QComboBox* FCarName;
    std::function<bool(const QString& caption, const QString& text)> FAsk; // given to windows made later
    mutable std::unique_ptr<TFSesion> FNames;
    mutable std::unique_ptr<TFLogHistory> FHistory;
    std::unique_ptr<PressureRecording> FRecording;
    mutable std::unique_ptr<TFComprLog> FComprLog;
    mutable std::unique_ptr<TFPressureLog> FPressureLog;
    mutable std::unique_ptr<TFLogSettings> FLogSettings;
    bool FReading = false;
};
