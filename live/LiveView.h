// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LiveControls.h"
#include "live/LiveState.h"

#include <QObject>
#include <cstdint>
#include <memory>

class ChartView;
class LivePoll;
class PressurePlayback;
class ProgramSettings;
class QWidget;
class SensorSelection;
class DeviceLink;
struct InstrumentSnapshot;

// The main window's live share: the two displays, the measuring modes and the start button, the
// sensor list, the pressure chart with its bars and start level, and the two polls that drive them.
// It is built from the window's controls, found by their names (a missing one is a fault of the
// program and throws), the transport to the main firmware and the settings, and it carries its own
// steps of the window's connect and disconnect handlers, which the window calls in their order.
class LiveView : public QObject {
    Q_OBJECT
public:
    LiveView(QWidget& window, DeviceLink& link, ProgramSettings& settings, QObject* parent = nullptr);
    ~LiveView() override;

    LiveState State;
    const LiveControls& Controls() const { return FControls; }
    ChartView& Chart() const { return *FChart; }
    SensorSelection& Sensors() const { return *FSensors; }
    LivePoll& Poll() const { return *FPoll; }
    PressurePlayback& Playback() const { return *FPlayback; }
    DeviceLink& Link() const { return FLink; }

    // The window's first showing: the sweep from the settings, the time window and its bar.
    void FormShow();
    // The window closes: the instrument stops collecting samples.
    void FormClose();

    // The instrument's main firmware connected, with what it said of itself: the maker and the sensor
    // list, the axis scaled to the sensor, the start level, the firmware version (an instrument older
    // than the image carried by the program, imageVersion, keeps its displays still), the controls,
    // and the current mode applied again. What it failed to say changes nothing.
    void DeviceConnected(const InstrumentSnapshot& snapshot, uint32_t imageVersion);
    // The same instrument found again while it stayed connected: what it said is taken in (version,
    // sensor list texts); the mode, the curve, the sensor chosen and the recording stay.
    void DeviceRefreshed(const InstrumentSnapshot& snapshot, uint32_t imageVersion);
    // It went away: a running curve stops, the displays show that, the controls that need it are off.
    void DeviceDisconnected();
    // After the window has switched whole groups of controls: those that follow the curve's state
    // get it back.
    void ApplyCurveControls();

    // F2: an empty curve over the sweep.
    void ClearChart();
    // Folders the history deleted: a played-back log that lay in one is forgotten, and a curve shown
    // from one leaves the chart.
    void FoldersDeleted(const QStringList& folders);
    // Texts of the live share in the current language.
    void Retranslate();

private:
    void FindControls(QWidget& window);
    void ClearCurve();

    DeviceLink& FLink;
    ProgramSettings& FSettings;
    LiveControls FControls;
    std::unique_ptr<ChartView> FChart;
    std::unique_ptr<SensorSelection> FSensors;
    std::unique_ptr<LivePoll> FPoll;
    std::unique_ptr<PressurePlayback> FPlayback;
};
