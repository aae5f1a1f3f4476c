// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLCDNumber>

// A five-digit seven-segment display in the instrument's colours. It keeps the text it shows, because
// the program writes texts ("-----", "  -5") rather than numbers.
class SegmentDisplay : public QLCDNumber {
    Q_OBJECT
public:
    explicit SegmentDisplay(QWidget* parent = nullptr);

    QString text() const { return FText; }
    void setText(const QString& text);

private:
    QString FText;
};
