// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QCustomPlot;
class QCPGraph;
struct DeviationChartData;

// The sensor test's chart: the deviation (reading minus setpoint) of every measured point over the
// setpoint's index, each point labelled "setpoint(reading)". Both axes have fixed ranges with a step of
// 1; the vertical range is the allowed deviation. No legend, no zooming, no panning.
class DeviationChart : public QWidget {
    Q_OBJECT
public:
    explicit DeviationChart(QWidget* parent = nullptr);

    // The vertical range -t..t.
    void SetToleranceAxis(int t);
    // The horizontal range 0..maximum.
    void SetBottomMax(double maximum);
    void Clear();
    // A measured point: x the setpoint's index, y = reading - setpoint, its label "%d(%d)".
    void AddPoint(int index, int setpoint, int reading);
    int PointCount() const;
    // The axis ranges, the points and their labels, for the report.
    DeviationChartData Data() const;
    // The title and the series name in the current language.
    void Retranslate();
    QCustomPlot* Plot() const { return FPlot; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyTicks();

    QCustomPlot* FPlot;
    QCPGraph* FSeries;
    QList<QPair<QString, double>> FPoints;
    double FBottomMax = 1; // the horizontal range is 0..FBottomMax; the chart shows a little margin
};
