// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// The main window's chart widget: a QCustomPlot whose picture is opaque, so that showing a new one
// is a plain copy instead of filling the background and blending the picture over it, five times a
// second while a curve runs.
class LiveChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit LiveChart(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
