// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>
#include <cstdint>

// The small state the main window's live parts share: the poll, the chart, the sensor list, the
// connection handlers and, later, the compression test. The main window owns it.
struct LiveState {
    static constexpr int NoSavedSense = 0xFFFFFF;

    int SweepTime = 10;             // time span of the chart, seconds
    bool i_pusk_lock = false;       // the curve runs: the instrument collects samples, tim_g is on
    int MeasuredMax = 0;            // highest value of the cylinder or curve measured now
    bool FirmwareOutdated = false;  // the instrument's firmware is too old for the live view
    uint32_t DeviceVersion = 0;     // firmware version of the connected instrument
    uint8_t CurSenseMaker = 0;      // sensor maker last read from the instrument: 1 BOSCH, 2 DENSO
    bool SensePollEnabled = true;   // false while the sensor list is dropped down
    int LastSenseIndex = -1;        // sensor index the poll applied last
    int SavedSenseIndex = NoSavedSense; // the sensor selected when vacuum mode was entered
    bool AutoRecordAllowed = true;
    uint16_t CurSenseRange = 0;     // range of the sensor applied now
    uint16_t PrevSenseRange = 0;    // and of the one applied before
    int SenseListTag = 0;           // 1: the selection still has to be sent to the instrument
    bool i_at_flach_state = false;  // the instrument's log memory is usable
    bool i_press_history_ok = false; // a pressure log is loaded for playback
    QVector<uint32_t> BoschTable;   // the instrument's sensor tables; entry 0 is the vacuum sensor
    QVector<uint32_t> DensoTable;
};
