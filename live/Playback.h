// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LiveState.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class ChartView;
class QAbstractButton;
class QTimer;
class QWidget;

// Draws the samples of a binary log whose time lies in [tMin, tMax] ms (0 and 0xFFFFFFFF: the whole
// curve) as the chart's curve, sets the time axis to what was drawn, stores the file's duration in
// fTime and returns the header's maximum. A slice with no samples leaves the curve empty and the time
// axis where it was. File errors throw.
uint16_t BinToChart(ChartView& chart, const QString& patch, uint32_t& fTime, uint32_t tMin, uint32_t tMax);

// Playback of a stored pressure log one chart window at a time, with the four paging buttons of the
// panel p_graf_pressure_scroll and their auto-repeat timers; and the legacy ".bin" curves drawn whole.
class PressurePlayback : public QObject {
    Q_OBJECT
public:
    PressurePlayback(QWidget& window, LiveState& state, ChartView& chart, QObject* parent = nullptr);

    QString i_pressure_patch;        // the log played back; empty when none
    int i_pressure_pos = 0;          // start of the visible slice, ms
    int i_pressure_max = 10000;      // length of the slice, ms: the sweep when the log was opened
    uint32_t i_bin_time = 0;         // duration of the played file, ms
    int i_pressure_next_time = 0;    // auto-repeat steps since a paging button went down

    // Opens folder + "/Pressure.pres" for playback; the caller has applied pressure mode first.
    void LogPressureToChart(const QString& patch);
    void LogPressureScroll(int pos, int max);
    // A ".bin" file drawn whole; the mode, the tiles and the maximum stay.
    void open_binAccept(const QString& file);
    // Forget the played log (a live curve starts).
    void Forget();

    // The file whose curve the chart shows, for the export; empty when it shows none of a file. The
    // chart keeps it, so it is always the curve on the chart.
    QString ShownFile() const;
    // A message for the user (an unfinished log opened).
    std::function<void(const QString& text)> Notice;
    // The shown file's curve as CSV into target, written whole or not at all; failures throw, and so
    // does a target that is the shown file itself (also through a link), which stays as it is.
    void ExportShownCurve(const QString& target) const;

public slots:
    void sSpeedButton9Click(); // to the start
    void sSpeedButton8Click(); // to the end
    void sSpeedButton6Click(); // back one step
    void sSpeedButton7Click(); // forward one step
    void t_page_prevTimer();
    void t_page_nextTimer();

private:
    void Redraw();
    bool eventFilter(QObject* watched, QEvent* event) override;

    LiveState& FState;
    ChartView& FChart;
    QWidget* FPanel;
    QAbstractButton* FBack;
    QAbstractButton* FForward;
    QTimer* FPrevTimer;
    QTimer* FNextTimer;
};
