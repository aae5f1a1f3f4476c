// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Names read out of a sensor code (low 16 bits the range value, bits 16..23 the unit index, bits 24..31
// the maker index), as the sensor test shows and stores them. The names are fixed, not translated.

// "BOSCH" for maker 1, "DENSO" for maker 2 (bits 24..30 of the code); empty for any other maker.
QString SenseMakerName(uint32_t code);
// "КПа" for unit 0, "бар" for unit 1 (bits 16..22 of the code); empty for any other unit.
QString SenseUnitName(uint32_t code);
// The sensor column of the profile list: the range value, a blank and the unit name ("25 бар").
QString SenseRangeText(uint32_t code);
