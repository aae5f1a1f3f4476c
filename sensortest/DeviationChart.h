// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sensortest/TestReport.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCustomPlot;
class QCPGraph;
class QCPItemRect;
class QCPItemText;

// The sensor test's chart: the deviation (reading minus setpoint) of every measured point over the
// setpoint's row, each point labelled "setpoint(reading)" (when the points stand too close for every
// label, only those outside the band keep theirs) and marked within or outside the tolerance band drawn
// around zero. Both axes have fixed ranges with a step of 1 (wider steps on wide ranges); the
// vertical range is the tolerance, widened so that a point beyond it stays on the chart. No legend, no
// zooming, no panning.
class DeviationChart : public QWidget {
    Q_OBJECT
public:
    explicit DeviationChart(QWidget* parent = nullptr);

    // The tolerance band -t..t, and the vertical range with it.
    void SetToleranceAxis(int t);
    // The horizontal range 0..maximum.
    void SetBottomMax(double maximum);
    void Clear();
    // The measured points, in the order of their rows; they replace those shown.
    void SetPoints(const QList<DeviationPoint>& points);
    int PointCount() const;
    // The axis ranges, the band, the points and their labels, for the report.
    DeviationChartData Data() const;
    // The title and the series name in the current language.
    void Retranslate();
    QCustomPlot* Plot() const { return FPlot; }

    // The vertical range -r..r that shows the band of a tolerance and every point.
    static double VerticalRange(double tolerance, const QList<DeviationPoint>& points);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyRange();
    void ApplyLabels();
    void ApplyTicks();

    QCustomPlot* FPlot;
    QCPGraph* FSeries;  // the line through the points
    QCPGraph* FWithin;  // the marks of the points within the band
    QCPGraph* FOutside; // and of those outside it
    QCPItemRect* FBand;
    QList<QCPItemText*> FLabels; // one per point, reused
    QList<DeviationPoint> FPoints;
    int FTolerance = 5;
    double FBottomMax = 1; // the horizontal range is 0..FBottomMax; the chart shows a little margin
};
