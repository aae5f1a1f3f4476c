// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Names read out of a sensor code (low 16 bits the range value, bits 16..23 the unit index, bits 24..31
// the maker index), as the sensor test shows and stores them, from the instrument's fixed name tables.

// The maker's name of bits 24..30 ("BOSCH", "DENSO"); empty for a maker without a name.
QString CodeMakerName(uint32_t code);
// The unit's name of bits 16..22 ("КПа", "бар"); empty for a unit without a name.
QString CodeUnitName(uint32_t code);
// The sensor column of the profile list: the range value, a blank and the unit name ("25 бар").
QString SenseRangeText(uint32_t code);
