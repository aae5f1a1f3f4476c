// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialogSettings.h"

#include "app/Unit1.h"
#include "core/ProgramFolder.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

namespace {
// Used by SweepTime when there is neither a dialog nor stored values; it matches the sweep default
// of ApplicationSettings, so both routes give 10.
constexpr int DefaultSweepTime = 10;
// Maker codes as SenseMaker reports them; 0 stands for no maker chosen.
constexpr uint8_t MakerBosch = 1;
constexpr uint8_t MakerDenso = 2;
// What a line edit keeps of a text (its default maximum length): the stored values are what the dialog
// would hold.
constexpr int LineLength = 32767;

// Both buttons are set in turn, so a maker of 0 or any unknown code leaves neither checked, and 1
// or 2 checks exactly one.
void ShowMaker(TForm1& dialog, uint8_t maker) {
    QRadioButton* bosch = dialog.SW_BOSCH;
    QRadioButton* denso = dialog.SW_DENSO;
    // Exclusive buttons cannot both be cleared; an unknown maker clears both.
    bosch->setAutoExclusive(false);
    denso->setAutoExclusive(false);
    bosch->setChecked(maker == MakerBosch);
    denso->setChecked(maker == MakerDenso);
    bosch->setAutoExclusive(true);
    denso->setAutoExclusive(true);
}
} // namespace

// Copies the controls field by field, and WriteSettingsDialog mirrors it; a new field must go into
// both of them. The logo comes from the dialog's CompLogoPatch member, since no edit holds it.
ApplicationSettings ReadSettingsDialog(const TForm1& dialog) {
    ApplicationSettings values;
    values.compName = dialog.edCompName->text();
    values.compAdress = dialog.edCompAdress->text();
    values.compEmail = dialog.edCompEmail->text();
    values.compPhone = dialog.edCompPhone->text();
    values.ispolnFirstName = dialog.edIspolnFirstName->text();
    values.ispolnName = dialog.edIspolnName->text();
    values.ispolnOtch = dialog.edIspolnOtch->text();
    values.logo = dialog.CompLogoPatch;
    values.sweep = dialog.seXTime->value();
    values.screenshots = dialog.Edit1->text();
    values.exports = dialog.edExportPatch->text();
    values.reportHistory = dialog.edReportHistory->text();
    return values;
}

void WriteSettingsDialog(TForm1& dialog, const ApplicationSettings& values) {
    dialog.edCompName->setText(values.compName);
    dialog.edCompAdress->setText(values.compAdress);
    dialog.edCompEmail->setText(values.compEmail);
    dialog.edCompPhone->setText(values.compPhone);
    dialog.edIspolnFirstName->setText(values.ispolnFirstName);
    dialog.edIspolnName->setText(values.ispolnName);
    dialog.edIspolnOtch->setText(values.ispolnOtch);
    dialog.CompLogoPatch = values.logo;
    dialog.seXTime->setValue(values.sweep);
    dialog.Edit1->setText(values.screenshots);
    dialog.edExportPatch->setText(values.exports);
    dialog.edReportHistory->setText(values.reportHistory);
}

// With a dialog attached, the controls take the values directly. Without one, the values are
// clipped the way the controls would clip them, so Values() gives the same result either way. For
// example, a sweep of 0 is kept as 1, and a 40000-character name is kept at 32767.
void DialogSettings::Store(const ApplicationSettings& values) {
    if (FDialog) {
        WriteSettingsDialog(*FDialog, values);
        return;
    }
    ApplicationSettings kept = values;
    // The logo is not in this list: it lives in a plain member of the dialog, not in a line edit,
    // so it is kept whole.
    for (QString* text :
         {&kept.compName, &kept.compAdress, &kept.compEmail, &kept.compPhone, &kept.ispolnFirstName,
          &kept.ispolnName, &kept.ispolnOtch, &kept.screenshots, &kept.exports, &kept.reportHistory})
        text->truncate(LineLength);
    kept.sweep = std::max(kept.sweep, 1);
    FStored = kept;
}

// A live dialog comes first, then the stored values. Before the first Store, a default
// ApplicationSettings (empty texts, sweep 10) is returned.
ApplicationSettings DialogSettings::Values() const {
    if (FDialog)
        return ReadSettingsDialog(*FDialog);
    return FStored.value_or(ApplicationSettings{});
}

void DialogSettings::Attach(TForm1* dialog) {
    // Cuts the previous dialog's links to this object, so a replaced dialog can no longer clear
    // FDialog or forward signals.
    if (FDialog)
        disconnect(FDialog, nullptr, this, nullptr);
    FDialog = dialog;
    if (!dialog)
        return;
    // A dialog made after the start takes what stood for it until then.
    if (FStored) {
        // The maker is carried over only together with stored values; otherwise the new dialog
        // keeps the buttons it was made with.
        WriteSettingsDialog(*dialog, *FStored);
        ShowMaker(*dialog, FMaker);
        // From here on the dialog is the only source, and no stale copy is left to return.
        FStored.reset();
    }
    // The dialog lives as long as the main window; should it go first, the defaults apply again.
    connect(dialog, &QObject::destroyed, this, [this] { FDialog = nullptr; });
    // The dialog's signals are relayed as the ProgramSettings signals, so listeners never depend
    // on the dialog existing.
    connect(dialog, &TForm1::SweepTimeChanged, this, &ProgramSettings::SweepTimeChanged);
    connect(dialog, &TForm1::ClearChartSeries, this, &ProgramSettings::ClearChartSeries);
    connect(dialog, &TForm1::RebuildSensorList, this, &ProgramSettings::RebuildSensorList);
}

int DialogSettings::SweepTime() const {
    return FDialog ? FDialog->seXTime->value() : FStored ? FStored->sweep : DefaultSweepTime;
}

uint8_t DialogSettings::SenseMaker() const {
    // FMaker counts only after Store has run; before that, no maker (0) is reported.
    if (!FDialog)
        return FStored ? FMaker : 0;
    if (FDialog->SW_BOSCH->isChecked())
        return MakerBosch;
    if (FDialog->SW_DENSO->isChecked())
        return MakerDenso;
    return 0;
}

void DialogSettings::ShowSenseMaker(uint8_t maker) {
    if (FDialog)
        ShowMaker(*FDialog, maker);
    else
        FMaker = maker == MakerBosch || maker == MakerDenso ? maker : 0;
}

bool DialogSettings::ApplyPending() const {
    // The dialog's Tag of 1 marks pending changes and ClearApplyPending resets it to 0. Without a
    // dialog nothing is ever pending.
    return FDialog && FDialog->Tag == 1;
}

void DialogSettings::ClearApplyPending() {
    if (FDialog)
        FDialog->Tag = 0;
}

bool DialogSettings::Editing() const {
    return FDialog && FDialog->isVisible();
}

QString DialogSettings::ScreenshotFolder() const {
    // UsableFolder gets the default folder's name for the cases where the stored path cannot be
    // used; the two methods below follow the same pattern.
    return UsableFolder(Values().screenshots, DefaultFolders::Screenshots);
}

QString DialogSettings::ExportFolder() const {
    return UsableFolder(Values().exports, DefaultFolders::Export);
}

QString DialogSettings::ReportHistoryFolder() const {
    return UsableFolder(Values().reportHistory, DefaultFolders::ReportHistory);
}

WorkshopDetails DialogSettings::Workshop() const {
    // Values() builds a full copy, so it is read once here, not once per field.
    const ApplicationSettings values = Values();
    return {values.compName, values.compAdress, values.compEmail, values.compPhone};
}

ExecutorDetails DialogSettings::Executor() const {
    const ApplicationSettings values = Values();
    return {values.ispolnFirstName, values.ispolnName, values.ispolnOtch};
}

QString DialogSettings::LogoPath() const {
    return Values().logo;
}
