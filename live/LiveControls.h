// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;
class QComboBox;
class QSpinBox;
class QTimer;
class QWidget;
class QCustomPlot;
class SegmentDisplay;
class ZoomScrollBar;

// The main window's controls the live view works on, found by their names in the window's tree.
struct LiveControls {
    SegmentDisplay* CurentPres = nullptr;
    SegmentDisplay* MaxPres = nullptr;
    QAbstractButton* SpeedButton6 = nullptr; // resets the held maximum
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
    QCustomPlot* CH = nullptr;
    ZoomScrollBar* sb_vert = nullptr;
    ZoomScrollBar* sb_horiz = nullptr;
    QTimer* Timer2 = nullptr; // the live poll, 300 ms
    QTimer* tim_g = nullptr;  // the chart poll, 200 ms while the curve runs
};
