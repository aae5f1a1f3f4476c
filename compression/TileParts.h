// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// The tile's bar: a smooth fill from the left, in a gradient from one colour to another across the
// whole bar, so that the filled part keeps its colours whatever its length.
class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent = nullptr);

    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // A position above the maximum is held at it: the bar is then full.
    void SetMax(int max);
    void SetPosition(int position);
    void SetColors(const QColor& from, const QColor& to);

    // Width of the filled part for the current width.
    int FilledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FMax = 100;
    int FPosition = 0;
    QColor FFrom;
    QColor FTo;
};

// A picture drawn at a fixed size in the middle of its box, transparent around it.
class StatusImage : public QWidget {
    Q_OBJECT
public:
    explicit StatusImage(QWidget* parent = nullptr);

    void SetIcon(const QIcon& icon);
    void Clear() { SetIcon(QIcon()); }
    void SetPictureSize(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon FIcon;
    QSize FPictureSize{24, 24};
};
