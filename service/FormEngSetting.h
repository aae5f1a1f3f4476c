// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DeviceLink;
class QTimer;

namespace Ui {
class TFormEngSetting;
}

// The instrument's memory test: after a warning (the test erases the logs) the instrument writes and
// verifies its flash by itself; the window follows it every 100 ms with the progress, the operation
// and the errors found, and cannot be closed while the test runs. A test without errors closes the
// window with a message; one with errors leaves it open with a red mark.
class TFormEngSetting : public QDialog {
    Q_OBJECT
public:
    explicit TFormEngSetting(DeviceLink& link, QWidget* parent = nullptr);
    ~TFormEngSetting() override;

    bool ShortTest = false;
    QTimer* timTestState = nullptr;

    // Yes/No question (warning icon) and a plain message; tests answer and take them.
    std::function<bool(const QString& text)> Ask;
    std::function<void(const QString& text)> Inform;

    bool Running() const { return FRunning; }
    // Red once errors were counted.
    bool ErrorMark() const { return FErrorMark; }

signals:
    // The window starts following a test, or stops (the test ended, or the instrument is gone).
    void RunningChanged(bool running);

public slots:
    void FormShow();
    void timTestStateTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyState(const std::array<uint8_t, 7>& state);
    void SetRunning(bool running);
    void SetMark(bool error);

    DeviceLink& FLink;
    std::unique_ptr<Ui::TFormEngSetting> ui;
    bool FRunning = false;
    bool FPollBusy = false;
    bool FErrorMark = false;
    static constexpr int MaxPollFailures = 3;
    int FPollFailures = 0; // state reads failed in a row
};
