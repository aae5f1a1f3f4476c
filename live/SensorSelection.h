// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LiveControls.h"
#include "live/LiveState.h"

#include <QObject>
#include <cstdint>
#include <functional>

class ChartView;
class DeviceLink;
class ProgramSettings;

// The sensor list of the tool bar: filled from the instrument's table of the chosen maker (entry 0
// the vacuum sensor, the others by range), kept in step with the instrument and the chart. Choosing
// a sensor scales the pressure axis to its range, loads the view saved for it and has the poll tell
// the instrument.
class SensorSelection : public QObject {
    Q_OBJECT
public:
    SensorSelection(DeviceLink& link, LiveState& state, const LiveControls& controls, ChartView& chart,
                    ProgramSettings& settings, QObject* parent = nullptr);

    // The code of the selected entry in the table of the instrument's maker; 0 for no selection, an
    // index outside the table or an unknown maker.
    uint32_t GetCurSense() const;
    // Index of a code in the table of its maker, the first match; -1 when not there.
    int FindSenseIndex(uint32_t code) const;

public slots:
    // Fills the list from the chosen maker's table as the instrument reads it out, then runs then (also
    // when there was nothing to read); a failed read leaves the list as it is.
    void AddSenseList(std::function<void()> then = {}, bool keepSelection = false);
    void SenselistClouseUp();  // a sensor was chosen: scale, saved view, tell the instrument
    void SenseListDropDown();  // the list opens: read afresh, hold the poll off
    void SenseListCloseUp();   // the list closed: the poll follows the instrument again
    void SetSenserFromValue(uint32_t AValue);
    void sb_save_senseClick(); // saves the start level and zoom for the sensor
    // Writes the list texts again in the current language, without asking the instrument.
    void Retranslate();
    // Takes a table of the maker as the instrument sent it and fills the list from it.
    // keepSelection: the entry chosen stays chosen if the list still has it.
    void ApplyTable(uint8_t maker, const QVector<uint32_t>& table, bool keepSelection = false);

private:
    const QVector<uint32_t>* CurrentTable() const;
    // Entry 0 is the vacuum measurement, the others a sensor by its range.
    static QString EntryText(const QVector<uint32_t>& table, int index);
    bool BoschChosen() const;
    bool DensoChosen() const;

    DeviceLink& FLink;
    LiveState& FState;
    const LiveControls& FControls;
    ChartView& FChart;
    ProgramSettings& FSettings;
};
