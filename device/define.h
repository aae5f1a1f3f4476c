// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Version of this program, packed a.b.c.d with a in the highest byte.
inline constexpr uint32_t ProgramVersion = 0x01040000;

// The instrument on the USB: one vendor and product for both firmware states, told apart by the
// device id its probe answers.
inline constexpr uint16_t InstrumentVendorId = 0x03EB;
inline constexpr uint16_t InstrumentProductId = 0x6301;
inline constexpr uint16_t MainFirmwareDeviceId = 0x5A11;
inline constexpr uint16_t BootLoaderDeviceId = 0x5A12;

// Sensor makers as the instrument codes them.
inline constexpr uint8_t SenseMakerBosch = 1;
inline constexpr uint8_t SenseMakerDenso = 2;

// Maker names by maker code (from 1) and unit names by unit index (from 0); fixed texts of the
// instrument, shown as they are in every language. Out-of-range codes give an empty text.
QString SenseMakerName(uint32_t makerCode);
QString SenseUnitName(uint32_t unitIndex);

// Names of the memory test's operations (0 write, 1 verify) and of the flash sizes (0 error, then
// 2 to 64 Mbit). The two tables lie one after the other, so operation 2 reads "Ошибка", which is how
// the instrument reports a failed test.
QString FlashOperName(uint32_t operation);
QString FlashSizeName(uint32_t flashType);

// A sensor code: bits 0..15 the measuring range, 16..22 the unit index, 24..31 the maker code.
constexpr uint32_t SenseRangeOf(uint32_t code) {
    return code & 0xFFFF;
}
constexpr uint32_t SenseUnitOf(uint32_t code) {
    return (code >> 16) & 0x7F;
}
constexpr uint32_t SenseMakerOf(uint32_t code) {
    return code >> 24;
}

// Formats a packed version a.b.c.d (a in the highest byte) as "a.b.c.d".
QString VersionToStr(uint32_t version);
