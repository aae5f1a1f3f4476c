// SPDX-License-Identifier: GPL-3.0-or-later
// The HID report descriptor parser on any bytes, as the kernel hands a device's descriptor over. The
// input is copied into a buffer of exactly its size so that a read past its end is caught.

#include "device/HidDescriptor.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> descriptor(data, data + size);
    const HidReportLengths lengths = ParseHidReportDescriptor(descriptor.data(), descriptor.size());
    FUZZ_CHECK(lengths.input >= 0 && lengths.output >= 0 && lengths.feature >= 0);
    // A length counts the report-ID byte, so a report that has any data is at least two bytes long.
    for (const int length : {lengths.input, lengths.output, lengths.feature})
        FUZZ_CHECK(length == 0 || length >= 2);
    // The QByteArray form the backend calls reads the same.
    const HidReportLengths again = ParseHidReportDescriptor(fuzz::Bytes(data, size));
    FUZZ_CHECK(again.input == lengths.input && again.output == lengths.output &&
               again.feature == lengths.feature && again.error == lengths.error);
    return 0;
}
