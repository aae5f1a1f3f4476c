// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's answers to the instrument coming and going: status texts, the controls that need
// the instrument, and the subsystems' own steps in their order.
#include "app/Unit2.h"

#include "logs/LogsView.h"
#include "device/DeviceLink.h"
#include "device/define.h"
#include "live/ChartView.h"
#include "live/LiveView.h"
#include "service/Unit5.h"
#include "ui_Unit2.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QTimer>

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

void TForm3::DeviceConnected(const InstrumentSnapshot& snapshot) {
    FLive->DeviceConnected(snapshot, UpdVersion);
    if (snapshot.version || !snapshot.again)
        FDeviceVersion = snapshot.version;
    // A version the instrument did not say is not shown as one.
    SetStatusPanelText(1, tr("Версия ПО устройства: ") + (snapshot.version ? VersionToStr(*snapshot.version) : QString()));
    // The same instrument found again: its texts are written anew, the controls stay as they are and
    // the once-per-connection firmware check is not repeated.
    if (!snapshot.again)
        TimerUpdater->start();
    SetStatusPanelText(0, tr("Устройство подключено"));

    if (!snapshot.again) {
        // The firmware update window's lines: the instrument's version and the one the program carries.
        AddFirmwareLine(tr("Текущая версия ПО устройства: ") +
                        (snapshot.version ? VersionToStr(*snapshot.version) : QString()));
        // The "v." is part of the text: English writes the bare number.
        AddFirmwareLine(tr("Версия обновления ПО: v.%1").arg(VersionToStr(UpdVersion)));
        SetFirmwareUpdateEnabled(true);
        ui->N5->setEnabled(true);
        SetControlGroupsEnabled(true);
        // The group walk switched on what follows the curve's state too.
        FLive->ApplyCurveControls();
    }

    LiveState& state = FLive->State;
    if (snapshot.flashState || !snapshot.again)
        state.i_at_flach_state = snapshot.flashState && *snapshot.flashState != 0;
    ui->pl_log->setEnabled(state.i_at_flach_state);
    for (QWidget* control : DirectChildren(ui->pl_log))
        control->setEnabled(state.i_at_flach_state);
    ui->mnTestFull->setEnabled(state.i_at_flach_state);
    ui->mnTestShort->setEnabled(state.i_at_flach_state);
    FLive->Chart().Replot();
}

void TForm3::DeviceDisconnected() {
    SetStatusPanelText(0, tr("Устройство не подключено"));
    SetStatusPanelText(1, tr("Версия ПО устройства:"));
    FLogs->DeviceDisconnected();
    ClearFirmwareLines();
    FLive->DeviceDisconnected();
    SetFirmwareUpdateEnabled(false);
    ui->N5->setEnabled(false);
    SetControlGroupsEnabled(false);
}

void TForm3::LoaderConnected() {
    ui->N5->setEnabled(true);
    SetStatusPanelText(0, tr("Загрузчик"));
    SetFirmwareUpdateEnabled(true);
    // The update's own restart into the boot loader needs no question; a boot loader found otherwise
    // (at start, or after an upload that was cut off) leaves an instrument that cannot measure.
    if (!FLoaderQuestion && !FirmwareWindowBusy()) {
        FLoaderQuestion = true;
        // After the connection handlers, not inside them.
        QTimer::singleShot(0, this, &TForm3::OfferFirmwareUpdate);
    }
}

void TForm3::OfferFirmwareUpdate() {
    const bool ask = FLink->LoaderConnected() && !FirmwareWindowBusy();
    const bool wanted =
        ask && AskFirmwareUpdate &&
        AskFirmwareUpdate(
            tr("Устройство находится в режиме загрузчика, скорее всего потому, что обновление его ПО "
               "было прервано. Пока ПО устройства не обновлено, измерения невозможны.") +
            QStringLiteral("\n\n") + tr("Открыть окно обновления ПО устройства?"));
    FLoaderQuestion = false;
    // The instrument may have left while the question was open; the window then says so itself.
    if (wanted && !(FForm5 && FForm5->isVisible()))
        N5Click();
}

// The loader going away needs nothing: the main firmware, if it comes back, says so itself.
void TForm3::LoaderDisconnected() {}
