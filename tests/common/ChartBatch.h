// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <cstdint>

// A chart batch as the instrument sends it: per sample the value, then its time in ms, 32 bits each,
// little-endian; extraBytes of a partial sample after them.
inline QByteArray Batch(const QList<QPair<uint32_t, uint32_t>>& samples, int extraBytes = 0) {
    QByteArray bytes;
    for (const auto& [value, time] : samples) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(value >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            bytes.append(char(time >> (8 * i)));
    }
    bytes.append(QByteArray(extraBytes, 0));
    return bytes;
}
