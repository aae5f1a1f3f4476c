// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LivePoll.h"

#include "live/ChartView.h"
#include "core/ProgramSettings.h"
#include "device/Readings.h"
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

template <typename F>
void Call(const std::function<F>& hook) {
    if (hook)
        hook();
}

} // namespace

LivePoll::LivePoll(TUSBFiture& usb, LiveState& state, const LiveControls& controls, ChartView& chart,
                   SensorSelection& sensors, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FUsb(usb), FState(state), FControls(controls), FChart(chart), FSensors(sensors),
      FSettings(settings) {
    FKeys.reserve(BufferSize / 8);
    FValues.reserve(BufferSize / 8);
}

LivePoll::Mode LivePoll::CurrentMode() const {
    if (FControls.sbPres->isChecked())
        return Mode::Pressure;
    if (FControls.sbRazr->isChecked())
        return Mode::Vacuum;
    return Mode::Compression;
}

void LivePoll::Timer2Timer() {
    if (!FUsb.Connectet() || FState.FirmwareOutdated)
        return;

    uint8_t max[3] = {};
    if (GetPressureMax(FUsb, max) && max[2] == MaxValid)
        FControls.MaxPres->setText(FormatMaxPressure(DecodePressure(uint16_t(max[0] | max[1] << 8))));

    if (FSettings.ApplyPending()) {
        FSettings.ClearApplyPending();
        if (FSettings.SenseMaker() == SenseMakerBosch)
            SetSenseMaker(FUsb, SenseMakerBosch);
        if (FSettings.SenseMaker() == SenseMakerDenso)
            SetSenseMaker(FUsb, SenseMakerDenso);
    }

    if (FState.SenseListTag == 1) {
        if (SetSenseIndex(FUsb, uint8_t(FControls.SenseList->currentIndex())) && SetPressureMax(FUsb, 0))
            FState.SenseListTag = 0;
    }

    if (!FSettings.Editing()) {
        const uint8_t maker = GetSenseMaker(FUsb);
        if (maker != FState.CurSenseMaker) {
            FState.CurSenseMaker = maker;
            FSettings.ShowSenseMaker(maker);
            FSensors.AddSenseList();
        }
    }

    if (FState.SensePollEnabled) {
        FControls.SenseList->setCurrentIndex(GetSenseIndex(FUsb));
        const int selected = FControls.SenseList->currentIndex();
        if (selected != FState.LastSenseIndex) {
            FSensors.SenselistClouseUp();
            FState.LastSenseIndex = selected;
        }
    }

    ShowBattery(GetBattery(FUsb));

    // Taken unsigned: a negative reading has bit 15 set and so passes any start level.
    const uint16_t p = GetPressure(FUsb);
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

    const int value = DecodePressure(p);
    FControls.CurentPres->setText(FormatCurrentPressure(value));
    emit TestPressure(value);
}

void LivePoll::ShowBattery(int level) {
    QWidget* item = FControls.Batture;
    if (!item)
        return;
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
    const uint32_t n = GetGraficSize(FUsb);
    if (n >= 8 && n < BufferSize && GetGraficData(FUsb, Buff.data(), n))
        GraficAdd(Buff.data(), n);
}

void LivePoll::GraficAdd(const uint8_t* buffer, uint32_t size) {
    const uint32_t count = size / ChartSampleSize;
    if (count == 0)
        return;
    const Mode mode = CurrentMode();
    const double t0 = DecodeChartSample(buffer).timeMs / 1000.0;
    const double sweep = FState.SweepTime;
    if (t0 <= sweep) {
        FChart.SetSweep(sweep);
    } else if (mode == Mode::Compression) {
        Call(Hooks.CompressionBeyondSweep);
        return;
    } else {
        FState.MeasuredMax = 0;
        FChart.SlideWindow(t0, sweep, int(count));
    }

    FKeys.resize(0);
    FValues.resize(0);
    const bool recording = mode == Mode::Pressure && Hooks.PressureRecordOpen && Hooks.PressureRecordOpen();
    for (uint32_t i = 0; i < count; ++i) {
        const ChartSample sample = DecodeChartSample(buffer + i * ChartSampleSize);
        FKeys.append(sample.timeMs / 1000.0);
        FValues.append(double(sample.value));
        if (mode == Mode::Compression) {
            if (Hooks.CompressionSample)
                Hooks.CompressionSample(sample.value);
        } else if (recording && Hooks.PressureSample) {
            Hooks.PressureSample(sample.value);
        }
    }
    FChart.AppendCurve(FKeys, FValues);
}

void LivePoll::SetPuskPicture(PuskPicture picture) {
    FPicture = picture;
    static const char* const icons[] = {nullptr, nullptr, "start", "stop", "pause"};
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
    SetGraficRun(FUsb, running ? 1 : 0);
    if (running)
        FControls.tim_g->start();
    else
        FControls.tim_g->stop();
    SetPuskPicture(running ? Running : Idle);
    FControls.sbPusk->setText(running ? tr("Стоп") : tr("Пуск"));
    FState.i_pusk_lock = running;
    FChart.HorizontalBar()->setVisible(!running);
    SetModeButtonsEnabled(!running);
}

void LivePoll::sbPuskClick() {
    const Mode mode = CurrentMode();
    if (!FControls.sbPusk->isChecked()) {
        FControls.sb_write_pressure->setEnabled(false);
        if (mode == Mode::Pressure && Hooks.PressureRecordOpen && Hooks.PressureRecordOpen())
            Call(Hooks.RecordButtonClick);
        if (mode == Mode::Compression)
            Call(Hooks.CylinderStopped);
        Grafic_Stop();
        SetPuskPicture(Idle);
        FChart.ResetHorizScroll();
        return;
    }
    SetPuskPicture(Waiting);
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
    QComboBox* list = FControls.SenseList;
    switch (CurrentMode()) {
    case Mode::Pressure:
        FChart.ClearSeries(ChartView::StartLine);
        FChart.ClearSeries(ChartView::MaxLine);
        FChart.ClearSeries(ChartView::Curve);
        Call(Hooks.ClearCompressMeasure);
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
        FState.SavedSenseIndex = list->currentIndex();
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
        FChart.ClearSeries(ChartView::Companion);
        FControls.p_graf_pressure_scroll->setVisible(false);
        break;
    }
    ApplyModeTitle();
    FChart.DrawLevelLine(ChartView::StartLine, FControls.SE_Range->value());
    FChart.Replot();
    const bool compression = CurrentMode() == Mode::Compression;
    FControls.panelCompres->setVisible(compression);
    FControls.pIspList->setVisible(compression);
    FControls.sbCilOk->setVisible(compression);
    FControls.sbCilShit->setVisible(compression);
    FControls.sb_write_pressure->setVisible(CurrentMode() == Mode::Pressure);
    if (!FControls.sbPusk->isChecked())
        FControls.sb_write_pressure->setEnabled(false);
}

void LivePoll::SpeedButton6Click() {
    if (FUsb.Connectet())
        SetPressureMax(FUsb, 0);
}

void LivePoll::Retranslate() {
    FControls.sbPusk->setText(FPicture == Running ? tr("Стоп") : tr("Пуск"));
    ApplyModeTitle();
}
