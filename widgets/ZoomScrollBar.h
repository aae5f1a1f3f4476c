// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A scroll bar that also zooms: the thumb's length is the page size relative to the range and its place
// the position relative to the range (Position runs Minimum..Maximum; Minimum is at the top of a
// vertical bar and at the left of a horizontal one). Dragging the thumb moves it, dragging either end
// of the thumb changes the page size with the other end kept in place, the wheel scrolls, Ctrl+wheel
// zooms around the thumb's centre and a click on the track pages.
//
// The setters raise PositionChanged and PageSizeChanged whenever the value actually changes, also when
// a range change clamps it: the chart follows the bar through these signals alone.
class ZoomScrollBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int Minimum READ Minimum WRITE setMinimum)
    Q_PROPERTY(int Maximum READ Maximum WRITE setMaximum)
    Q_PROPERTY(int PageSize READ PageSize WRITE setPageSize NOTIFY PageSizeChanged)
    Q_PROPERTY(int Position READ Position WRITE setPosition NOTIFY PositionChanged)
public:
    explicit ZoomScrollBar(QWidget* parent = nullptr);
    explicit ZoomScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return FOrientation; }
    void setOrientation(Qt::Orientation orientation);

    int Minimum() const { return FMinimum; }
    int Maximum() const { return FMaximum; }
    int PageSize() const { return FPageSize; }
    int Position() const { return FPosition; }

    // A minimum above the maximum raises the maximum, a maximum below the minimum lowers the minimum;
    // page size (0..range) and position (Minimum..Maximum) are then clamped.
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setPageSize(int pageSize);
    void setPosition(int position);

    // The thumb in widget coordinates, for painting and for finding its ends from outside.
    QRect thumbRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void PositionChanged(int position);
    void PageSizeChanged(int pageSize);
    void MouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Zone { None, Thumb, StartGrip, EndGrip };

    qint64 range() const { return qint64(FMaximum) - FMinimum; }
    int trackLength() const;
    int thumbLength() const;
    int thumbStart() const;
    int along(const QPointF& point) const;
    Zone partAt(int pos) const;
    // Where the visible part begins inside the range, in range units: 0..range - page size.
    double viewOffset(qint64 pageSize, qint64 position) const;
    // The position that shows a page of the given size beginning at the given view offset.
    qint64 positionForView(double offset, qint64 pageSize) const;
    // Sets both values first and then raises the signals, so that a handler reading the other value
    // from the bar never sees half a change.
    void applyView(qint64 pageSize, qint64 position);
    void normalise(int oldPageSize, int oldPosition);
    void scrollByView(double viewDelta);
    void updateCursor(Zone zone);

    Qt::Orientation FOrientation = Qt::Vertical;
    int FMinimum = 0;
    int FMaximum = 100;
    int FPageSize = 10;
    int FPosition = 0;

    Zone FHover = Zone::None;
    Zone FDrag = Zone::None;
    int FPressAlong = 0;
    int FPressPosition = 0;
    int FPressPageSize = 0;
};
