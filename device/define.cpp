// SPDX-License-Identifier: GPL-3.0-or-later
#include "define.h"

QString VersionToStr(uint32_t version) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((version >> 24) & 0xFF)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}
