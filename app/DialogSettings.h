// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramSettings.h"

#include <QPointer>

class TForm1;

// The program's settings read from the settings dialog's controls. The main window is made before the
// dialog, so the dialog is attached once it exists; until then the defaults of a first start apply.
class DialogSettings : public ProgramSettings {
    Q_OBJECT
public:
    using ProgramSettings::ProgramSettings;

    void Attach(TForm1* dialog);
    TForm1* Dialog() const { return FDialog; }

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
};
