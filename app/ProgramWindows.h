// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class TForm3;
class TForm1;
class HidAccess;

// Every window of the program, created once in a fixed order and kept until the end of the run.
// progress(step) is called after each creation step (1..12) so that the splash can follow.
class ProgramWindows {
public:
    explicit ProgramWindows(HidAccess& hid, const std::function<void(int)>& progress = {});
    ~ProgramWindows();

    TForm3& Form3() const { return *FForm3; }
    TForm1& Form1() const { return *FForm1; }

    void LoadSettings();
    void SaveSettings();

private:
    std::unique_ptr<TForm3> FForm3;
    TForm1* FForm1 = nullptr; // owned by the main window
};
