// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class SimulatedBus;

// The small control window of the simulated instrument, shown beside the program when it runs with
// --simulate: plug and unplug the instrument, restart it into its boot loader and back, plug and unplug an
// unrelated HID device, choose the measured signal and the battery level, and see the firmware version.
// It follows the bus by itself (arrival and removal, and a half-second refresh for what the instrument
// changes on its own: battery drain, a version after a firmware upload).
class SimulatorWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimulatorWindow(SimulatedBus& bus, QWidget* parent = nullptr);

    // Reads the bus and the instrument into the controls.
    void Refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void RetranslateUi();
    void PlugClicked();
    void LoaderClicked();
    void OtherDeviceClicked();
    void SignalChosen(int index);
    void BatteryChosen(int index);

    SimulatedBus& bus_;
    QLabel* lbState_;
    QLabel* lbVersion_;
    QLabel* lbSignal_;
    QLabel* lbBattery_;
    QPushButton* btPlug_;
    QPushButton* btLoader_;
    QPushButton* btOtherDevice_;
    QComboBox* cbSignal_;
    QComboBox* cbBattery_;
    QTimer* tmRefresh_;
};
