// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;
class QComboBox;
class QSpinBox;
class QTimer;
class QWidget;
class SegmentDisplay;
class QRadioButton;

// The main window's controls the live parts work on; the main window fills it once.
struct LiveControls {
    SegmentDisplay* CurentPres = nullptr;
    SegmentDisplay* MaxPres = nullptr;
    QComboBox* SenseList = nullptr;
    QAbstractButton* sb_save_sense = nullptr;
    QAbstractButton* sbPres = nullptr;
    QAbstractButton* sbRazr = nullptr;
    QAbstractButton* sbCompres = nullptr;
    QAbstractButton* sb_write_pressure = nullptr;
    QAbstractButton* sbPusk = nullptr;
    QAbstractButton* sbCilOk = nullptr;
    QAbstractButton* sbCilShit = nullptr;
    QSpinBox* SE_Range = nullptr;
    QWidget* panelCompres = nullptr;
    QWidget* pIspList = nullptr;
    QWidget* p_graf_pressure_scroll = nullptr;
    QWidget* page_control = nullptr;
    QWidget* Batture = nullptr; // the battery picture of the title bar
    QTimer* tim_g = nullptr;
    // The settings dialog: its maker buttons, its apply flag (1 after OK, cleared by the poll) and
    // whether it is showing.
    QRadioButton* SW_BOSCH = nullptr;
    QRadioButton* SW_DENSO = nullptr;
    int* SettingsTag = nullptr;
    QWidget* SettingsDialog = nullptr;
};
