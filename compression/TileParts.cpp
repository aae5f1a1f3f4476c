// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/TileParts.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

// Both ends start blue, so the bar paints one flat colour until SetColors gives it others.
GradientBar::GradientBar(QWidget* parent) : QWidget(parent), FFrom(Qt::blue), FTo(Qt::blue) {}

void GradientBar::SetMax(int max) {
    FMax = std::max(0, max);
    // A lower maximum pulls the position down with it, so the filled part never exceeds the bar's
    // width.
    FPosition = std::min(FPosition, FMax);
    update();
}

void GradientBar::SetPosition(int position) {
    // std::clamp needs a low bound no higher than the high one; SetMax keeps FMax at zero or
    // above, so this holds.
    FPosition = std::clamp(position, 0, FMax);
    update();
}

void GradientBar::SetColors(const QColor& from, const QColor& to) {
    FFrom = from;
    FTo = to;
    update();
}

int GradientBar::FilledWidth() const {
    // A zero maximum fills nothing rather than dividing by zero.
    if (FMax <= 0)
        return 0;
    // Widened to 64 bits so width times position cannot overflow; e.g. width 200, position 30, max
    // 60 gives 200*30/60 = 100 pixels.
    return int(qint64(width()) * FPosition / FMax);
}

void GradientBar::paintEvent(QPaintEvent*) {
    const int filled = FilledWidth();
    if (filled <= 0)
        return;
    QPainter painter(this);
    if (FFrom == FTo) {
        painter.fillRect(0, 0, filled, height(), FFrom);
        return;
    }
    // The gradient spans the whole width, not just the filled part, so a half-filled bar shows
    // only the first half of the colour run.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, FFrom);
    gradient.setColorAt(1, FTo);
    painter.fillRect(0, 0, filled, height(), gradient);
}

StatusImage::StatusImage(QWidget* parent) : QWidget(parent) {}

void StatusImage::SetIcon(const QIcon& icon) {
    FIcon = icon;
    update();
}

void StatusImage::SetPictureSize(const QSize& size) {
    FPictureSize = size;
    update();
}

void StatusImage::paintEvent(QPaintEvent*) {
    if (FIcon.isNull())
        return;
    QPainter painter(this);
    QRect target(QPoint(0, 0), FPictureSize);
    // The picture is centred in the widget; one larger than the widget overhangs equally on both
    // sides.
    target.moveCenter(rect().center());
    FIcon.paint(&painter, target);
}
