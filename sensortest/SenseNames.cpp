// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/SenseNames.h"

#include "device/define.h"

QString CodeMakerName(uint32_t code) {
    return SenseMakerName((code >> 24) & 0x7F);
}

QString CodeUnitName(uint32_t code) {
    return SenseUnitName((code >> 16) & 0x7F);
}

QString SenseRangeText(uint32_t code) {
    // The low 16 bits are the range value as is, and bits 16..22 pick the unit, so 0x00010019
    // gives "25", a blank and unit 1's name.
    return QString::number(code & 0xFFFF) + QLatin1Char(' ') + CodeUnitName(code);
}
