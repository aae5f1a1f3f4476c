// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CylinderComparison.h"

#include "logs/BinLog.h"
#include "logs/WriteBinLog.h"

#include <QDir>
#include <algorithm>

CylinderComparison::CylinderComparison() {
    for (int i = 0; i < Count; ++i)
        FCylinders[std::size_t(i)].number = i + 1;
}

CylinderComparison CylinderComparison::Build(const std::array<CylinderSource, Count>& sources, int startLevel,
                                             int threshold) {
    CylinderComparison result;
    result.FStartLevel = startLevel;
    result.FThreshold = threshold;
    for (int i = 0; i < Count; ++i) {
        const CylinderSource& source = sources[std::size_t(i)];
        ComparedCylinder& cylinder = result.FCylinders[std::size_t(i)];
        cylinder.finished = source.finished;
        if (!source.finished)
            continue;
        cylinder.maximum = source.maximum;
        if (source.curveFile.isEmpty()) {
            cylinder.error = tr("нет файла кривой");
            continue;
        }
        try {
            const BinLogData log = ReadBinLog(source.curveFile);
            // An unfinished header holds neither a duration nor a maximum (its 65535 is no pressure): the
            // cylinder has no result and is never the one the others are measured against. A duration of
            // 0 is no curve either.
            if (log.unfinished || log.durationMs == 0) {
                cylinder.error = (log.unfinished ? tr("файл кривой не дописан: %1")
                                                 : tr("в файле кривой нет длительности: %1"))
                                     .arg(QDir::toNativeSeparators(source.curveFile));
                cylinder.finished = false;
                cylinder.maximum = 0;
            } else {
                cylinder.curve = Align(log.samples, log.dt, startLevel);
            }
        } catch (const BinLogError& e) {
            cylinder.error = QString::fromUtf8(e.what());
        }
    }
    result.Judge();
    return result;
}

AlignedCurve CylinderComparison::Align(const QVector<uint16_t>& samples, double dt, int startLevel) {
    AlignedCurve curve;
    // A first sample above the level shows no rise: what came before it was not recorded.
    qsizetype zero = 0;
    for (qsizetype k = 1; k < samples.size(); ++k) {
        if (int(samples[k]) > startLevel && int(samples[k - 1]) <= startLevel) {
            zero = k;
            curve.rose = true;
            break;
        }
    }
    curve.keys.resize(samples.size());
    curve.values.resize(samples.size());
    for (qsizetype k = 0; k < samples.size(); ++k) {
        curve.keys[k] = double(k - zero) * dt;
        curve.values[k] = samples[k];
    }
    return curve;
}

QColor CylinderComparison::Colour(int number) {
    // Okabe and Ito's palette without its yellow and black: blue, orange, bluish green, reddish purple,
    // sky blue, vermilion, in an order that keeps neighbours apart.
    static const std::array<QColor, Count> colours{QColor(0x00, 0x72, 0xb2), QColor(0xe6, 0x9f, 0x00),
                                                   QColor(0x00, 0x9e, 0x73), QColor(0xcc, 0x79, 0xa7),
                                                   QColor(0x56, 0xb4, 0xe9), QColor(0xd5, 0x5e, 0x00)};
    return colours[std::size_t(std::clamp(number, 1, Count) - 1)];
}

void CylinderComparison::SetThreshold(int threshold) {
    FThreshold = threshold;
    Judge();
}

int CylinderComparison::FinishedCount() const {
    return int(std::count_if(FCylinders.cbegin(), FCylinders.cend(),
                             [](const ComparedCylinder& c) { return c.finished; }));
}

void CylinderComparison::Judge() {
    FBest = 0;
    for (const ComparedCylinder& c : FCylinders)
        if (c.finished)
            FBest = std::max(FBest, c.maximum);
    for (ComparedCylinder& c : FCylinders) {
        c.share.reset();
        c.faulty = false;
        // Nothing to measure against when the best has no pressure at all.
        if (!c.finished || FBest <= 0)
            continue;
        const qint64 maximum = std::max(0, c.maximum);
        c.share = int(maximum * 100 / FBest);
        // In whole numbers: 8 of 10 is 80 % exactly, not a rounding step below it.
        c.faulty = maximum * 100 < qint64(FThreshold) * FBest;
    }
}
