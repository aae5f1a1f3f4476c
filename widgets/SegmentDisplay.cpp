// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SegmentDisplay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Even a shorter text gets this many places; a longer text adds places.
constexpr int MinimumPlaces = 5;

// Segments a..g as bits 0..6: a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle.
uint8_t SegmentsOf(QChar c) {
    static const uint8_t digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return digits[c.unicode() - '0'];
    if (c == QLatin1Char('-'))
        return 0x40;
    // Anything else, a space included, lights no segment, and paintEvent skips such places.
    return 0;
}

// One segment as a six-cornered bar between two points, thickness t.
QPainterPath Bar(QPointF from, QPointF to, qreal t) {
    // Unit vector from one end to the other; the floor on the length keeps a zero-length bar from
    // dividing by zero.
    const QPointF along = (to - from) / std::max<qreal>(1e-6, std::hypot(to.x() - from.x(), to.y() - from.y()));
    const QPointF across(-along.y(), along.x());
    // The bar tapers to points at both ends and reaches full thickness half a thickness in from
    // each end: with t 4, a bar 30 long is full width over its middle 26.
    const qreal h = t / 2;
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(from + along * h + across * h);
    path.lineTo(to - along * h + across * h);
    path.lineTo(to);
    path.lineTo(to - along * h - across * h);
    path.lineTo(from + along * h - across * h);
    path.closeSubpath();
    return path;
}

} // namespace

SegmentDisplay::SegmentDisplay(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole widget with the face pixmap, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The display starts with five minus signs.
    setText(QStringLiteral("-----"));
}

void SegmentDisplay::setText(const QString& text) {
    // The poll writes every 300 ms; an unchanged text needs no repaint.
    if (text == FText && !FText.isEmpty())
        return;
    FText = text;
    update();
}

QSize SegmentDisplay::sizeHint() const {
    return {230, 70};
}

QSize SegmentDisplay::minimumSizeHint() const {
    return {120, 40};
}

SegmentDisplay::Layout SegmentDisplay::LayoutFor(int places) const {
    Layout layout;
    layout.places = places;
    // Ten pixels of margin at the sides and eight above and below. At 230 by 70 with five places:
    // area 210 by 54, cell 42, digit width min(30.24, 29.7) = 29.7, thickness 4.75.
    layout.area = QRectF(rect()).adjusted(10, 8, -10, -8);
    layout.cell = layout.area.width() / places;
    layout.width = std::min(layout.cell * 0.72, layout.area.height() * 0.55);
    layout.thickness = std::max<qreal>(2.0, layout.width * 0.16);
    return layout;
}

void SegmentDisplay::DrawPlace(QPainter& painter, const Layout& layout, int place, uint8_t on, bool unlitToo) {
    const QColor lit(0x4a, 0xff, 0x7a);
    const QColor unlit(0x1d, 0x33, 0x24);
    const qreal t = layout.thickness;
    const qreal width = layout.width;
    const qreal height = layout.area.height();
    // The digit is centred in its cell.
    const qreal left = layout.area.left() + place * layout.cell + (layout.cell - width) / 2;
    const qreal top = layout.area.top();
    const qreal g = t * 0.35; // gap between segment ends
    const QPointF tl(left, top), tr(left + width, top);
    const QPointF ml(left, top + height / 2), mr(left + width, top + height / 2);
    const QPointF bl(left, top + height), br(left + width, top + height);
    const QPointF dx(g, 0), dy(0, g);
    // Listed in bit order a to g, so segments[s] belongs to bit s of on.
    const QPainterPath segments[7] = {
        Bar(tl + dx, tr - dx, t), Bar(tr + dy, mr - dy, t), Bar(mr + dy, br - dy, t), Bar(bl + dx, br - dx, t),
        Bar(ml + dy, bl - dy, t), Bar(tl + dy, ml - dy, t), Bar(ml + dx, mr - dx, t)};
    // A slight slant, as LED digits have.
    painter.save();
    // The shear pivots on the digit's centre, so the top leans right and the bottom left while the
    // centre stays put.
    painter.translate(left + width / 2, top + height / 2);
    painter.shear(-0.08, 0);
    painter.translate(-(left + width / 2), -(top + height / 2));
    for (int s = 0; s < 7; ++s) {
        const bool isLit = (on >> s) & 1;
        // The face passes on 0 with unlitToo, which paints every segment dim; glyphs paint only
        // the lit segments onto a transparent pixmap.
        if (isLit || unlitToo)
            painter.fillPath(segments[s], isLit ? lit : unlit);
    }
    painter.restore();
}

const QPixmap& SegmentDisplay::Glyph(int place, uint8_t on) {
    // Segment patterns fit in 7 bits, so place and pattern never overlap in the key.
    const int key = place << 8 | on;
    auto found = FGlyphs.find(key);
    if (found != FGlyphs.end())
        return *found;
    // The place's own strip of the display, whole pixels wide, so the glyph lands exactly where a
    // direct drawing would.
    const qreal left = FLayout.area.left() + place * FLayout.cell;
    // Four pixels spare on each side hold the slant and the antialiased edges; paintEvent must
    // compute the same x0 to put the glyph back in place.
    const int x0 = std::max(0, int(std::floor(left)) - 4);
    const int x1 = std::min(width(), int(std::ceil(left + FLayout.cell)) + 4);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, so the glyph stays sharp at fractional scaling.
    QPixmap glyph(QSize(x1 - x0, height()) * ratio);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shifts widget coordinates onto the strip, so DrawPlace can use the shared layout
        // unchanged.
        painter.translate(-x0, 0);
        DrawPlace(painter, FLayout, place, on, false);
    }
    glyph.setDevicePixelRatio(ratio);
    return *FGlyphs.insert(key, glyph);
}

void SegmentDisplay::paintEvent(QPaintEvent*) {
    // Places grow with the text: six characters give six places.
    const int places = std::max<int>(MinimumPlaces, int(FText.size()));
    const qreal ratio = devicePixelRatioF();
    // A change of size, pixel ratio or number of places makes the layout, the face and every
    // cached glyph stale.
    if (FFaceSize != size() || FFaceRatio != ratio || FLayout.places != places) {
        FLayout = LayoutFor(places);
        FFaceSize = size();
        FFaceRatio = ratio;
        FGlyphs.clear();
        FFace = QPixmap(size() * ratio);
        FFace.setDevicePixelRatio(ratio);
        FFace.fill(QColor(0x10, 0x16, 0x12));
        QPainter face(&FFace);
        face.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < places; ++i)
            DrawPlace(face, FLayout, i, 0, true);
    }

    QPainter painter(this);
    painter.drawPixmap(0, 0, FFace);
    // Right-aligned like the instrument: a short text fills the last places.
    const QString shown = QString(places - FText.size(), QLatin1Char(' ')) + FText;
    for (int i = 0; i < places; ++i) {
        const uint8_t on = SegmentsOf(shown.at(i));
        // Blank places are already drawn on the face.
        if (on == 0)
            continue;
        const qreal left = FLayout.area.left() + i * FLayout.cell;
        painter.drawPixmap(std::max(0, int(std::floor(left)) - 4), 0, Glyph(i, on));
    }
}
