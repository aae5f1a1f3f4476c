// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/SensorSelection.h"

#include "live/ChartView.h"
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "device/USBFiture.h"
#include "core/ProgramSettings.h"
#include "core/SettingsStore.h"
#include "widgets/ZoomScrollBar.h"
#include "device/define.h"

#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace {

// Gives the settings section for a sensor's saved view. Any maker other than Bosch gets the denso
// prefix. For example, Bosch with range 10 gives "sense_bosch_10".
QString ViewSection(uint8_t maker, uint32_t range) {
    return (maker == SenseMakerBosch ? QStringLiteral("sense_bosch_") : QStringLiteral("sense_denso_")) +
           QString::number(range);
}

} // namespace

SensorSelection::SensorSelection(DeviceLink& link, LiveState& state, const LiveControls& controls, ChartView& chart,
                                 ProgramSettings& settings, QObject* parent)
    : QObject(parent), FLink(link), FState(state), FControls(controls), FChart(chart), FSettings(settings) {}

bool SensorSelection::BoschChosen() const {
    return FSettings.SenseMaker() == SenseMakerBosch;
}

bool SensorSelection::DensoChosen() const {
    return FSettings.SenseMaker() == SenseMakerDenso;
}

// Follows the maker the instrument reported (FState.CurSenseMaker), not the maker chosen in the
// settings. Any other maker value gives nullptr.
const QVector<uint32_t>* SensorSelection::CurrentTable() const {
    switch (FState.CurSenseMaker) {
    case SenseMakerBosch:
        return &FState.BoschTable;
    case SenseMakerDenso:
        return &FState.DensoTable;
    default:
        return nullptr;
    }
}

uint32_t SensorSelection::GetCurSense() const {
    const QVector<uint32_t>* table = CurrentTable();
    const int index = FControls.SenseList->currentIndex();
    // currentIndex is -1 when nothing is selected. An index past the table can occur when the list
    // holds only entry 0 for an empty table.
    if (!table || index < 0 || index >= table->size())
        return 0;
    return table->at(index);
}

int SensorSelection::FindSenseIndex(uint32_t code) const {
    // The maker is taken from the code itself, so the lookup works whichever maker the settings
    // show.
    const uint32_t maker = SenseMakerOf(code);
    const QVector<uint32_t>* table = maker == SenseMakerBosch   ? &FState.BoschTable
                                     : maker == SenseMakerDenso ? &FState.DensoTable
                                                                : nullptr;
    return table ? int(table->indexOf(code)) : -1;
}

void SensorSelection::AddSenseList(std::function<void()> then, bool keepSelection) {
    // The maker comes from the settings. When neither maker is chosen, then runs at once and the
    // instrument is not asked.
    const uint8_t maker = BoschChosen() ? SenseMakerBosch : DensoChosen() ? SenseMakerDenso : 0;
    if (maker == 0) {
        if (then)
            then();
        return;
    }
    // The first function asks the instrument for the count and then the list, giving nullopt when
    // either call fails. The second function receives that result.
    FLink.Run<std::optional<QVector<uint32_t>>>(
        this,
        [maker](TUSBFiture& usb) -> std::optional<QVector<uint32_t>> {
            const bool bosch = maker == SenseMakerBosch;
            const std::optional<uint8_t> count = bosch ? GetBoschCount(usb) : GetDensoCount(usb);
            if (!count)
                return std::nullopt;
            // The instrument sends its codes little-endian, as they lie in memory here.
            QVector<uint32_t> table(*count, 0);
            // Each code takes 4 bytes, so a count of 5 asks for 20 bytes.
            const uint32_t bytes = uint32_t(*count) * 4;
            if (!(bosch ? GetBoschList(usb, table.data(), bytes) : GetDensoList(usb, table.data(), bytes)))
                return std::nullopt;
            return table;
        },
        [this, maker, then = std::move(then), keepSelection](std::optional<QVector<uint32_t>> table) {
            if (table)
                ApplyTable(maker, *table, keepSelection);
            if (then)
                then();
        });
}

void SensorSelection::ApplyTable(uint8_t maker, const QVector<uint32_t>& table, bool keepSelection) {
    // The table is stored per maker even when the list texts stay unchanged, so FindSenseIndex and
    // GetCurSense see the new codes.
    QVector<uint32_t>& kept = maker == SenseMakerBosch ? FState.BoschTable : FState.DensoTable;
    kept = table;
    QStringList entries;
    // At least one entry is made. Entry 0's text does not read the table, so an empty table still
    // lists the vacuum entry.
    for (int i = 0; i < std::max(int(table.size()), 1); ++i)
        entries << EntryText(table, i);
    QComboBox* list = FControls.SenseList;
    const int selected = list->currentIndex();
    // The list's signals are held back until return, so clearing, refilling and reselecting emit
    // nothing.
    const QSignalBlocker quiet(list);
    // The same entries are left in place: the list may be open in front of the user.
    bool same = list->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = list->itemText(i) == entries.at(i);
    if (!same) {
        list->clear();
        list->addItems(entries);
    }
    // The index from before the refill is kept only if it still fits. For example, 3 in a list now
    // of 2 entries becomes -1. Without keepSelection the list always ends with no selection.
    list->setCurrentIndex(keepSelection && selected < list->count() ? selected : -1);
}

QString SensorSelection::EntryText(const QVector<uint32_t>& table, int index) {
    return index == 0 ? tr("Разряжение") : QString::number(SenseRangeOf(table.at(index))) + tr(" бар");
}

void SensorSelection::Retranslate() {
    QComboBox* list = FControls.SenseList;
    // Follows the maker from the settings, as AddSenseList does. With no maker chosen, nothing is
    // rewritten.
    const QVector<uint32_t>* table = BoschChosen() ? &FState.BoschTable : DensoChosen() ? &FState.DensoTable : nullptr;
    if (!table)
        return;
    // Entry 0 is always rewritten if the list has it. Later entries are rewritten only while the
    // table has them, so a list longer than the table never reads past it.
    for (int i = 0; i < list->count() && (i == 0 || i < table->size()); ++i)
        list->setItemText(i, EntryText(*table, i));
}

void SensorSelection::SenselistClouseUp() {
    // Focus leaves the closed list for the page control.
    if (FControls.SenseList->hasFocus())
        FControls.page_control->setFocus();
    // GetCurSense gives 0 when nothing valid is selected. The range is cut to 16 bits for the
    // chart and the state.
    const uint16_t range = uint16_t(SenseRangeOf(GetCurSense()));
    const int top = ChartView::SensorScaleTop(range);
    FChart.ScaleToSensor(range);
    FState.CurSenseRange = range;

    bool loaded = false;
    // A saved view is looked up only for a maker the instrument reported as Bosch or Denso, under
    // the section that ViewSection builds.
    if (FState.CurSenseMaker == SenseMakerBosch || FState.CurSenseMaker == SenseMakerDenso) {
        SensorView view;
        if (LoadSensorView(ViewSection(FState.CurSenseMaker, range), view)) {
            loaded = true;
            ZoomScrollBar* bar = FChart.VerticalBar();
            bar->setMaximum(view.VertMax);
            bar->setPageSize(view.VertPageSize);
            bar->setPosition(view.VertPosition);
            FControls.SE_Range->setValue(view.StartLevel);
        }
    }
    ZoomScrollBar* bar = FChart.VerticalBar();
    // For an unchanged range, the chart is redrawn from the bar's current position. For a new
    // range without a saved view, maximum and page are both set to the scale top, so the whole
    // range shows at once.
    if (range == FState.PrevSenseRange) {
        FChart.sb_vertPositionChanged(bar->Position());
    } else if (!loaded) {
        bar->setMaximum(top);
        bar->setPageSize(top);
    }
    FState.PrevSenseRange = range;

    // The choice is done, so the poll runs again.
    FState.SenseListTag = 1;
    FState.SensePollEnabled = true;
    // The instrument's own use of 105 for this entry is its matter; the next poll resets it to 0.
    const uint16_t max = FControls.SenseList->currentIndex() == 2 ? 105 : 0;
    FLink.Post([max](TUSBFiture& usb) { SetPressureMax(usb, max); });

    // lround rounds halves away from zero, so a start level of 2.5 shows as 3.
    FControls.SE_Range->setValue(int(std::lround(FChart.StartLevel)));
    FChart.DrawLevelLine(ChartView::StartLine, FChart.StartLevel);
    FChart.Replot();
}

void SensorSelection::SenseListDropDown() {
    // The poll stays off while the list is open. SenselistClouseUp or SenseListCloseUp turns it
    // back on.
    FState.SensePollEnabled = false;
    // The list read afresh keeps the entry chosen when the answer comes, the user's own included.
    AddSenseList({}, true);
}

void SensorSelection::SenseListCloseUp() {
    // Closed without a choice (Escape): nothing changes, and the poll follows the instrument again
    // as after a choice.
    FState.SensePollEnabled = true;
}

void SensorSelection::SetSenserFromValue(uint32_t AValue) {
    // The maker is shown in the settings first, so that AddSenseList reads that maker's table.
    // Without keepSelection, the list is left with nothing selected. A code missing from the table
    // therefore leaves no selection, and SenselistClouseUp is not run.
    FSettings.ShowSenseMaker(uint8_t(SenseMakerOf(AValue)));
    AddSenseList([this, AValue] {
        const int index = FindSenseIndex(AValue);
        if (index < 0)
            return;
        FControls.SenseList->setCurrentIndex(index);
        SenselistClouseUp();
    });
}

void SensorSelection::sb_save_senseClick() {
    const uint32_t range = SenseRangeOf(GetCurSense());
    const ZoomScrollBar* bar = FChart.VerticalBar();
    // The view is stored under the maker chosen in the settings. SenselistClouseUp loads it under
    // the maker the instrument reported.
    const SensorView view{bar->Maximum(), bar->PageSize(), bar->Position(), FControls.SE_Range->value()};
    if (BoschChosen())
        SaveSensorView(ViewSection(SenseMakerBosch, range), view);
    else if (DensoChosen())
        SaveSensorView(ViewSection(SenseMakerDenso, range), view);
}
