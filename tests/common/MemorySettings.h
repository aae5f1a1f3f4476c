// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramSettings.h"

// Settings held in plain fields, for tests that need no settings dialog.
class MemorySettings : public ProgramSettings {
public:
    // Defaults a test gets unless it sets the field itself: SweepTime() returns 10 and
    // SenseMaker() returns 1.
    int sweepTime = 10;
    uint8_t senseMaker = 1;
    bool applyPending = false;
    bool editing = false;
    QString screenshotFolder;
    QString exportFolder;
    QString reportHistoryFolder;
    WorkshopDetails workshop;
    ExecutorDetails executor;
    QString logoPath;

    int SweepTime() const override { return sweepTime; }
    uint8_t SenseMaker() const override { return senseMaker; }
    // Only 1 and 2 are kept as given; any other maker, such as 0 or 3, is stored as 0, so
    // SenseMaker() then returns 0.
    void ShowSenseMaker(uint8_t maker) override { senseMaker = maker == 1 || maker == 2 ? maker : 0; }
    bool ApplyPending() const override { return applyPending; }
    // applyPending becomes false only here or when a test writes the field; ApplyPending() just
    // reads it.
    void ClearApplyPending() override { applyPending = false; }
    bool Editing() const override { return editing; }
    QString ScreenshotFolder() const override { return screenshotFolder; }
    QString ExportFolder() const override { return exportFolder; }
    QString ReportHistoryFolder() const override { return reportHistoryFolder; }
    WorkshopDetails Workshop() const override { return workshop; }
    ExecutorDetails Executor() const override { return executor; }
    QString LogoPath() const override { return logoPath; }
};
