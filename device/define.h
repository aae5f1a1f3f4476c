// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Version of this program, packed a.b.c.d with a in the highest byte.
inline constexpr uint32_t ProgramVersion = 0x01040000;

// Formats a packed version a.b.c.d (a in the highest byte) as "a.b.c.d".
QString VersionToStr(uint32_t version);
