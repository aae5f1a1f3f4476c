// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// Reading binary log files back for playback and export. The samples carry no time stamps: sample k
// lies at k * dt seconds, the samples spread evenly over the duration.
//
// Standard layout (".pres", ".cprs"): 6-byte header (duration in ms, maximum), then n = (size - 6) div 2
// samples, dt = (duration / 1000) / n. Legacy layout (".bin"): 4-byte duration, then
// n = (size - 4) div 2 samples, dt = 1 / (n / (duration / 1000)); it has no maximum. An odd trailing
// byte is ignored; a file without samples has dt = 0. A file shorter than its header throws
// BinLogError, as does every failing file operation.
//
// An unfinished standard file (its header still six 0xFF bytes) holds no duration: its samples are laid
// at the rate the live curve delivers them, one every LiveSamplePeriodMs, never spread over the
// 49 days the header's 0xFFFFFFFF would give.
//
// These readers open the file on their own and read what they need in one read, so they neither use
// nor disturb the read channel of WriteBinLog.

struct BinLogData {
    uint32_t durationMs = 0;
    uint16_t maximum = 0;    // 0 in the legacy layout
    bool unfinished = false; // the header still holds six 0xFF bytes: its writer never finished
    QVector<uint16_t> samples;
    double dt = 0; // seconds per sample
    // The time the samples cover, ms: the duration, or for an unfinished file n samples at the live rate.
    uint32_t spanMs = 0;
};

// Samples of a standard file from the first at or after tMin to the first at or after tMax, which is
// still part of the slice; tMin = 0 and tMax = 0xFFFFFFFF take the whole curve.
struct BinLogSlice {
    uint32_t durationMs = 0;
    uint16_t maximum = 0;
    bool unfinished = false;
    qint64 count = 0; // samples in the file
    qint64 first = 0; // index of samples[0] in the file; count when the slice is empty
    QVector<uint16_t> samples;
    double dt = 0;
    uint32_t spanMs = 0; // as in BinLogData
    // Time of the last sample handled: k * dt of the sample that ended the slice, or count * dt when
    // the slice ran to the end of the file.
    double endTime = 0;
};

// Whether a standard file holds a whole header that its writer finished; false for a missing file, one
// shorter than its header, one that cannot be read, and an unfinished header.
bool BinLogFinished(const QString& name);

// The whole file, standard layout.
BinLogData ReadBinLog(const QString& name);
// The whole file, legacy ".bin" layout.
BinLogData ReadLegacyBinLog(const QString& name);
// Whether a file name has the legacy layout's extension ".bin".
bool IsLegacyBinLog(const QString& name);
// The whole file in the layout its extension names.
BinLogData ReadAnyBinLog(const QString& name);

// tMinMs and tMaxMs are milliseconds from the start of the curve.
BinLogSlice ReadBinSlice(const QString& name, uint32_t tMinMs, uint32_t tMaxMs);
