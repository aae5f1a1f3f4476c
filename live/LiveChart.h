// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// The main window's chart widget: a QCustomPlot whose picture is opaque, so that showing a new one
// is a plain copy instead of filling the background and blending the picture over it, five times a
// second while a curve runs. Its lowest picture is never cleared to transparent before a replot: the
// background layer covers every pixel of it anyway.
class LiveChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit LiveChart(QWidget* parent = nullptr);

    // The pictures the layers are drawn into, and how often the lowest one was made anew (a new size or
    // pixel ratio): a replot that makes them again pays for filling and copying the whole face.
    int PaintBufferCount() const { return int(mPaintBuffers.size()); }
    int PictureAllocations() const { return FAllocations; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FAllocations = 0;
};
