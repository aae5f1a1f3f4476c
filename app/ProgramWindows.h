// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class TForm3;
class TForm1;
class HidAccess;

// The program's windows: the main window at once, the others the first time they are needed, each
// kept until the end of the run. progress(step) follows the creation steps (1..12) for the splash.
class ProgramWindows {
public:
    explicit ProgramWindows(HidAccess& hid, const std::function<void(int)>& progress = {});
    ~ProgramWindows();

    TForm3& Form3() const { return *FForm3; }
    // The settings dialog, made on first use.
    TForm1& Form1() const;

    void LoadSettings();
    void SaveSettings();

private:
    std::unique_ptr<TForm3> FForm3;
};
