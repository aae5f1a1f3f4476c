// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LiveView.h"

#include "core/ProgramSettings.h"
#include "device/DeviceLink.h"
#include "device/define.h"
#include "live/ChartView.h"
#include "live/DisplayFormat.h"
#include "live/LivePoll.h"
#include "live/Playback.h"
#include "live/SenseComboBox.h"
#include "live/SensorSelection.h"
#include "widgets/FindControl.h"
#include "widgets/SegmentDisplay.h"
#include "widgets/ZoomScrollBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <qcustomplot.h>
#include <stdexcept>

// The order of construction matters. FindControls fills FControls before anything reads it, and
// the chart is built before SensorSelection and LivePoll, which keep references to it. The members
// are destroyed in reverse order, FPlayback first and FChart last, so each part goes before the
// chart, State and FControls it refers to; reordering the member declarations would break this.
LiveView::LiveView(QWidget& window, DeviceLink& link, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FLink(link), FSettings(settings) {
    FindControls(window);

    // The chart calls these lambdas whenever it needs the values, so it always sees the link and
    // State as they are at that moment rather than a copy taken at construction.
    ChartView::Context context;
    context.Connected = [this] { return FLink.Connected(); };
    context.CurveRunning = [this] { return State.i_pusk_lock; };
    context.MeasuredMax = [this] { return State.MeasuredMax; };
    // The sensors measure in bar; the vacuum entry (the first) reads the instrument's own numbers.
    context.Unit = [this] { return FControls.SenseList->currentIndex() > 0 ? tr("бар") : QString(); };
    FChart = std::make_unique<ChartView>(FControls.CH, FControls.sb_vert, FControls.sb_horiz, FControls.SE_Range,
                                         context, settings);
    // State.SweepTime still holds its default of 10 s here; FormShow later replaces it with the
    // value from the settings.
    FChart->SetSweep(State.SweepTime);
    FSensors = std::make_unique<SensorSelection>(link, State, FControls, *FChart, settings);
    FPoll = std::make_unique<LivePoll>(link, State, FControls, *FChart, *FSensors, settings);
    FPlayback = std::make_unique<PressurePlayback>(window, State, *FChart);
    // Only ForgetPlayback is wired in this file; every other hook in LivePoll::Hooks stays empty
    // here.
    FPoll->Hooks.ForgetPlayback = [this] { FPlayback->Forget(); };

    // FPoll is the receiver of each timer connection, so the connections end with FPoll and no
    // tick can reach a destroyed poll.
    connect(FControls.Timer2, &QTimer::timeout, FPoll.get(), &LivePoll::Timer2Timer);
    connect(FControls.tim_g, &QTimer::timeout, FPoll.get(), &LivePoll::tim_gTimer);
    connect(FControls.sbPusk, &QAbstractButton::clicked, FPoll.get(), &LivePoll::sbPuskClick);
    // All three mode buttons share one slot, and no argument tells it which button was clicked.
    for (QAbstractButton* mode : {FControls.sbPres, FControls.sbRazr, FControls.sbCompres})
        connect(mode, &QAbstractButton::clicked, FPoll.get(), &LivePoll::btPres);
    connect(FControls.SpeedButton6, &QAbstractButton::clicked, FPoll.get(), &LivePoll::SpeedButton6Click);
    // The unchecked cast holds only because FindControls looked SenseList up as a SenseComboBox;
    // changing that lookup's type would make this cast wrong.
    auto* list = static_cast<SenseComboBox*>(FControls.SenseList);
    connect(list, &SenseComboBox::DropDown, FSensors.get(), &SensorSelection::SenseListDropDown);
    // In Qt, activated fires only on a user's choice, so the setCurrentIndex calls in
    // DeviceConnected and DeviceDisconnected do not reach SenselistClouseUp.
    connect(list, qOverload<int>(&QComboBox::activated), FSensors.get(), &SensorSelection::SenselistClouseUp);
    connect(list, &SenseComboBox::CloseUp, FSensors.get(), &SensorSelection::SenseListCloseUp);
    connect(FControls.sb_save_sense, &QAbstractButton::clicked, FSensors.get(), &SensorSelection::sb_save_senseClick);
    // Typing a start level moves the line there; a level set from the drawn one keeps its fraction.
    connect(FControls.SE_Range, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        // This guard keeps a drawn level's fraction. Suppose StartLevel is 12.4 and code calls
        // setValue(12). The spin box then emits 12, lround(12.4) is also 12, and StartLevel stays
        // 12.4 instead of snapping to 12.
        if (int(std::lround(FChart->StartLevel)) == value)
            return;
        FChart->StartLevel = value;
        FChart->DrawLevelLine(ChartView::StartLine, value);
        FChart->Replot();
    });

    // What OK in the settings dialog changes for the live share.
    connect(&settings, &ProgramSettings::SweepTimeChanged, this, [this](int seconds) {
        // The running curve stops before the sweep changes; it must be started again over the new
        // span.
        FPoll->Grafic_Stop();
        State.SweepTime = seconds;
        FChart->SetSweep(seconds);
        FChart->Replot();
    });
    connect(&settings, &ProgramSettings::ClearChartSeries, this, &LiveView::ClearCurve);
    connect(&settings, &ProgramSettings::RebuildSensorList, this, [this] {
        // A missing instrument has no tables to read.
        if (FLink.Connected())
            FSensors->AddSenseList();
    });

    // This call comes last because Retranslate calls into the chart, the poll and the sensor
    // selection, and all three must exist by then.
    Retranslate();
}

LiveView::~LiveView() = default;

void LiveView::FindControls(QWidget& window) {
    FControls.CurentPres = FindControl<SegmentDisplay>(window, "CurentPres", "The live view");
    FControls.MaxPres = FindControl<SegmentDisplay>(window, "MaxPres", "The live view");
    FControls.SpeedButton6 = FindControl<QAbstractButton>(window, "SpeedButton6", "The live view");
    FControls.SenseList = FindControl<SenseComboBox>(window, "SenseList", "The live view");
    FControls.sb_save_sense = FindControl<QAbstractButton>(window, "sb_save_sense", "The live view");
    FControls.sbPres = FindControl<QAbstractButton>(window, "sbPres", "The live view");
    FControls.sbRazr = FindControl<QAbstractButton>(window, "sbRazr", "The live view");
    FControls.sbCompres = FindControl<QAbstractButton>(window, "sbCompres", "The live view");
    FControls.sb_write_pressure = FindControl<QAbstractButton>(window, "sb_write_pressure", "The live view");
    FControls.sbPusk = FindControl<QAbstractButton>(window, "sbPusk", "The live view");
    FControls.sbCilOk = FindControl<QAbstractButton>(window, "sbCilOk", "The live view");
    FControls.sbCilShit = FindControl<QAbstractButton>(window, "sbCilShit", "The live view");
    FControls.SE_Range = FindControl<QSpinBox>(window, "SE_Range", "The live view");
    FControls.panelCompres = FindControl<QWidget>(window, "panelCompres", "The live view");
    FControls.pIspList = FindControl<QWidget>(window, "pIspList", "The live view");
    FControls.p_graf_pressure_scroll = FindControl<QWidget>(window, "p_graf_pressure_scroll", "The live view");
    FControls.page_control = FindControl<QWidget>(window, "page_control", "The live view");
    FControls.Batture = FindControl<QWidget>(window, "Batture", "The live view");
    FControls.CH = FindControl<QCustomPlot>(window, "CH", "The live view");
    FControls.sb_vert = FindControl<ZoomScrollBar>(window, "sb_vert", "The live view");
    FControls.sb_horiz = FindControl<ZoomScrollBar>(window, "sb_horiz", "The live view");
    FControls.Timer2 = FindControl<QTimer>(window, "Timer2", "The live view");
    FControls.tim_g = FindControl<QTimer>(window, "tim_g", "The live view");
}

// Only here does the sweep come from the settings. The horizontal bar is reset so the time window
// starts at the sweep's beginning.
void LiveView::FormShow() {
    State.SweepTime = FSettings.SweepTime();
    FChart->SetSweep(State.SweepTime);
    FChart->ResetHorizScroll();
    FChart->Replot();
}

void LiveView::FormClose() {
    FPoll->Grafic_Stop();
}

// A snapshot marked again takes the lighter path and skips the full setup below.
void LiveView::DeviceConnected(const InstrumentSnapshot& snapshot, uint32_t imageVersion) {
    if (snapshot.again) {
        DeviceRefreshed(snapshot, imageVersion);
        return;
    }
    // The table is applied only together with a reported maker, because ApplyTable needs both.
    if (snapshot.maker) {
        State.CurSenseMaker = *snapshot.maker;
        FSettings.ShowSenseMaker(*snapshot.maker);
        if (snapshot.table)
            FSensors->ApplyTable(*snapshot.maker, *snapshot.table);
    }
    FControls.sb_save_sense->setEnabled(true);
    // With no reported index, -1 leaves the list with no selection.
    FControls.SenseList->setCurrentIndex(snapshot.senseIndex ? int(*snapshot.senseIndex) : -1);
    FChart->ScaleToSensor(SenseRangeOf(FSensors->GetCurSense()));
    // The spin box and the start line are read from StartLevel after the scaling, so they show the
    // level the scaling left.
    FControls.SE_Range->setValue(int(std::lround(FChart->StartLevel)));
    FChart->DrawLevelLine(ChartView::StartLine, FChart->StartLevel);

    // A version that was not reported is stored as 0. The line below then resets FirmwareOutdated
    // to false, whereas DeviceRefreshed keeps the old flag in that case.
    State.DeviceVersion = snapshot.version.value_or(0);
    // The first two numbers of the versions tell whether the live view can work with the instrument's
    // firmware: an image 1.4 outdates an instrument 1.3, not one 2.0. An instrument that did not say
    // its version is not judged.
    State.FirmwareOutdated = snapshot.version && (imageVersion >> 16) > (*snapshot.version >> 16);

    FControls.SenseList->setEnabled(true);
    FControls.sbPusk->setEnabled(true);
    // The compression panel is visible only while the compression button is checked.
    FControls.panelCompres->setVisible(FControls.sbCompres->isChecked());
    // The mode is applied last, with the controls already enabled and the sensor already chosen.
    FPoll->btPres();
}

void LiveView::DeviceRefreshed(const InstrumentSnapshot& snapshot, uint32_t imageVersion) {
    // The mode, the running curve, the sensor chosen and a recording stay as they are.
    if (snapshot.version) {
        State.DeviceVersion = *snapshot.version;
        // When no version is reported, DeviceVersion and FirmwareOutdated keep their values from
        // the connection.
        State.FirmwareOutdated = (imageVersion >> 16) > (*snapshot.version >> 16);
    }
    // A table from a maker other than the current one is ignored, so the list entries keep their
    // maker.
    if (snapshot.maker && snapshot.table && *snapshot.maker == State.CurSenseMaker)
        FSensors->ApplyTable(*snapshot.maker, *snapshot.table, true);
    FChart->Replot();
}

void LiveView::DeviceDisconnected() {
    // A curve the instrument no longer feeds is stopped, and the start button released with it, so
    // that one press starts it again when the instrument is back.
    if (FControls.sbPusk->isChecked()) {
        // Unchecking the button and then calling the click handler runs the same release path as a
        // user's click.
        FControls.sbPusk->setChecked(false);
        FPoll->sbPuskClick();
    }
    // Grafic_Stop runs whether or not the start button was down.
    FPoll->Grafic_Stop();
    emit FPoll->TestPressureLost();
    FControls.CurentPres->setText(DisplayDisconnected);
    FControls.MaxPres->setText(DisplayDisconnected);
    FControls.sbPusk->setEnabled(false);
    FControls.sb_save_sense->setEnabled(false);
    FControls.panelCompres->setVisible(FControls.sbCompres->isChecked());
    // A level of -1 hides the battery picture.
    FPoll->ShowBattery(-1);
    FControls.SenseList->setEnabled(false);
    FControls.SenseList->setCurrentIndex(-1);
    // The captions and the arrow are drawn only while an instrument is there.
    FChart->Replot();
}

void LiveView::ApplyCurveControls() {
    FPoll->ApplyCurveControls();
}

// ClearChart first resets the time axis to the sweep. ClearCurve, which the settings'
// ClearChartSeries calls, leaves the axis as it is.
void LiveView::ClearChart() {
    FChart->SetSweep(State.SweepTime);
    ClearCurve();
}

void LiveView::ClearCurve() {
    // The companion series is cleared together with the curve, so no half of a pair is left on the
    // chart.
    FChart->ClearSeries(ChartView::Curve);
    FChart->ClearSeries(ChartView::Companion);
    FChart->Replot();
}

void LiveView::Retranslate() {
    FChart->Retranslate();
    FControls.sb_save_sense->setToolTip(tr("Сохранить настройки уровня старта и масштаба для текущего датчика."));
    FControls.SenseList->setToolTip(tr("Выбор датчика давления"));
    FPoll->Retranslate();
    // The list texts in the new language, without asking the instrument.
    FSensors->Retranslate();
}

// The shown file is read once, before the loop. A folder matches only a file lying directly in it;
// a file in a subfolder has a longer directory and does not match. cleanPath makes "C:/logs/a/"
// and the directory of "C:/logs/a/Pressure.pres" compare equal.
void LiveView::FoldersDeleted(const QStringList& folders) {
    PressurePlayback& playback = Playback();
    const QString shown = playback.ShownFile();
    for (const QString& folder : folders) {
        const QString dir = QDir::cleanPath(folder);
        // The played-back log and the curve on the chart can come from different files, so each is
        // checked on its own.
        if (!playback.i_pressure_patch.isEmpty() &&
            QDir::cleanPath(QFileInfo(playback.i_pressure_patch).absolutePath()) == dir) {
            playback.Forget();
            // Forget only clears the path, so the history flag and the paging panel are reset
            // here.
            State.i_press_history_ok = false;
            FControls.p_graf_pressure_scroll->setVisible(false);
        }
        if (!shown.isEmpty() && QDir::cleanPath(QFileInfo(shown).absolutePath()) == dir) {
            Chart().ClearSeries(ChartView::Curve);
            Chart().Replot();
        }
    }
}
