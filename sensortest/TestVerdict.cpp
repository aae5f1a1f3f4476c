// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/TestVerdict.h"

#include <cstdlib>

TestVerdict::Outcome TestVerdict::outcome() const {
    if (points == 0)
        return None;
    // One reading beyond the tolerance fails the sensor, whatever the readings still to take show.
    if (outside > 0)
        return Failed;
    return taken < points ? Unfinished : Passed;
}

QString TestVerdict::Text() const {
    switch (outcome()) {
    case None:
        break;
    case Passed:
        return tr("Тест пройден: все точки в допуске");
    case Failed:
        return tr("Тест не пройден: вне допуска %1 из %2 точек").arg(outside).arg(points);
    case Unfinished:
        return tr("Тест не завершён: снято %1 из %2 точек").arg(taken).arg(points);
    }
    return {};
}

bool TestVerdict::Within(int setpoint, int reading, int tolerance) {
    return std::llabs(static_cast<long long>(reading) - setpoint) <= tolerance;
}
