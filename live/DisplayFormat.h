// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Current pressure: right-aligned in five places, the minus right before the digits ("   -5").
QString FormatCurrentPressure(int value);
// Maximum: as the current one when positive; negative with the minus in the first place and the
// digits right-aligned behind it ("-    5").
QString FormatMaxPressure(int value);

// What both displays show before anything was measured, and after the instrument went away.
inline const QString DisplayNotMeasured = QStringLiteral("-----");
inline const QString DisplayDisconnected = QStringLiteral("----");
