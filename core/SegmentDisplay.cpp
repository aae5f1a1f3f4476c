// SPDX-License-Identifier: GPL-3.0-or-later
#include "SegmentDisplay.h"

#include <QPalette>
#include <algorithm>

SegmentDisplay::SegmentDisplay(QWidget* parent) : QLCDNumber(parent) {
    setDigitCount(5);
    setSegmentStyle(QLCDNumber::Flat);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x10, 0x16, 0x12));
    pal.setColor(QPalette::WindowText, QColor(0x4a, 0xff, 0x7a));
    pal.setColor(QPalette::Light, QColor(0x4a, 0xff, 0x7a));
    pal.setColor(QPalette::Dark, QColor(0x1d, 0x3a, 0x26));
    setPalette(pal);
    setText(QStringLiteral("-----"));
}

void SegmentDisplay::setText(const QString& text) {
    // The poll writes every 300 ms; an unchanged text needs no repaint.
    if (text == FText && !FText.isEmpty())
        return;
    FText = text;
    // Five digits; a negative maximum takes a sixth place for its minus.
    setDigitCount(std::max<int>(5, int(text.size())));
    display(text);
}
