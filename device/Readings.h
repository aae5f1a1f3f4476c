// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtEndian>
#include <cstdint>

// What the instrument's answers carry, decoded where the command set is, so that the live view, the
// recordings and the sensor tests read them alike.

// The pressure word: bit 15 the minus sign, bits 0..14 the magnitude, in the instrument's own unit;
// only the sign is applied.
constexpr int DecodePressure(uint16_t word) {
    return (word & 0x8000) ? -int(word & 0x7FFF) : int(word);
}

// One sample of a chart batch: 8 bytes, the value, then the instrument's time in milliseconds, both
// 32 bits little-endian.
struct ChartSample {
    uint32_t value = 0;
    uint32_t timeMs = 0;
};
inline constexpr uint32_t ChartSampleSize = 8;

inline ChartSample DecodeChartSample(const uint8_t* bytes) {
    return {qFromLittleEndian<uint32_t>(bytes), qFromLittleEndian<uint32_t>(bytes + 4)};
}
