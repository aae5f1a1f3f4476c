// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/define.h"

#include <array>

namespace {

// Memory test operations followed by the flash sizes: one table, as the instrument indexes it.
const std::array<const char*, 9> MemoryNames = {
    "Запись", "Проверка", "Ошибка", "2 Мбит (256 кб)", "4 Мбит (512 кб)", "8 Мбит (1024 кб)",
    "16 Мбит (2048 кб)", "32 Мбит (4096 кб)", "64 Мбит (8192 кб)"};
// Flash type t reads table entry t + 2: type 0 is entry 2 and type 6 is entry 8, the last.
constexpr uint32_t FlashSizeOffset = 2;

QString MemoryName(uint32_t index) {
    // An index past the table gives a null QString.
    return index < MemoryNames.size() ? QString::fromUtf8(MemoryNames[index]) : QString();
}

} // namespace

QString SenseMakerName(uint32_t makerCode) {
    // Codes other than 1 and 2, including 0, give an empty text.
    switch (makerCode) {
    case SenseMakerBosch:
        return QStringLiteral("BOSCH");
    case SenseMakerDenso:
        return QStringLiteral("DENSO");
    default:
        return QString();
    }
}

QString SenseUnitName(uint32_t unitIndex) {
    switch (unitIndex) {
    case 0:
        return QStringLiteral("КПа");
    case 1:
        return QStringLiteral("бар");
    default:
        return QString();
    }
}

QString FlashOperName(uint32_t operation) {
    return MemoryName(operation);
}

QString FlashSizeName(uint32_t flashType) {
    // The bound is 9 - 1 - 2 = 6, so types 0..6 are named and 7 or more give an empty text;
    // comparing before adding keeps a huge flashType from wrapping into the table.
    return flashType <= MemoryNames.size() - 1 - FlashSizeOffset ? MemoryName(flashType + FlashSizeOffset)
                                                                  : QString();
}

QString VersionToStr(uint32_t version) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((version >> 24) & 0xFF)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}
