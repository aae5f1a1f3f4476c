// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's answers to the instrument coming and going: status texts, the controls that need
// the instrument, and what is read from it when it connects.
#include "live/ChartView.h"
#include "device/FitureFun.h"
#include "live/LivePoll.h"
#include "widgets/SegmentDisplay.h"
#include "live/SensorSelection.h"
#include "device/USBFiture.h"
#include "app/Unit2.h"
#include "device/define.h"
#include "live/DisplayFormat.h"
#include "ui_Unit2.h"

#include <QComboBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QTimer>
#include <cmath>
#include <qcustomplot.h>

namespace {

bool IsPanel(QWidget* widget) {
    return qobject_cast<QGroupBox*>(widget) || (qobject_cast<QFrame*>(widget) && !qobject_cast<QScrollArea*>(widget) &&
                                                widget->metaObject() == &QFrame::staticMetaObject);
}

QList<QWidget*> DirectChildren(QWidget* parent) {
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The mode panel with the panels on it (one level deep), and the cylinder panel with the tiles in
// its scroll box, are switched together.
void TForm3::SetControlGroupsEnabled(bool enabled) {
    for (QWidget* control : DirectChildren(ui->sPanel2)) {
        control->setEnabled(enabled);
        if (IsPanel(control))
            for (QWidget* inner : DirectChildren(control))
                inner->setEnabled(enabled);
    }
    for (QWidget* control : DirectChildren(ui->pIspList)) {
        control->setEnabled(enabled);
        if (auto* box = qobject_cast<QScrollArea*>(control))
            if (box->widget())
                for (QWidget* tile : DirectChildren(box->widget()))
                    tile->setEnabled(enabled);
    }
}

void TForm3::DeviceConnected() {
    State.CurSenseMaker = GetSenseMaker(*UsbFiture);
    SetMakerButtons(Live, State.CurSenseMaker);

    Sensors->AddSenseList();
    Live.sb_save_sense->setEnabled(true);
    Live.SenseList->setCurrentIndex(GetSenseIndex(*UsbFiture));
    const uint32_t range = SenseRangeOf(Sensors->GetCurSense());
    ui->CH->yAxis->setRange(0, range + range * 20 / 100);
    ui->SE_Range->setValue(int(std::lround(Chart_->StartLevel)));
    Chart_->DrawLevelLine(ChartView::StartLine, Chart_->StartLevel);

    State.DeviceVersion = GetVersion(*UsbFiture);
    SetStatusPanelText(1, tr("Версия ПО устройства: ") + VersionToStr(State.DeviceVersion));
    // The first two numbers of the versions tell whether the live view can work with the instrument's
    // firmware: an image 1.4 outdates an instrument 1.3, not one 2.0.
    State.FirmwareOutdated = (UpdVersion >> 16) > (State.DeviceVersion >> 16);
    TimerUpdater->start();
    SetStatusPanelText(0, tr("Устройство подключено"));

    Live.SenseList->setEnabled(true);
    ui->sbPusk->setEnabled(true);
    ui->panelCompres->setVisible(ui->sbCompres->isChecked());
    Poll->btPres();
    ui->N5->setEnabled(true);
    SetControlGroupsEnabled(true);

    State.i_at_flach_state = State.DeviceVersion >= 0x01030004 && GetFlashState(*UsbFiture) != 0;
    ui->pl_log->setEnabled(State.i_at_flach_state);
    for (QWidget* control : DirectChildren(ui->pl_log))
        control->setEnabled(State.i_at_flach_state);
    ui->mnTestFull->setEnabled(State.i_at_flach_state);
    ui->mnTestShort->setEnabled(State.i_at_flach_state);
    ui->CH->replot(QCustomPlot::rpQueuedReplot);
}

void TForm3::DeviceDisconnected() {
    SetStatusPanelText(0, tr("Устройство не подключено"));
    SetStatusPanelText(1, tr("Версия ПО устройства:"));
    ui->CurentPres->setText(DisplayDisconnected);
    ui->MaxPres->setText(DisplayDisconnected);
    ui->sbPusk->setEnabled(false);
    Live.sb_save_sense->setEnabled(false);
    ui->panelCompres->setVisible(ui->sbCompres->isChecked());
    Poll->ShowBattery(-1);
    Live.SenseList->setEnabled(false);
    Live.SenseList->setCurrentIndex(-1);
    ui->N5->setEnabled(false);
    SetControlGroupsEnabled(false);
}

void TForm3::LoaderConnected() {
    ui->N5->setEnabled(true);
    SetStatusPanelText(0, tr("Загрузчик"));
}

// The loader going away needs nothing: the main firmware, if it comes back, says so itself.
void TForm3::LoaderDisconnected() {}
