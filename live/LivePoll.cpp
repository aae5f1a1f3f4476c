// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LivePoll.h"

#include "live/ChartView.h"
#include "core/ProgramSettings.h"
#include "device/DeviceLink.h"
#include "device/Readings.h"
#include "device/USBFiture.h"
#include "device/define.h"
#include "live/DisplayFormat.h"
#include "device/FitureFun.h"
#include "widgets/SegmentDisplay.h"
#include "live/SensorSelection.h"
#include "widgets/SvgIcon.h"
#include "widgets/ZoomScrollBar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

namespace {

// Calls an optional hook only when it is set, so an unset member of Hooks does nothing instead of
// throwing std::bad_function_call.
template <typename F>
void Call(const std::function<F>& hook) {
    if (hook)
        hook();
}

} // namespace

LivePoll::LivePoll(DeviceLink& link, LiveState& state, const LiveControls& controls, ChartView& chart,
                   SensorSelection& sensors, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FLink(link), FState(state), FControls(controls), FChart(chart), FSensors(sensors),
      FSettings(settings) {
    // The scratch vectors GraficAdd refills for every batch are reserved once up front, so its
    // appends rarely need to grow them.
    FBatch.reserve(BufferSize / 8);
    FKeys.reserve(BufferSize / 8);
    FValues.reserve(BufferSize / 8);
}

// The mode follows the checked mode button, looked at in the order pressure, then vacuum; with
// neither of them checked it is compression, which is also the result when no button is checked at
// all.
LivePoll::Mode LivePoll::CurrentMode() const {
    if (FControls.sbPres->isChecked())
        return Mode::Pressure;
    if (FControls.sbRazr->isChecked())
        return Mode::Vacuum;
    return Mode::Compression;
}

// One poll's exchange with the instrument, in a fixed order: the held maximum is read first, then
// a pending maker and sensor index are sent, then maker and index are read back, and battery and
// pressure come last. Sending an index also resets the held maximum to zero; indexSent is true
// only when both calls succeed, and && skips the reset when the index could not be set.
PollAnswer ReadPoll(TUSBFiture& usb, const PollRequest& request) {
    PollAnswer answer;
    uint8_t max[3] = {};
    // The maximum is kept only when the read succeeded; otherwise answer.max stays empty.
    if (GetPressureMax(usb, max))
        answer.max = std::array<uint8_t, 3>{max[0], max[1], max[2]};
    if (request.makerToSend)
        SetSenseMaker(usb, *request.makerToSend);
    if (request.indexToSend)
        answer.indexSent = SetSenseIndex(usb, *request.indexToSend) && SetPressureMax(usb, 0);
    if (request.readMaker)
        answer.maker = GetSenseMaker(usb);
    if (request.readIndex)
        answer.senseIndex = GetSenseIndex(usb);
    answer.battery = GetBattery(usb);
    answer.pressure = GetPressure(usb);
    return answer;
}

void LivePoll::Timer2Timer() {
    // Skipped while disconnected, while the firmware is outdated, or while the previous poll's
    // answer has not come back yet, so at most one poll is in flight.
    if (!FLink.Connected() || FState.FirmwareOutdated || FPollBusy)
        return;

    PollRequest request;
    // A pending apply of the settings sends the maker once. Only the two known makers are sent;
    // any other maker is not sent, and the pending flag is cleared all the same.
    if (FSettings.ApplyPending()) {
        FSettings.ClearApplyPending();
        const uint8_t maker = FSettings.SenseMaker();
        if (maker == SenseMakerBosch || maker == SenseMakerDenso)
            request.makerToSend = maker;
    }
    // The list's own entries only: no selection is nothing to send.
    if (FState.SenseListTag == 1 && FControls.SenseList->currentIndex() >= 0)
        request.indexToSend = uint8_t(FControls.SenseList->currentIndex());
    // The maker is not read back while the settings are being edited; ApplyPoll checks Editing
    // again when the answer arrives.
    request.readMaker = !FSettings.Editing();
    request.readIndex = FState.SensePollEnabled;

    // Set before the job is queued and cleared only in the reply, which is what keeps a second
    // tick from starting another poll.
    FPollBusy = true;
    // The request is captured by value in both lambdas: the worker side acts on it, and the reply
    // side compares the index sent with what the list shows now.
    FLink.Run<PollAnswer>(
        this, [request](TUSBFiture& usb) { return ReadPoll(usb, request); },
        [this, request](PollAnswer answer) {
            FPollBusy = false;
            ApplyPoll(answer, request);
        });
}

void LivePoll::ApplyPoll(const PollAnswer& answer, const PollRequest& request) {
    // The instrument went away while the answers were on their way: they are no news any more.
    if (!FLink.Connected())
        return;
    // The maximum is shown only when its third byte equals MaxValid; the first two bytes form the
    // raw value, low byte first, before DecodePressure.
    if (answer.max && (*answer.max)[2] == MaxValid)
        FControls.MaxPres->setText(
            FormatMaxPressure(DecodePressure(uint16_t((*answer.max)[0] | (*answer.max)[1] << 8))));

    // Sent: unless another sensor was chosen meanwhile, which the next tick sends.
    if (answer.indexSent && request.indexToSend && FControls.SenseList->currentIndex() == *request.indexToSend)
        FState.SenseListTag = 0;

    // When the instrument reports a different maker, the settings view shows it and the sensor
    // list is rebuilt. The rest of the answer, copied into the callback, is applied only once
    // AddSenseList calls back, so the index lands on the new maker's list.
    if (answer.maker && !FSettings.Editing() && *answer.maker != FState.CurSenseMaker) {
        FState.CurSenseMaker = *answer.maker;
        FSettings.ShowSenseMaker(*answer.maker);
        // The index applies to the list of the new maker's sensors, once it is there.
        FSensors.AddSenseList([this, answer] { ApplyIndexAndRest(answer); });
        return;
    }
    ApplyIndexAndRest(answer);
}

void LivePoll::ApplyIndexAndRest(const PollAnswer& answer) {
    // Checked again because this may run later, from the sensor list's callback, after the
    // instrument has gone away.
    if (!FLink.Connected())
        return;
    // A sensor chosen here and not yet sent outranks the instrument's index: that index was read
    // before the choice reached it, and would put the old sensor back.
    const bool choicePending = FState.SenseListTag == 1 && FControls.SenseList->currentIndex() >= 0;
    if (FState.SensePollEnabled && answer.senseIndex && !choicePending) {
        FControls.SenseList->setCurrentIndex(*answer.senseIndex);
        // The index is read back from the list instead of trusting the one requested;
        // SenselistClouseUp runs only when the selection really changed against LastSenseIndex.
        const int selected = FControls.SenseList->currentIndex();
        if (selected != FState.LastSenseIndex) {
            FSensors.SenselistClouseUp();
            FState.LastSenseIndex = selected;
        }
    }

    if (answer.battery)
        ShowBattery(*answer.battery);

    // Without a reading there is nothing to show or to compare with the start level, and the
    // sensor test has no current value.
    if (!answer.pressure) {
        emit TestPressureLost();
        return;
    }
    // Taken unsigned: a negative reading has bit 15 set and so passes any start level.
    const uint16_t p = *answer.pressure;
    // Above the start level with the start button checked, the curve starts (Grafic_Pusk does
    // nothing once it runs). An armed recording is started at most once: AutoRecordAllowed then
    // goes false in any mode and becomes true again only while the start button is unchecked,
    // whether the pressure is above the level or not. Below the level with the button checked, it
    // is left as it is.
    if (p > FControls.SE_Range->value()) {
        if (FControls.sbPusk->isChecked()) {
            Grafic_Pusk();
            if (Hooks.RecordArmed && Hooks.RecordArmed() && FState.AutoRecordAllowed) {
                if (CurrentMode() == Mode::Pressure)
                    Call(Hooks.RecordButtonClick);
                FState.AutoRecordAllowed = false;
            }
        } else {
            FState.AutoRecordAllowed = true;
        }
    } else if (!FControls.sbPusk->isChecked()) {
        FState.AutoRecordAllowed = true;
    }

    // The decoded value is shown on the current display and passed on to the sensor test.
    const int value = DecodePressure(p);
    FControls.CurentPres->setText(FormatCurrentPressure(value));
    emit TestPressure(value);
}

void LivePoll::ShowBattery(int level) {
    QWidget* item = FControls.Batture;
    if (!item)
        return;
    // The picture is set only when the level changes. Levels 0 to 4 have an icon; any other level
    // clears the label. An item that is not a QLabel only has its visibility changed.
    if (level != FBatteryShown) {
        FBatteryShown = level;
        if (auto* label = qobject_cast<QLabel*>(item)) {
            if (level >= 0 && level <= 4)
                label->setPixmap(SvgIcon(QStringLiteral(":/icons/battery_%1.svg").arg(level))
                                     .pixmap(QSize(32, 20), label->devicePixelRatioF()));
            else
                label->clear();
        }
    }
    // An empty battery blinks: one change per tick.
    if (level == 0)
        item->setVisible(!item->isVisible());
    else
        item->setVisible(true);
}

void LivePoll::tim_gTimer() {
    GraficRead();
}

void LivePoll::GraficRead() {
    // Like the live poll: while one chart read is in flight, or while disconnected, the tick does
    // nothing.
    if (FChartBusy || !FLink.Connected())
        return;
    FChartBusy = true;
    FLink.Run<std::optional<QByteArray>>(
        this,
        [](TUSBFiture& usb) -> std::optional<QByteArray> {
            const std::optional<uint32_t> n = GetGraficSize(usb);
            // A missing size, one below a single sample, or one at or above BufferSize yields no
            // batch, and nothing is read.
            if (!n || *n < ChartSampleSize || *n >= BufferSize)
                return std::nullopt;
            // Allocated without zeroing; if the data read fails, the whole batch is discarded.
            QByteArray batch(int(*n), Qt::Uninitialized);
            if (!GetGraficData(usb, batch.data(), *n))
                return std::nullopt;
            return batch;
        },
        [this](std::optional<QByteArray> batch) {
            FChartBusy = false;
            // A batch that arrives after the curve was stopped belongs to no curve.
            if (batch && FState.i_pusk_lock)
                GraficAdd(reinterpret_cast<const uint8_t*>(batch->constData()), uint32_t(batch->size()));
        });
}

void LivePoll::GraficAdd(const uint8_t* buffer, uint32_t size) {
    // What the instrument may send: 1 to 599 samples; anything else is not a batch.
    if (size < ChartSampleSize || size >= BufferSize)
        return;
    // Samples whose time runs backwards, against the curve or within the batch, are dropped.
    double last = FChart.LastKey(ChartView::Curve);
    FBatch.resize(0);
    // Only whole samples are decoded; a trailing partial sample is ignored.
    for (uint32_t i = 0; i + ChartSampleSize <= size; i += ChartSampleSize) {
        const ChartSample sample = DecodeChartSample(buffer + i);
        const double time = sample.timeMs / 1000.0;
        if (time < last)
            continue;
        last = time;
        FBatch.append(sample);
    }
    const uint32_t count = uint32_t(FBatch.size());
    if (count == 0)
        return;
    const Mode mode = CurrentMode();
    const double t0 = FBatch.front().timeMs / 1000.0;
    const double sweep = FState.SweepTime;
    // The batch's first time decides the window. Up to the sweep, the axis runs from 0 to the
    // sweep. Past it, compression hands that time to CompressionBeyondSweep and drops the whole
    // batch, while the other modes reset MeasuredMax and slide the window to the last sweep ending
    // at t0, for example 2.4 to 12.4 s for a 10 s sweep and t0 = 12.4 s.
    if (t0 <= sweep) {
        FChart.SetSweep(sweep);
    } else if (mode == Mode::Compression) {
        if (Hooks.CompressionBeyondSweep)
            Hooks.CompressionBeyondSweep(FBatch.front().timeMs);
        return;
    } else {
        FState.MeasuredMax = 0;
        FChart.SlideWindow(t0, sweep);
    }

    FKeys.resize(0);
    FValues.resize(0);
    // Whether a pressure record is open is asked once per batch, so every sample of one batch is
    // either all recorded or all not recorded.
    const bool recording = mode == Mode::Pressure && Hooks.PressureRecordOpen && Hooks.PressureRecordOpen();
    for (const ChartSample& sample : FBatch) {
        FKeys.append(sample.timeMs / 1000.0);
        FValues.append(double(sample.value));
        // Compression samples always go to CompressionSample; pressure samples go to
        // PressureSample only while a record is open; vacuum samples are only drawn.
        if (mode == Mode::Compression) {
            if (Hooks.CompressionSample)
                Hooks.CompressionSample(sample.value, sample.timeMs);
        } else if (recording && Hooks.PressureSample) {
            Hooks.PressureSample(sample.value, sample.timeMs);
        }
    }
    if (recording && Hooks.PressureBatchEnd)
        Hooks.PressureBatchEnd();
    // The curve gets the samples after the hooks have seen them, in the same order.
    FChart.AppendCurve(FKeys, FValues);
}

// Unchecks the start button and shows the idle picture without stopping a running curve; the mode
// buttons come back only when no curve runs.
void LivePoll::ReleaseStart() {
    FControls.sbPusk->setChecked(false);
    SetPuskPicture(Idle);
    SetModeButtonsEnabled(!FState.i_pusk_lock);
}

void LivePoll::SetPuskPicture(PuskPicture picture) {
    FPicture = picture;
    static const char* const icons[] = {nullptr, nullptr, "start", "stop", "pause"};
    // The icon name is looked up by the picture's enum value in the table.
    FControls.sbPusk->setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icons[picture]))));
}

void LivePoll::SetModeButtonsEnabled(bool enabled) {
    FControls.sbPres->setEnabled(enabled);
    FControls.sbRazr->setEnabled(enabled);
    FControls.sbCompres->setEnabled(enabled);
}

void LivePoll::Grafic_Pusk() {
    if (FState.i_pusk_lock)
        return;
    // The old curve is cleared before the instrument starts collecting, so the new curve begins
    // empty and LastKey starts from nothing.
    FChart.ClearSeries(ChartView::Curve);
    SetCurveRunning(true);
}

void LivePoll::Grafic_Stop() {
    if (!FState.i_pusk_lock)
        return;
    SetCurveRunning(false);
}

// The instrument collects samples and the chart poll fetches them while the curve runs; the sensor,
// the mode and the time bar stay as they are meanwhile.
void LivePoll::SetCurveRunning(bool running) {
    FControls.SenseList->setEnabled(!running);
    // The instrument is told first, through the link's queue. i_pusk_lock changes only after the
    // timer and the button, and the horizontal bar is hidden for as long as the curve runs.
    FLink.Post([running](TUSBFiture& usb) { SetGraficRun(usb, running ? 1 : 0); });
    if (running)
        FControls.tim_g->start();
    else
        FControls.tim_g->stop();
    SetPuskPicture(running ? Running : Idle);
    FControls.sbPusk->setText(running ? tr("Стоп") : tr("Пуск"));
    FState.i_pusk_lock = running;
    FChart.HorizontalBar()->setVisible(!running);
    // The mode buttons are enabled only when the curve is stopped and the start button is
    // unchecked as well, so a start that is waiting keeps them locked.
    SetModeButtonsEnabled(!running && !FControls.sbPusk->isChecked());
}

void LivePoll::ApplyCurveControls() {
    // Works out again, from the running flag and the start button, the enabled states that
    // SetCurveRunning and sbPuskClick set. Writing pressure is enabled only with the start button
    // checked in pressure mode.
    const bool running = FState.i_pusk_lock;
    FControls.SenseList->setEnabled(!running);
    SetModeButtonsEnabled(!running && !FControls.sbPusk->isChecked());
    FControls.sb_write_pressure->setEnabled(FControls.sbPusk->isChecked() && CurrentMode() == Mode::Pressure);
}

void LivePoll::sbPuskClick() {
    const Mode mode = CurrentMode();
    // isChecked already holds the state after the click. Unchecking closes an open pressure record
    // through RecordButtonClick, tells the compression test that the cylinder stopped, stops the
    // curve and resets the time bar.
    if (!FControls.sbPusk->isChecked()) {
        FControls.sb_write_pressure->setEnabled(false);
        if (mode == Mode::Pressure && Hooks.PressureRecordOpen && Hooks.PressureRecordOpen())
            Call(Hooks.RecordButtonClick);
        if (mode == Mode::Compression)
            Call(Hooks.CylinderStopped);
        Grafic_Stop();
        SetPuskPicture(Idle);
        SetModeButtonsEnabled(!FState.i_pusk_lock);
        FChart.ResetHorizScroll();
        return;
    }
    // Checking only arms the start: the curve itself starts when a reading rises above the start
    // level. Compression passes control to PrepareCylinder and skips the rest; the other modes
    // drop any playback and hide the bar of the pressure history.
    SetPuskPicture(Waiting);
    SetModeButtonsEnabled(false);
    if (mode == Mode::Compression) {
        Call(Hooks.PrepareCylinder);
        return;
    }
    FChart.ResetHorizScroll();
    FControls.sb_write_pressure->setEnabled(true);
    Call(Hooks.ForgetPlayback);
    FState.i_press_history_ok = false;
    FControls.p_graf_pressure_scroll->setVisible(false);
}

void LivePoll::ApplyModeTitle() {
    switch (CurrentMode()) {
    case Mode::Pressure:
        FChart.SetTitle(tr("Давление"));
        break;
    case Mode::Vacuum:
        FChart.SetTitle(tr("Разряжение"));
        break;
    case Mode::Compression:
        FChart.SetTitle(tr("Компрессия"));
        break;
    }
}

void LivePoll::btPres() {
    // The tiles go with compression mode; the user may keep them first, or stay.
    if (FAppliedMode == Mode::Compression && CurrentMode() != Mode::Compression &&
        Hooks.MayLeaveCompression && !Hooks.MayLeaveCompression()) {
        FControls.sbCompres->setChecked(true);
        return;
    }
    QComboBox* list = FControls.SenseList;
    switch (CurrentMode()) {
    case Mode::Pressure:
        FChart.ClearSeries(ChartView::StartLine);
        FChart.ClearSeries(ChartView::MaxLine);
        FChart.ClearSeries(ChartView::Curve);
        Call(Hooks.ClearCompressMeasure);
        // Pressure mode puts back the sensor saved on entering vacuum, unless none was saved.
        if (FState.SavedSenseIndex != LiveState::NoSavedSense)
            list->setCurrentIndex(FState.SavedSenseIndex);
        FSensors.SenselistClouseUp();
        FControls.p_graf_pressure_scroll->setVisible(FState.i_press_history_ok);
        break;
    case Mode::Vacuum:
        FChart.ClearSeries(ChartView::StartLine);
        FChart.ClearSeries(ChartView::MaxLine);
        FChart.ClearSeries(ChartView::Curve);
        Call(Hooks.ClearCompressMeasure);
        // The pressure sensor in use is kept when vacuum mode is entered, not when it is applied
        // again: by then the list shows the vacuum entry.
        if (FAppliedMode != Mode::Vacuum)
            FState.SavedSenseIndex = list->currentIndex();
        // Vacuum mode selects the list's first entry after the sensor in use has been saved.
        list->setCurrentIndex(0);
        FSensors.SenselistClouseUp();
        break;
    case Mode::Compression:
        FChart.ClearSeries(ChartView::Curve);
        if (FState.SavedSenseIndex != LiveState::NoSavedSense)
            list->setCurrentIndex(FState.SavedSenseIndex);
        FSensors.SenselistClouseUp();
        list->setEnabled(true);
        FChart.ClearSeries(ChartView::Curve);
        // Compression clears the companion series as well but keeps the start and maximum lines.
        FChart.ClearSeries(ChartView::Companion);
        FControls.p_graf_pressure_scroll->setVisible(false);
        break;
    }
    // Updated only after the switch, so during the switch FAppliedMode still names the mode being
    // left, which the vacuum branch and the compression guard depend on.
    FAppliedMode = CurrentMode();
    ApplyModeTitle();
    // In every mode the start-level line is redrawn from the spin box, and one repaint follows.
    FChart.DrawLevelLine(ChartView::StartLine, FControls.SE_Range->value());
    FChart.Replot();
    const bool compression = CurrentMode() == Mode::Compression;
    FControls.panelCompres->setVisible(compression);
    FControls.pIspList->setVisible(compression);
    FControls.sbCilOk->setVisible(compression);
    FControls.sbCilShit->setVisible(compression);
    FControls.sb_write_pressure->setVisible(CurrentMode() == Mode::Pressure);
    // The write button is shown only in pressure mode, and is disabled unless a start is armed.
    if (!FControls.sbPusk->isChecked())
        FControls.sb_write_pressure->setEnabled(false);
}

void LivePoll::SpeedButton6Click() {
    // Resets the held maximum on the instrument; does nothing while disconnected.
    if (FLink.Connected())
        FLink.Post([](TUSBFiture& usb) { SetPressureMax(usb, 0); });
}

void LivePoll::Retranslate() {
    // The button text follows FPicture, so a running curve reads "Стоп" in the new language and
    // everything else reads "Пуск".
    FControls.sbPusk->setText(FPicture == Running ? tr("Стоп") : tr("Пуск"));
    ApplyModeTitle();
}
