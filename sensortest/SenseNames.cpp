// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/SenseNames.h"

QString SenseMakerName(uint32_t code) {
    switch ((code >> 24) & 0x7F) {
    case 1:
        return QStringLiteral("BOSCH");
    case 2:
        return QStringLiteral("DENSO");
    default:
        return QString();
    }
}

QString SenseUnitName(uint32_t code) {
    switch ((code >> 16) & 0x7F) {
    case 0:
        return QStringLiteral("КПа");
    case 1:
        return QStringLiteral("бар");
    default:
        return QString();
    }
}

QString SenseRangeText(uint32_t code) {
    return QString::number(code & 0xFFFF) + QLatin1Char(' ') + SenseUnitName(code);
}
