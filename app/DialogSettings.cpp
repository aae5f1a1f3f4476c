// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialogSettings.h"

#include "app/Unit1.h"
#include "core/ProgramFolder.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {
constexpr int DefaultSweepTime = 10;
constexpr uint8_t MakerBosch = 1;
constexpr uint8_t MakerDenso = 2;
} // namespace

void DialogSettings::Attach(TForm1* dialog) {
    if (FDialog)
        disconnect(FDialog, nullptr, this, nullptr);
    FDialog = dialog;
    if (!dialog)
        return;
    // The dialog lives as long as the main window; should it go first, the defaults apply again.
    connect(dialog, &QObject::destroyed, this, [this] { FDialog = nullptr; });
    connect(dialog, &TForm1::SweepTimeChanged, this, &ProgramSettings::SweepTimeChanged);
    connect(dialog, &TForm1::ClearChartSeries, this, &ProgramSettings::ClearChartSeries);
    connect(dialog, &TForm1::RebuildSensorList, this, &ProgramSettings::RebuildSensorList);
}

int DialogSettings::SweepTime() const {
    return FDialog ? FDialog->seXTime->value() : DefaultSweepTime;
}

uint8_t DialogSettings::SenseMaker() const {
    if (!FDialog)
        return 0;
    if (FDialog->SW_BOSCH->isChecked())
        return MakerBosch;
    if (FDialog->SW_DENSO->isChecked())
        return MakerDenso;
    return 0;
}

void DialogSettings::ShowSenseMaker(uint8_t maker) {
    if (!FDialog)
        return;
    QRadioButton* bosch = FDialog->SW_BOSCH;
    QRadioButton* denso = FDialog->SW_DENSO;
    // Exclusive buttons cannot both be cleared; an unknown maker clears both.
    bosch->setAutoExclusive(false);
    denso->setAutoExclusive(false);
    bosch->setChecked(maker == MakerBosch);
    denso->setChecked(maker == MakerDenso);
    bosch->setAutoExclusive(true);
    denso->setAutoExclusive(true);
}

bool DialogSettings::ApplyPending() const {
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
    return UsableFolder(FDialog ? FDialog->Edit1->text() : QString(), DefaultFolders::Screenshots);
}

QString DialogSettings::ExportFolder() const {
    return UsableFolder(FDialog ? FDialog->edExportPatch->text() : QString(), DefaultFolders::Export);
}

QString DialogSettings::ReportHistoryFolder() const {
    return UsableFolder(FDialog ? FDialog->edReportHistory->text() : QString(), DefaultFolders::ReportHistory);
}

WorkshopDetails DialogSettings::Workshop() const {
    if (!FDialog)
        return {};
    return {FDialog->edCompName->text(), FDialog->edCompAdress->text(), FDialog->edCompEmail->text(),
            FDialog->edCompPhone->text()};
}

ExecutorDetails DialogSettings::Executor() const {
    if (!FDialog)
        return {};
    return {FDialog->edIspolnFirstName->text(), FDialog->edIspolnName->text(), FDialog->edIspolnOtch->text()};
}

QString DialogSettings::LogoPath() const {
    return FDialog ? FDialog->CompLogoPatch : QString();
}
