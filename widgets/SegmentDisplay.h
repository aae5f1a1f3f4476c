// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    QString FText;
};
