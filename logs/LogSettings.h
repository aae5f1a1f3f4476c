// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QIcon>
#include <QRadioButton>
#include <cstdint>
#include <functional>
#include <memory>

class DeviceLink;
class QTimer;

namespace Ui {
class TFLogSettings;
}

// An item of the mode group that asks before it takes the selection: a click or an arrow key that would
// select it calls Changing instead, which selects it itself when the change is allowed. Setting it
// checked from code asks nothing.
class TModeRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
    std::function<void()> Changing;

protected:
    void nextCheckState() override;
};

// The instrument's recording set-up: the log mode, the start level, the compression recording time and
// cylinder, clearing the current measurement, and the record button. Every change goes to the instrument
// as soon as it is made or confirmed; the window keeps nothing on the PC. While it is shown a 500 ms
// poll reads the recording state, the start level and the time, so that the record picture shows what
// the instrument does and a confirm button is enabled only while its box differs from the instrument.
//
// All instrument traffic goes through the device thread; a read that failed changes nothing here.
class TFLogSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFLogSettings(DeviceLink& link, QWidget* parent = nullptr);
    ~TFLogSettings() override;

    // Yes/No questions (warning icon, No the default); true for Yes. Tests answer them.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // Tells the user that the instrument did not answer.
    std::function<void(const QString& text)> Notice;

    int i_traget = 0;         // start level of the instrument's recording
    int i_time = 0;           // compression recording time, s
    bool i_flag = false;      // the start level or the time was confirmed during the last showing
    bool i_lock_time = false; // the time box is enabled when the window opens
    uint8_t i_log_mode = 1;   // 1 compression, 2 pressure

    // The main window's recording button: reads the mode, the time and the start level from the
    // instrument, then shows the window modally.
    void sSpeedButton4Click();
    // The reads of sSpeedButton4Click into the fields; then runs on this thread once they are in. When
    // a read fails the user is told (Notice) and then does not run.
    void ReadFromInstrument(std::function<void()> then);
    // Shows the window modally; true when the start level or the time was confirmed.
    bool Execute();

public slots:
    // Asks before the mode changes; on Yes sends the new mode and selects item NewIndex (0 compression,
    // 1 pressure). Returns whether the change was made.
    bool gb_modeChanging(int NewIndex);
    void sb_start_range_okClick();
    void sb_time_write_okClick();
    void btRecordClick();
    void cb_cil_indexChange(int index);
    void sb_LogClearClick();
    // One state poll: the record picture and the two confirm buttons.
    void RecordStateTimer();

signals:
    // The instrument's log mode, as read when the window opens or as set in it.
    void LogModeChanged(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Enter confirms the box it is pressed in, as the box's confirm button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void EnableCompression(bool on);
    void SetRecordPicture(bool recording);

    DeviceLink& FLink;
    std::unique_ptr<Ui::TFLogSettings> ui;
    QTimer* timer_target_record = nullptr; // exists only while the window is shown
    QIcon FRecordIdle;
    QIcon FRecordOn;
    bool FReading = false;      // the opening reads are under way
    bool FPolling = false;      // a state poll is under way
    bool FPollAgain = false;    // a tick came meanwhile: poll once more when it is back
    bool FTimeChecking = false; // a time confirmation waits for the instrument's time
    bool FCilChosen = false;    // the user chose a cylinder since the window opened
};
