// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "compression/CylinderComparison.h"
#include "live/ChartView.h"

#include <QDialog>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <memory>

class QLabel;
class QSpinBox;

// One row per cylinder slot 1..6: the cylinder's name in its colour, its maximum as a bar against the
// best cylinder's with the share as text, the bar in the sound or the faulty colour, and the threshold
// marked on the bar. An unfinished cylinder keeps an empty slot.
class CompareBars : public QWidget {
    Q_OBJECT
public:
    explicit CompareBars(QWidget* parent = nullptr);

    void Show(const CylinderComparison& comparison);
    // The text beside slot 1..6, as painted.
    QString SlotText(int number) const;
    // The bar's colour; invalid for an empty slot.
    QColor BarColour(int number) const;
    // Where slot 1..6's bar may run (its whole length is the best cylinder's maximum), and the bar
    // itself (empty for an empty slot).
    QRect TrackRect(int number) const;
    QRect BarRect(int number) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CylinderComparison FComparison;
};

// The comparison of the test's cylinders in a window of its own: the finished cylinders' curves on one
// chart, each aligned to its first compression stroke and drawn in the cylinder's colour, with a legend
// that hides and shows them; beside it the bars and the threshold share below which a cylinder counts
// as faulty.
class CylinderCompareView : public QDialog {
    Q_OBJECT
public:
    explicit CylinderCompareView(QWidget* parent = nullptr);
    ~CylinderCompareView() override;

    // Shows the comparison; curves the user hid stay hidden while their cylinders are still there.
    void Show(const CylinderComparison& comparison);
    const CylinderComparison& Shown() const { return FComparison; }

    ComparisonChart& Chart() const { return *FChart; }
    CompareBars& Bars() const { return *FBars; }
    QSpinBox& Threshold() const { return *FThreshold; }
    QString Note() const;

    // "Цилиндр N" in the current language.
    static QString CylinderName(int number);
    // The comparison's aligned curves as the chart draws them.
    static QList<ComparisonChart::Curve> Curves(const CylinderComparison& comparison);
    // The curves on a chart of their own, all shown, as a picture of width x height pixels (for the
    // report; scale enlarges lines and type as for a print).
    static QImage Picture(const CylinderComparison& comparison, int width, int height, double scale = 2.0);

signals:
    // The user changed the threshold share (the bars have already followed it).
    void ThresholdChanged(int share);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void ShowNote();
    static void SetAxisTitles(ComparisonChart& chart);

    CylinderComparison FComparison;
    std::unique_ptr<ComparisonChart> FChart;
    CompareBars* FBars;
    QSpinBox* FThreshold;
    QLabel* FThresholdCaption;
    QLabel* FKey;
    QLabel* FNote;
    QSet<int> FHidden;         // numbers of the cylinders whose curves the user hid
    QList<int> FCurveCylinder; // the cylinder of each curve on the chart
};
