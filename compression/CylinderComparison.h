// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SettingsStore.h"

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

// Sound and faulty, in the green and red of the tiles' status pictures.
inline constexpr QColor clCilSound = QColor(0x16, 0xa3, 0x4a);
inline constexpr QColor clCilFaulty = QColor(0xdc, 0x26, 0x26);

// What the comparison takes of one cylinder of the test: the tile's result and its curve file.
struct CylinderSource {
    bool finished = false;
    int maximum = 0;
    QString curveFile; // empty when there is none
};

// A curve on the time of its own first compression stroke: seconds, 0 at the first sample that rises
// above the start level (above it, after one at or below it), the samples before it at negative times.
// A curve that begins above the level (its file began during a stroke) is aligned at its next rise.
struct AlignedCurve {
    QVector<double> keys;
    QVector<double> values;
    // Whether the curve rose above the start level; if not it keeps its own time, 0 at its first sample.
    bool rose = false;
};

struct ComparedCylinder {
    int number = 0; // 1..6
    bool finished = false;
    int maximum = 0;
    // Of the best finished cylinder's maximum, whole percent rounded down (so it is below the threshold
    // exactly when the cylinder is); empty when unfinished or when no cylinder has a maximum above 0.
    std::optional<int> share;
    bool faulty = false; // finished and below the threshold share
    // Empty when unfinished, or when its file could not be read (error says why).
    std::optional<AlignedCurve> curve;
    QString error;
};

// The comparison of a test's cylinders: each finished cylinder's curve aligned to its first compression
// stroke (so strokes that began at different moments lie over each other), its maximum as a share of the best
// one, and the ones below the threshold share marked faulty. Unfinished cylinders keep their slot empty. No
// widgets: tests and the report use it without a window.
class CylinderComparison {
    Q_DECLARE_TR_FUNCTIONS(CylinderComparison)
public:
    static constexpr int Count = 6;

    // Six empty slots.
    CylinderComparison();

    // Reads the finished cylinders' curve files (a file that cannot be read leaves that cylinder without
    // a curve and with the reason; its maximum still counts) and judges them against threshold percent.
    static CylinderComparison Build(const std::array<CylinderSource, Count>& sources, int startLevel,
                                    int threshold);
    // Samples dt seconds apart, aligned at the first one that rises above startLevel.
    static AlignedCurve Align(const QVector<uint16_t>& samples, double dt, int startLevel);
    // The cylinder's own colour, the same in the view and the report: six that stay apart for the
    // common kinds of colour blindness and on white paper.
    static QColor Colour(int number);

    // Judges the same cylinders against another threshold share.
    void SetThreshold(int threshold);
    int Threshold() const { return FThreshold; }
    int StartLevel() const { return FStartLevel; }
    // The highest maximum among the finished cylinders; 0 when none.
    int Best() const { return FBest; }
    int FinishedCount() const;
    // Cylinder 1..6.
    const ComparedCylinder& Cylinder(int number) const { return FCylinders.at(std::size_t(number - 1)); }
    const std::array<ComparedCylinder, Count>& Cylinders() const { return FCylinders; }

private:
    void Judge();

    std::array<ComparedCylinder, Count> FCylinders{};
    int FThreshold = CompareSettings::DefaultFaultyShare;
    int FStartLevel = 0;
    int FBest = 0;
};
