// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logs/XmlFunction.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

// What a crash (the program killed, a power cut) leaves below files/logs/, found at the next start.
//
// A pressure recording writes its samples as they come and its header only when it is closed, so a
// recording cut off keeps its samples behind an unfinished header (six 0xFF bytes) in a folder that
// no history lists. Its header is completed from what the file holds: the samples came from the live
// curve, which carries every sample the instrument takes, one each LiveSamplePeriodMs.
//
// A copy out of the instrument writes each log under a temporary name (CopyUnderWaySuffix) and names
// it only once it is whole: the piece of a copy cut off is removed (the instrument still holds the
// log). A compression channel counts as a measured cylinder only with its header written.

// The instrument samples its sensor every 5 ms and the live curve hands over every sample.
inline constexpr uint32_t LiveSamplePeriodMs = 5;

struct CompletedHeader {
    uint32_t durationMs = 0;
    uint16_t maximum = 0;
    qint64 samples = 0;
};

// Completes the header of an unfinished standard log from its samples: the duration they cover at one
// sample every samplePeriodMs ((n - 1) periods, 0 for none or one), the highest sample as the maximum.
// A file shorter than its header holds no samples. The file is written anew beside itself and
// replaces itself only once whole, so a failure (thrown as BinLogError) leaves it as it was.
CompletedHeader CompleteUnfinishedLog(const QString& name, uint32_t samplePeriodMs);

// One measurement folder a crash left behind, or one holding the pieces of a copy cut off.
struct LeftMeasurement {
    THistoryMode kind = ht_Presure;
    QString folder;                        // clean path
    bool listed = false;                   // a history entry refers to it already
    QList<QPair<int, uint16_t>> cylinders; // (cylinder index, maximum) of its logs that count
    QStringList completed;                 // logs whose header was completed here
    QStringList unfinished;                // compression channels left unfinished: they do not count
    QStringList removedPieces;             // pieces of copies cut off, removed
    QStringList failures;                  // what could not be done, for the user
};

// Looks through the measurement folders of kind (the folders named by a time stamp below
// files/logs/compres/ or files/logs/pressure/). A folder whose name listed does not hold (the names of
// the folders the history refers to: a history keeps one entry per folder name, wherever the program
// folder has moved since) is repaired and returned when it holds a log that counts; the pieces
// of cut-off copies are removed from every folder, and a folder that holds nothing afterwards and is
// not listed is removed. Returned in the order the measurements were made.
QList<LeftMeasurement> FindLeftMeasurements(THistoryMode kind, const QSet<QString>& listed);
