// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ZoomScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kThickness = 16;    // across the bar
constexpr int kTrackWidth = 6;    // the slim track behind the thumb
constexpr int kThumbWidth = 10;   // the thumb across the bar
constexpr int kMargin = 1;        // free pixels at both ends of the track
constexpr int kMinThumb = 24;     // so that both grips and a middle stay grabbable
constexpr int kGrip = 7;          // length of the grip zone at each end of the thumb
constexpr double kZoomStep = 0.8; // page size factor per wheel notch towards the user
const QColor kHighlight(0x25, 0x63, 0xeb);

// Clamps with std::max over std::min, so when low exceeds high the result is low; callers keep low
// at or below high, as thumbLength does by lowering its floor to the track.
qint64 clamp64(qint64 value, qint64 low, qint64 high) {
    return std::max(low, std::min(value, high));
}

} // namespace

ZoomScrollBar::ZoomScrollBar(QWidget* parent) : ZoomScrollBar(Qt::Vertical, parent) {}

// Mouse tracking delivers moves with no button pressed, which the hover zones and grip cursors
// need; with no focus policy, clicks never take keyboard focus.
ZoomScrollBar::ZoomScrollBar(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setOrientation(orientation);
}

// A vertical bar has a fixed width and stretches in height, and a horizontal one the reverse;
// updateGeometry makes the layout read the new policy and hints.
void ZoomScrollBar::setOrientation(Qt::Orientation orientation) {
    FOrientation = orientation;
    if (orientation == Qt::Vertical)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize ZoomScrollBar::sizeHint() const {
    return FOrientation == Qt::Vertical ? QSize(kThickness, 160) : QSize(160, kThickness);
}

QSize ZoomScrollBar::minimumSizeHint() const {
    const int length = kMinThumb + 2 * kMargin;
    return FOrientation == Qt::Vertical ? QSize(kThickness, length) : QSize(length, kThickness);
}

// Raising the minimum above the maximum pulls the maximum up with it (setMaximum does the
// reverse), so the bounds never cross; normalise then fits the page and the position into them.
void ZoomScrollBar::setMinimum(int minimum) {
    const int oldPage = FPageSize, oldPosition = FPosition;
    FMinimum = minimum;
    if (FMaximum < FMinimum)
        FMaximum = FMinimum;
    normalise(oldPage, oldPosition);
}

void ZoomScrollBar::setMaximum(int maximum) {
    const int oldPage = FPageSize, oldPosition = FPosition;
    FMaximum = maximum;
    if (FMinimum > FMaximum)
        FMinimum = FMaximum;
    normalise(oldPage, oldPosition);
}

void ZoomScrollBar::setPageSize(int pageSize) {
    const int oldPage = FPageSize, oldPosition = FPosition;
    FPageSize = pageSize;
    normalise(oldPage, oldPosition);
}

void ZoomScrollBar::setPosition(int position) {
    const int oldPage = FPageSize, oldPosition = FPosition;
    FPosition = position;
    normalise(oldPage, oldPosition);
}

// Takes 64-bit values because drag and zoom arithmetic can overshoot int; both are clamped before
// narrowing, the page to 0..range() and the position to the bounds.
void ZoomScrollBar::applyView(qint64 pageSize, qint64 position) {
    const int oldPage = FPageSize, oldPosition = FPosition;
    FPageSize = int(clamp64(pageSize, 0, range()));
    FPosition = int(clamp64(position, FMinimum, FMaximum));
    normalise(oldPage, oldPosition);
}

// Every setter ends here. The old values are taken before the change, so each signal fires once
// and only on a real change: position 150 with bounds 0..100 is stored as 100 and emits only if it
// was not 100 already.
void ZoomScrollBar::normalise(int oldPageSize, int oldPosition) {
    FPageSize = int(clamp64(FPageSize, 0, range()));
    FPosition = std::clamp(FPosition, FMinimum, FMaximum);
    update();
    if (FPageSize != oldPageSize)
        emit PageSizeChanged(FPageSize);
    if (FPosition != oldPosition)
        emit PositionChanged(FPosition);
}

// --- geometry --------------------------------------------------------------------------------------

int ZoomScrollBar::trackLength() const {
    const int length = FOrientation == Qt::Vertical ? height() : width();
    // Pixels along the bar less the margin at both ends, never negative.
    return std::max(0, length - 2 * kMargin);
}

int ZoomScrollBar::thumbLength() const {
    const int track = trackLength();
    if (range() <= 0)
        return track; // nothing to scroll: the whole range is in view
    // The thumb takes the same share of the track as the page takes of range(): track 200, page 50
    // and range 1000 give 10 px, raised to kMinThumb 24. A track shorter than 24 caps that floor
    // at the track.
    const qint64 length = std::llround(double(track) * FPageSize / double(range()));
    return int(clamp64(length, std::min(kMinThumb, track), track));
}

int ZoomScrollBar::thumbStart() const {
    const int free = trackLength() - thumbLength();
    if (range() <= 0 || free <= 0)
        return 0;
    // The position, counted from the minimum, is spread over the free pixels: 500 above the
    // minimum, 176 free pixels (200 - 24) and range 1000 give 88.
    return int(std::llround(double(FPosition - qint64(FMinimum)) * free / double(range())));
}

QRect ZoomScrollBar::thumbRect() const {
    const int start = kMargin + thumbStart();
    if (FOrientation == Qt::Vertical)
        return QRect((width() - kThumbWidth) / 2, start, kThumbWidth, thumbLength());
    return QRect(start, (height() - kThumbWidth) / 2, thumbLength(), kThumbWidth);
}

int ZoomScrollBar::along(const QPointF& point) const {
    // The pixel along the bar, counted from the track start, in the same frame as thumbStart.
    return int(std::floor(FOrientation == Qt::Vertical ? point.y() : point.x())) - kMargin;
}

ZoomScrollBar::Zone ZoomScrollBar::partAt(int pos) const {
    const int start = thumbStart();
    const int length = thumbLength();
    if (range() <= 0 || pos < start || pos >= start + length)
        return Zone::None;
    // Grips take kGrip pixels at each end: a 24 px thumb starting at 88 has StartGrip 88..94,
    // Thumb 95..104 and EndGrip 105..111.
    if (pos < start + kGrip)
        return Zone::StartGrip;
    if (pos >= start + length - kGrip)
        return Zone::EndGrip;
    return Zone::Thumb;
}

double ZoomScrollBar::viewOffset(qint64 pageSize, qint64 position) const {
    const qint64 r = range();
    if (r <= 0)
        return 0;
    // Offset of the visible part in units of range(), scaled so it runs from 0 to range() minus
    // the page; positionForView inverts it. Position 500 above the minimum, range 1000 and page
    // 200 give 400.
    return double(position - FMinimum) * double(r - pageSize) / double(r);
}

qint64 ZoomScrollBar::positionForView(double offset, qint64 pageSize) const {
    const qint64 free = range() - pageSize;
    if (free <= 0)
        return FPosition; // the page shows everything, wherever the position stands
    // Inverse of viewOffset: offset 400, range 1000 and page 200 give the minimum plus 500.
    return FMinimum + std::llround(offset * double(range()) / double(free));
}

// --- interaction -----------------------------------------------------------------------------------

void ZoomScrollBar::scrollByView(double viewDelta) {
    const qint64 free = range() - FPageSize;
    if (free <= 0)
        return;
    // Uses the same scale as positionForView: range 1000, page 800 (so 200 free) and a delta of 10
    // give a step of 50; a nonzero delta that rounds to zero still moves one.
    qint64 step = std::llround(viewDelta * double(range()) / double(free));
    if (step == 0 && viewDelta != 0)
        step = viewDelta > 0 ? 1 : -1;
    applyView(FPageSize, qint64(FPosition) + step);
}

void ZoomScrollBar::updateCursor(Zone part) {
    // The resize cursor shows only over the grips, pointing along the bar.
    if (part == Zone::StartGrip || part == Zone::EndGrip)
        setCursor(FOrientation == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else
        unsetCursor();
}

void ZoomScrollBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and a bar with nothing to scroll, go to the base class.
    if (event->button() != Qt::LeftButton || range() <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int pos = along(event->position());
    const Zone part = partAt(pos);
    if (part == Zone::None) {
        // Page towards the click.
        scrollByView(pos < thumbStart() ? -double(FPageSize) : double(FPageSize));
        return;
    }
    // The drag works from the values at the press rather than those of the previous move, so
    // rounding does not add up over a long drag.
    FDrag = part;
    FPressAlong = pos;
    FPressPosition = FPosition;
    FPressPageSize = FPageSize;
    update();
}

void ZoomScrollBar::mouseMoveEvent(QMouseEvent* event) {
    const int pos = along(event->position());
    // With no drag, moves only track hover: the cursor and the repaint change only when the zone
    // does.
    if (FDrag == Zone::None) {
        const Zone hover = partAt(pos);
        if (hover != FHover) {
            FHover = hover;
            updateCursor(hover);
            update();
        }
        return;
    }
    const qint64 r = range();
    const int track = trackLength();
    if (r <= 0 || track <= 0)
        return;
    const int delta = pos - FPressAlong;
    if (FDrag == Zone::Thumb) {
        const int free = track - thumbLength();
        if (free > 0)
            applyView(FPageSize, FPressPosition + std::llround(double(delta) * double(r) / free));
        return;
    }
    // An end of the thumb: the other end of the visible part stays where it was.
    const double pixel = double(r) / track;
    const double offset = viewOffset(FPressPageSize, FPressPosition);
    const double end = offset + FPressPageSize;
    if (FDrag == Zone::StartGrip) {
        // The start stays at 0 or more and at least one unit before the fixed end, so the page is
        // never below 1; the position is then solved for an offset of end minus page.
        const double newOffset = std::max(0.0, std::min(offset + delta * pixel, end - 1));
        const qint64 page = clamp64(std::llround(end - newOffset), 1, r);
        applyView(page, positionForView(end - double(page), page));
    } else {
        // The end likewise stays within range() and at least one unit past the fixed start.
        const double newEnd = std::min(double(r), std::max(end + delta * pixel, offset + 1));
        const qint64 page = clamp64(std::llround(newEnd - offset), 1, r);
        applyView(page, positionForView(offset, page));
    }
}

void ZoomScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && FDrag != Zone::None) {
        FDrag = Zone::None;
        // Hover was not tracked during the drag, so the zone under the pointer is read again here.
        FHover = partAt(along(event->position()));
        updateCursor(FHover);
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomScrollBar::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // Horizontal wheel movement is used only when there is no vertical movement.
    const int raw = angle.y() != 0 ? angle.y() : angle.x();
    if (raw == 0 || range() <= 0) {
        event->ignore();
        return;
    }
    // A notch of a usual wheel is 120 units of angle; finer devices give fractions of a notch.
    const double notches = raw / 120.0;
    if (event->modifiers() & Qt::ControlModifier) {
        // Zoom around the thumb's centre; towards the user (positive) zooms in.
        const qint64 r = range();
        const double centre = viewOffset(FPageSize, FPosition) + FPageSize / 2.0;
        // A page of 1000 becomes 800 after one notch towards the user and 1250 after one away; the
        // centre is kept and the offset clamped so the page stays inside 0..range().
        qint64 page = std::llround(FPageSize * std::pow(kZoomStep, notches));
        if (page == FPageSize) // small pages would otherwise never change
            page += notches > 0 ? -1 : 1;
        page = clamp64(page, 1, r);
        const double offset = std::clamp(centre - page / 2.0, 0.0, double(r - page));
        applyView(page, positionForView(offset, page));
    } else {
        // A plain wheel scrolls a tenth of a page per notch, and a notch towards the user moves
        // towards the start.
        scrollByView(-notches * FPageSize / 10.0);
    }
    event->accept();
}

void ZoomScrollBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    update();
}

void ZoomScrollBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // During a drag the grip cursor stays; otherwise hover is dropped so nothing looks hovered
    // once the pointer is gone.
    if (FDrag == Zone::None && FHover != Zone::None) {
        FHover = Zone::None;
        updateCursor(FHover);
    }
    update();
    emit MouseLeft();
}

// --- painting --------------------------------------------------------------------------------------

void ZoomScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool vertical = FOrientation == Qt::Vertical;
    const QPalette& pal = palette();

    // The track is a slim rounded bar centred across the widget; a widget too small for any track
    // draws nothing.
    QRectF track = vertical ? QRectF((width() - kTrackWidth) / 2.0, kMargin, kTrackWidth, trackLength())
                            : QRectF(kMargin, (height() - kTrackWidth) / 2.0, trackLength(), kTrackWidth);
    if (track.width() <= 0 || track.height() <= 0)
        return;
    QColor trackColour = pal.color(QPalette::Window).darker(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, kTrackWidth / 2.0, kTrackWidth / 2.0);

    const QRectF thumb = QRectF(thumbRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (thumb.width() <= 0 || thumb.height() <= 0)
        return;
    // Highlighted while dragging or under the pointer, and only when there is something to scroll.
    const bool active = isEnabled() && range() > 0 && (FDrag != Zone::None || underMouse());
    // A bar with nothing to scroll looks like a disabled one.
    QColor thumbColour = !isEnabled() || range() <= 0
                             ? pal.color(QPalette::Disabled, QPalette::Button).darker(130)
                         : active ? kHighlight
                                  : QColor(0x94, 0xa3, 0xb8);
    painter.setBrush(thumbColour);
    painter.setPen(QPen(thumbColour.darker(120), 1));
    painter.drawRoundedRect(thumb, kThumbWidth / 2.0, kThumbWidth / 2.0);

    // Grip strokes are drawn only when the thumb is long enough for both grip zones.
    if (range() <= 0 || thumbLength() < kMinThumb)
        return;
    // Two short strokes at each end mark where the thumb is stretched.
    QColor gripColour = active ? QColor(Qt::white) : QColor(Qt::white).darker(105);
    gripColour.setAlpha(active ? 230 : 170);
    painter.setPen(QPen(gripColour, 1.2, Qt::SolidLine, Qt::RoundCap));
    const double inset = kThumbWidth * 0.3;
    // Strokes sit 3 and 5.5 px in from each end, inside the 7 px grip zone.
    for (const double at : {3.0, 5.5}) {
        if (vertical) {
            const double x0 = thumb.left() + inset, x1 = thumb.right() - inset;
            painter.drawLine(QPointF(x0, thumb.top() + at), QPointF(x1, thumb.top() + at));
            painter.drawLine(QPointF(x0, thumb.bottom() - at), QPointF(x1, thumb.bottom() - at));
        } else {
            const double y0 = thumb.top() + inset, y1 = thumb.bottom() - inset;
            painter.drawLine(QPointF(thumb.left() + at, y0), QPointF(thumb.left() + at, y1));
            painter.drawLine(QPointF(thumb.right() - at, y0), QPointF(thumb.right() - at, y1));
        }
    }
}
