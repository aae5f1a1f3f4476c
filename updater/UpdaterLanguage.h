// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The updater's texts are written in Russian. Under a Russian system locale they stay so (with Qt's own
// button texts in Russian too); under any other the English translation carried in the program is put
// in place. Call once, after the application object exists.
void InstallUpdaterLanguage();
