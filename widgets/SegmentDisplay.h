// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

// A seven-segment LED display like the instrument's own: five digit places (more if the text needs
// them), the unlit segments faintly visible, digits, minus and blanks. It keeps the text it shows,
// because the program writes texts ("-----", "   -5") rather than numbers.
class SegmentDisplay : public QWidget {
    Q_OBJECT
public:
    explicit SegmentDisplay(QWidget* parent = nullptr);

    QString text() const { return FText; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the digit places lie for the current size.
    struct Layout {
        int places = 0;
        QRectF area;
        qreal cell = 0;
        qreal width = 0;
        qreal thickness = 0;
    };
    Layout LayoutFor(int places) const;
    // Draws the segments of one place: the lit ones in the lit colour, or (unlit) all of them dimmed.
    static void DrawPlace(QPainter& painter, const Layout& layout, int place, uint8_t on, bool unlitToo);
    const QPixmap& Glyph(int place, uint8_t on);

    QString FText;
    // The dark face with every segment unlit, and the lit segments of each place and character, drawn
    // once per size: the poll changes the text several times a second.
    QPixmap FFace;
    QHash<int, QPixmap> FGlyphs; // by place << 8 | segments
    Layout FLayout;
    QSize FFaceSize;
    qreal FFaceRatio = 0;
};
