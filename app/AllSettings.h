// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DialogSettings.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;
class TForm1;

// The window file (main window state, size, position and language) and the application file (the
// settings dialog's values). Save writes both files, then throws one SettingsError naming each file
// that could not be written. Load reads them in the same order; missing or unreadable files give
// the defaults, and the three default data folders are created every time.
void SaveAllSettings(QWidget& mainWindow, const ApplicationSettings& settings);
void SaveAllSettings(QWidget& mainWindow, TForm1& settings);
// Returns a notice for the user when stored values could not be used as they are (a folder that is
// no absolute path of this system, as copied from another one); empty otherwise.
QString LoadAllSettings(QWidget& mainWindow, ApplicationSettings& settings);
QString LoadAllSettings(QWidget& mainWindow, TForm1& settings);

// The stored window rectangle moved and sized to lie on one of the screens' available areas (the one
// it overlaps most, else the first): no larger than that area, no smaller than minimum. Unchanged
// without screens.
QRect FitWindowGeometry(const QRect& stored, const QSize& minimum, const QList<QRect>& screens);
