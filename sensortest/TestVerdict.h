// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

// The outcome of a sensor test: every setpoint's reading within the tolerance passes it, one reading
// beyond it fails it, and a test with readings still to take has not finished.
struct TestVerdict {
    Q_DECLARE_TR_FUNCTIONS(TestVerdict)

public:
    enum Outcome { None, Passed, Failed, Unfinished };

    int points = 0;  // the setpoints of the test
    int taken = 0;   // the readings taken for them
    int outside = 0; // of those, beyond the tolerance

    Outcome outcome() const;
    // What the page and the report say of it; empty for a test without setpoints.
    QString Text() const;

    // A reading within the tolerance of its setpoint: it deviates by no more than the tolerance.
    static bool Within(int setpoint, int reading, int tolerance);
};
