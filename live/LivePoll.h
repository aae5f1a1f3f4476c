// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LiveControls.h"
#include "live/LiveState.h"
#include "device/Readings.h"

#include <QObject>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class ChartView;
class ProgramSettings;
class DeviceLink;
class TUSBFiture;
class SensorSelection;

// Where the live poll hands over to the parts that measure and record. Unset hooks do nothing.
struct LiveHooks {
    std::function<void()> ClearCompressMeasure;       // reset the compression test
    std::function<void()> PrepareCylinder;            // the start button pressed in compression mode
    std::function<void()> CylinderStopped;            // the start button released in compression mode
    // A batch whose first sample lies beyond the sweep ends the cylinder; the time of that sample, ms.
    std::function<void(uint32_t firstTimeMs)> CompressionBeyondSweep;
    std::function<void(uint32_t value, uint32_t timeMs)> CompressionSample;
    std::function<bool()> PressureRecordOpen;         // a pressure recording is open
    std::function<void(uint32_t value, uint32_t timeMs)> PressureSample;
    std::function<void()> PressureBatchEnd;           // every sample of a batch went to PressureSample
    std::function<bool()> RecordArmed;                // the record button waits for the start level
    std::function<void()> RecordButtonClick;          // the record button's own handler
    std::function<void()> ForgetPlayback;             // drop the pressure log shown for playback
    // Leaving compression mode would clear the tiles: false keeps the mode (the user chose so).
    std::function<bool()> MayLeaveCompression;
};

// What one tick of the live poll asks the instrument, and what it answered. The writes the tick decided
// on go out first, in the same job; a read that failed stays empty.
struct PollRequest {
    std::optional<uint8_t> makerToSend; // the settings dialog's OK
    std::optional<uint8_t> indexToSend; // a sensor chosen in the list
    bool readMaker = true;              // not while the settings dialog is open
    bool readIndex = true;              // not while the sensor list is dropped down
};
struct PollAnswer {
    std::optional<std::array<uint8_t, 3>> max;
    bool indexSent = false;
    std::optional<uint8_t> maker;
    std::optional<uint8_t> senseIndex;
    std::optional<uint8_t> battery;
    std::optional<uint16_t> pressure;
};
// Runs on the device thread.
PollAnswer ReadPoll(TUSBFiture& usb, const PollRequest& request);

// The two polls of the main window: the live poll (Timer2, 300 ms: displays, sensor and maker in
// step with the instrument, battery, start trigger) and the chart poll (tim_g, 200 ms, while the
// curve runs: batches of timed samples onto the chart and on to the recordings), the start button
// and the three measuring modes. Their reads run on the device thread; each tick's decisions are
// taken here from the answers of that one tick. A tick whose reads are still under way when the
// next one is due lets that one pass, so that a slow bus never piles up work.
class LivePoll : public QObject {
    Q_OBJECT
public:
    enum class Mode { Pressure, Vacuum, Compression };
    static constexpr int BufferSize = 4800; // up to 600 samples of 8 bytes
    static constexpr uint8_t MaxValid = 0xF0;

    LivePoll(DeviceLink& link, LiveState& state, const LiveControls& controls, ChartView& chart,
             SensorSelection& sensors, ProgramSettings& settings, QObject* parent = nullptr);

    LiveHooks Hooks;

    Mode CurrentMode() const;
    // Captions and title in the current language, keeping the start button's state.
    void Retranslate();
    // The battery picture of the title bar: 0..4, or -1 for none.
    void ShowBattery(int level);
    // A tick's answers, in the order of its steps.
    void ApplyPoll(const PollAnswer& answer, const PollRequest& request);
    // The controls whose state follows the curve's: the sensor list only while it stands still, the
    // mode buttons only while it stands still and Start is up (a mode change would leave the armed
    // measurement behind), the record button only while the start button is down in pressure mode.
    void ApplyCurveControls();
    // Whether a poll or a chart read is under way.
    bool PollBusy() const { return FPollBusy; }
    bool ChartBusy() const { return FChartBusy; }

public slots:
    void Timer2Timer();   // the live poll, every 300 ms
    void tim_gTimer();    // the chart poll, every 200 ms while the curve runs
    void GraficRead();    // fetches the waiting samples
    void GraficAdd(const uint8_t* buffer, uint32_t size);
    void Grafic_Pusk();   // starts the curve
    void Grafic_Stop();   // stops it
    void sbPuskClick();   // the start button: arm or release
    void btPres();        // one of the three mode buttons: apply the mode
    void SpeedButton6Click(); // reset the held maximum (also Esc)
    // The start button up again, showing the start picture, without the release's own steps.
    void ReleaseStart();

signals:
    // The signed current pressure, for the sensor-test page; delivered synchronously.
    void TestPressure(int value);
    // There is no current pressure: the read failed, or the instrument went away.
    void TestPressureLost();

private:
    enum PuskPicture { Idle = 2, Running = 3, Waiting = 4 };
    void SetPuskPicture(PuskPicture picture);
    void SetModeButtonsEnabled(bool enabled);
    void SetCurveRunning(bool running);
    void ApplyModeTitle();
    void ApplyIndexAndRest(const PollAnswer& answer);

    DeviceLink& FLink;
    LiveState& FState;
    const LiveControls& FControls;
    ChartView& FChart;
    SensorSelection& FSensors;
    ProgramSettings& FSettings;
    std::optional<Mode> FAppliedMode; // the mode btPres applied last
    bool FPollBusy = false;
    bool FChartBusy = false;
    QVector<ChartSample> FBatch; // reused for every batch: no allocation per batch
    QVector<double> FKeys;
    QVector<double> FValues;
    PuskPicture FPicture = Idle;
    int FBatteryShown = -1;
};
