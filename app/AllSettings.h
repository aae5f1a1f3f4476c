// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class TForm1;

// The window file (main window state, size, position and language) and the application file (the
// settings dialog's values). Save writes the window file, then the application file, and throws
// SettingsError when a file cannot be written. Load reads them in the same order; missing or
// unreadable files give the defaults, and the three default data folders are created every time.
void SaveAllSettings(QWidget& mainWindow, TForm1& settings);
void LoadAllSettings(QWidget& mainWindow, TForm1& settings);
