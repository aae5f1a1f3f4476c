// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HidDescriptor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// Item prefix layout: bits 0-1 data size code, bits 2-3 type, bits 4-7 tag.
enum ItemType { Main = 0, Global = 1, Local = 2 };
enum MainTag { Input = 0x8, Output = 0x9, Feature = 0xB, Collection = 0xA, EndCollection = 0xC };
enum GlobalTag { ReportSize = 0x7, ReportId = 0x8, ReportCount = 0x9, Push = 0xA, Pop = 0xB };
constexpr uint8_t LongItemPrefix = 0xFE;

// The global items that decide report lengths; Push and Pop save and restore them together with the
// rest of the global state, which does not matter here.
struct Globals {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0; // 0 while the descriptor has declared no report ID
};

// Keeps every length, including the report-ID byte, representable as an int.
constexpr uint64_t MaxReportBits = (static_cast<uint64_t>(INT_MAX) - 1) * 8;

using BitsPerId = std::array<uint64_t, 256>;

int longestReport(const BitsPerId& bits) {
    const uint64_t most = *std::max_element(bits.begin(), bits.end());
    return most == 0 ? 0 : static_cast<int>((most + 7) / 8 + 1);
}

} // namespace

HidReportLengths ParseHidReportDescriptor(const uint8_t* data, std::size_t size) {
    BitsPerId inputBits{}, outputBits{}, featureBits{};
    Globals globals;
    std::vector<Globals> stack;
    int depth = 0;
    QString error;

    std::size_t pos = 0;
    while (pos < size && error.isEmpty()) {
        const uint8_t prefix = data[pos];
        if (prefix == LongItemPrefix) {
            // 0xFE, data size, long item tag, data: no long item tag is defined, so only skip it.
            if (size - pos < 3 || size - pos - 3 < data[pos + 1]) {
                error = QStringLiteral("descriptor ends inside the long item at offset %1").arg(pos);
                break;
            }
            pos += 3 + data[pos + 1];
            continue;
        }
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (size - pos - 1 < dataSize) {
            error = QStringLiteral("descriptor ends inside the item at offset %1").arg(pos);
            break;
        }
        uint32_t value = 0;
        for (std::size_t i = 0; i < dataSize; ++i)
            value |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
        const std::size_t itemPos = pos;
        pos += 1 + dataSize;

        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == Main) {
            BitsPerId* bits = tag == Input     ? &inputBits
                              : tag == Output  ? &outputBits
                              : tag == Feature ? &featureBits
                                               : nullptr;
            if (bits != nullptr) {
                // Constant (padding) fields take room in the report like data fields do.
                const uint64_t add = static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
                uint64_t& sum = (*bits)[globals.reportId];
                if (add > MaxReportBits - sum)
                    error =
                        QStringLiteral("report %1 too long at offset %2").arg(globals.reportId).arg(itemPos);
                else
                    sum += add;
            } else if (tag == Collection) {
                ++depth;
            } else if (tag == EndCollection) {
                if (depth == 0)
                    error = QStringLiteral("End Collection without Collection at offset %1").arg(itemPos);
                else
                    --depth;
            }
        } else if (type == Global) {
            switch (tag) {
            case ReportSize:
                globals.reportSize = value;
                break;
            case ReportCount:
                globals.reportCount = value;
                break;
            case ReportId:
                if (value == 0 || value > 255)
                    error = QStringLiteral("invalid report ID %1 at offset %2").arg(value).arg(itemPos);
                else
                    globals.reportId = value;
                break;
            case Push:
                stack.push_back(globals);
                break;
            case Pop:
                if (stack.empty()) {
                    error = QStringLiteral("Pop without Push at offset %1").arg(itemPos);
                } else {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default: // usage page, logical and physical range, unit: no bearing on lengths
                break;
            }
        }
        // Local items (usages, designators, strings, delimiters) and reserved types carry no lengths.
    }
    if (error.isEmpty() && depth != 0)
        error = QStringLiteral("%1 collection(s) not closed").arg(depth);

    HidReportLengths result;
    result.input = longestReport(inputBits);
    result.output = longestReport(outputBits);
    result.feature = longestReport(featureBits);
    result.error = error;
    return result;
}
