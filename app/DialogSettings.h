// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramSettings.h"

#include <QPointer>

#include <QString>
#include <optional>

class TForm1;

// The settings dialog's values as the application settings file keeps them.
struct ApplicationSettings {
    QString compName, compAdress, compEmail, compPhone;
    QString ispolnFirstName, ispolnName, ispolnOtch;
    QString logo;
    int sweep = 10;
    QString screenshots, exports, reportHistory;

    bool operator==(const ApplicationSettings&) const = default;
};
ApplicationSettings ReadSettingsDialog(const TForm1& dialog);
void WriteSettingsDialog(TForm1& dialog, const ApplicationSettings& values);

// The program's settings read from the settings dialog's controls. The dialog is made the first time it
// is opened: until then the values loaded at start (Store) stand for its controls, and they go into the
// dialog when it is attached. Without either, the defaults of a first start apply.
class DialogSettings : public ProgramSettings {
    Q_OBJECT
public:
    using ProgramSettings::ProgramSettings;

    void Attach(TForm1* dialog);
    TForm1* Dialog() const { return FDialog; }
    // The values loaded from the settings file, into the dialog if it is there.
    void Store(const ApplicationSettings& values);
    // The values to save: the dialog's, or the stored ones while it was never made.
    ApplicationSettings Values() const;

    int SweepTime() const override;
    uint8_t SenseMaker() const override;
    void ShowSenseMaker(uint8_t maker) override;
    bool ApplyPending() const override;
    void ClearApplyPending() override;
    bool Editing() const override;
    QString ScreenshotFolder() const override;
    QString ExportFolder() const override;
    QString ReportHistoryFolder() const override;
    WorkshopDetails Workshop() const override;
    ExecutorDetails Executor() const override;
    QString LogoPath() const override;

private:
    TForm1* FDialog = nullptr;
    std::optional<ApplicationSettings> FStored;
    uint8_t FMaker = 1; // the dialog's own choice until the instrument or the user says otherwise
};
