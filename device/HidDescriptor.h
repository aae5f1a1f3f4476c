// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Report lengths of a HID interface as Windows' HidP_GetCaps counts them: for each kind (input, output,
// feature) the longest report's data rounded up to whole bytes, plus one byte for the report ID, which is
// counted even when the device uses no report IDs. 0 when the interface has no report of that kind.
struct HidReportLengths {
    int input = 0;
    int output = 0;
    int feature = 0;
    // Empty when the descriptor parsed cleanly. Otherwise what was wrong; the lengths then cover the
    // items before the fault (or all of them, for a fault that does not stop the walk) and are only a
    // best guess: Windows would not have given capabilities for such an interface at all.
    QString error;
};

// Walks a HID report descriptor (short items of 0, 1, 2 or 4 data bytes and long items) and adds up the
// main items of each report. Never reads outside data[0, size).
HidReportLengths ParseHidReportDescriptor(const uint8_t* data, std::size_t size);

inline HidReportLengths ParseHidReportDescriptor(const QByteArray& descriptor) {
    return ParseHidReportDescriptor(reinterpret_cast<const uint8_t*>(descriptor.constData()),
                                    static_cast<std::size_t>(descriptor.size()));
}
