// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstdint>

// The instrument's HID report descriptor, written out here for the tests rather than taken from the
// simulator, which keeps its own: vendor page, no report IDs, one feature report of 64 bytes, so 65 with
// the report-ID byte.
inline constexpr uint8_t InstrumentDescriptorBytes[] = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor 0xFF00)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x09, 0x02,       //   Usage (2)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x40,       //   Report Count (64)
    0xB1, 0x02,       //   Feature (Data,Var,Abs)
    0xC0,             // End Collection
};

inline const QByteArray InstrumentDescriptor(reinterpret_cast<const char*>(InstrumentDescriptorBytes),
                                             sizeof InstrumentDescriptorBytes);
