// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/DisplayFormat.h"

QString FormatCurrentPressure(int value) {
    return QStringLiteral("%1").arg(value, 5);
}

QString FormatMaxPressure(int value) {
    if (value >= 0)
        return FormatCurrentPressure(value);
    // Negative values put the minus first and pad the digits to five places behind it: -5 gives "-
    // 5".
    return QStringLiteral("-%1").arg(-value, 5);
}
