// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulator/SimulatedBus.h"

#include <QStringList>

// Commands the program sent since the bus's traffic was cleared, as "cmd/sub", and for setters also
// the 16-bit value they carry ("3/7:1").
inline QStringList Sent(SimulatedBus& bus) {
    QStringList sent;
    for (const SimulatedBus::TrafficEntry& t : bus.Traffic()) {
        if (t.direction != SimulatedBus::TrafficEntry::Out || t.report.size() < 5 || uchar(t.report[1]) != 0x55)
            continue;
        QString command = QStringLiteral("%1/%2").arg(uchar(t.report[2])).arg(uchar(t.report[3]));
        if (uchar(t.report[2]) == 3)
            command += QStringLiteral(":%1").arg(uchar(t.report[4]) | uchar(t.report[5]) << 8);
        sent << command;
    }
    return sent;
}
