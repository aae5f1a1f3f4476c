// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/window/SimulatorWindow.h"

#include "simulator/SimulatedBus.h"
#include "device/define.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Order of the signal list; the item data holds the instrument's signal.
const SimInstrument::Signal SignalOrder[] = {SimInstrument::Signal::Compression,
                                             SimInstrument::Signal::RailPressure,
                                             SimInstrument::Signal::Vacuum, SimInstrument::Signal::None};

} // namespace

// Every child widget and the timer is created with this window as parent, so Qt deletes them
// together with the window. The bus is held by reference, so it has to outlive the window.
SimulatorWindow::SimulatorWindow(SimulatedBus& bus, QWidget* parent)
    : QWidget(parent), bus_(bus), lbState_(new QLabel(this)), lbVersion_(new QLabel(this)),
      lbSignal_(new QLabel(this)), lbBattery_(new QLabel(this)), btPlug_(new QPushButton(this)),
      btLoader_(new QPushButton(this)), btOtherDevice_(new QPushButton(this)), cbSignal_(new QComboBox(this)),
      cbBattery_(new QComboBox(this)), tmRefresh_(new QTimer(this)) {
    // The object names let code look up the window and its controls with findChild by name,
    // without reaching into private members.
    setObjectName(QStringLiteral("SimulatorWindow"));
    lbState_->setObjectName(QStringLiteral("lbState"));
    lbVersion_->setObjectName(QStringLiteral("lbVersion"));
    btPlug_->setObjectName(QStringLiteral("btPlug"));
    btLoader_->setObjectName(QStringLiteral("btLoader"));
    btOtherDevice_->setObjectName(QStringLiteral("btOtherDevice"));
    cbSignal_->setObjectName(QStringLiteral("cbSignal"));
    cbBattery_->setObjectName(QStringLiteral("cbBattery"));
    tmRefresh_->setObjectName(QStringLiteral("tmRefresh"));

    // Sizes follow the texts, which change with the language and the instrument's state: the lists measure
    // their items again after a switch, fields take the width the rows leave, and the window never gets
    // smaller than what its texts need.
    cbSignal_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbBattery_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(lbSignal_, cbSignal_);
    form->addRow(lbBattery_, cbBattery_);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(lbState_);
    layout->addWidget(lbVersion_);
    layout->addWidget(btPlug_);
    layout->addWidget(btLoader_);
    layout->addWidget(btOtherDevice_);
    layout->addLayout(form);

    // Items are added with empty texts and filled by index in RetranslateUi, so SignalOrder and
    // the texts there must stay in the same order. The item data carries the enum as an int, which
    // lets Refresh find an item with findData and lets SignalChosen turn an item back into a
    // signal.
    for (SimInstrument::Signal signal : SignalOrder)
        cbSignal_->addItem(QString(), static_cast<int>(signal));
    // For battery levels, the item index equals the level (0 to 4). Refresh sets the index
    // straight from Battery(), and BatteryChosen passes the index on as the level.
    for (int level = 0; level <= 4; ++level)
        cbBattery_->addItem(QString(), level);

    connect(btPlug_, &QPushButton::clicked, this, &SimulatorWindow::PlugClicked);
    connect(btLoader_, &QPushButton::clicked, this, &SimulatorWindow::LoaderClicked);
    connect(btOtherDevice_, &QPushButton::clicked, this, &SimulatorWindow::OtherDeviceClicked);
    // activated, not currentIndexChanged: only the user's choice goes to the instrument, not a refresh.
    connect(cbSignal_, &QComboBox::activated, this, &SimulatorWindow::SignalChosen);
    connect(cbBattery_, &QComboBox::activated, this, &SimulatorWindow::BatteryChosen);
    // Refresh also runs when any device, including the unrelated one, arrives or leaves. The 500
    // ms timer catches what changes without a bus signal.
    connect(&bus_, &HidAccess::DeviceArrived, this, &SimulatorWindow::Refresh);
    connect(&bus_, &HidAccess::DeviceRemoved, this, &SimulatorWindow::Refresh);
    connect(tmRefresh_, &QTimer::timeout, this, &SimulatorWindow::Refresh);
    tmRefresh_->start(500);

    // RetranslateUi ends with Refresh, so the state texts and list selections are correct before
    // the window is first shown.
    RetranslateUi();
}

// Runs from the constructor and on every LanguageChange. It sets only the texts that do not depend
// on the instrument. The button and state texts do depend on it, so Refresh, which this method
// calls last, sets them.
void SimulatorWindow::RetranslateUi() {
    setWindowTitle(tr("Симулятор прибора"));
    lbSignal_->setText(tr("Сигнал:"));
    lbBattery_->setText(tr("Батарея:"));
    cbSignal_->setItemText(0, tr("Компрессия"));
    cbSignal_->setItemText(1, tr("Давление в рампе"));
    cbSignal_->setItemText(2, tr("Разряжение"));
    cbSignal_->setItemText(3, tr("Нет сигнала"));
    cbBattery_->setItemText(0, tr("0 — разряжена"));
    cbBattery_->setItemText(1, tr("1 — 20 %"));
    cbBattery_->setItemText(2, tr("2 — 40 %"));
    cbBattery_->setItemText(3, tr("3 — 60 %"));
    cbBattery_->setItemText(4, tr("4 — полная"));
    Refresh();
}

// Presence and loader state come from the bus, while version, signal and battery are copied out of
// the instrument in one WithInstrument call. Because of this, the controls below never touch the
// instrument directly. The version is read and shown even while the instrument is unplugged.
void SimulatorWindow::Refresh() {
    const bool present = bus_.InstrumentPresent();
    const bool loader = bus_.InstrumentInLoader();
    struct Snapshot {
        uint32_t version;
        SimInstrument::Signal signal;
        int battery;
    };
    const Snapshot state = bus_.WithInstrument([](SimInstrument& instrument) {
        return Snapshot{instrument.FirmwareVersion(), instrument.CurrentSignal(), instrument.Battery()};
    });

    if (!present)
        lbState_->setText(tr("Прибор отключён"));
    else if (loader)
        lbState_->setText(tr("Прибор подключён: загрузчик"));
    else
        lbState_->setText(tr("Прибор подключён: основная программа"));
    lbVersion_->setText(tr("Версия ПО прибора: %1").arg(VersionToStr(state.version)));
    btPlug_->setText(present ? tr("Отключить прибор") : tr("Подключить прибор"));
    btLoader_->setText(loader ? tr("Вернуться в основную программу") : tr("Перейти в загрузчик"));
    // The button offers removal whenever at least one unrelated device is present, whatever their
    // number.
    btOtherDevice_->setText(bus_.OtherDevicePaths().isEmpty() ? tr("Подключить постороннее HID-устройство")
                                                              : tr("Отключить постороннее HID-устройство"));

    // The blockers keep the programmatic selection from emitting currentIndexChanged to any
    // listener while a refresh runs. If the signal has no item, findData returns -1 and the list
    // shows no selection.
    const QSignalBlocker blockSignal(cbSignal_);
    cbSignal_->setCurrentIndex(cbSignal_->findData(static_cast<int>(state.signal)));
    const QSignalBlocker blockBattery(cbBattery_);
    cbBattery_->setCurrentIndex(state.battery);
}

// LanguageChange reaches the widget when the application's translators change. The texts are
// rebuilt before the base class sees the event.
void SimulatorWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

// Plugging in again passes the bus's own loader flag, so the instrument returns in the guise it
// had when unplugged. Refresh is called at once so the button text follows the click even before
// the bus signals or the timer fire.
void SimulatorWindow::PlugClicked() {
    if (bus_.InstrumentPresent())
        bus_.UnplugInstrument();
    else
        bus_.PlugInstrument(bus_.InstrumentInLoader());
    Refresh();
}

// Toggles between boot loader and main firmware, according to the bus's current view of the
// instrument.
void SimulatorWindow::LoaderClicked() {
    if (bus_.InstrumentInLoader())
        bus_.SwitchToMainFirmware();
    else
        bus_.SwitchToLoader();
    Refresh();
}

// With no unrelated device, one is plugged in. Otherwise every listed one is removed, so a single
// click always goes back to none. The loop walks a list copied before the first removal.
void SimulatorWindow::OtherDeviceClicked() {
    const QStringList others = bus_.OtherDevicePaths();
    if (others.isEmpty())
        bus_.PlugOtherDevice();
    else
        for (const QString& path : others)
            bus_.UnplugDevice(path);
    Refresh();
}

// Runs only on a user choice (activated). The instrument is changed here, and the list shows the
// new value through the next Refresh.
void SimulatorWindow::SignalChosen(int index) {
    const auto signal = static_cast<SimInstrument::Signal>(cbSignal_->itemData(index).toInt());
    bus_.WithInstrument([signal](SimInstrument& instrument) { instrument.SetSignal(signal); });
}

// The index is the battery level because the items were added as 0 to 4 in that order.
void SimulatorWindow::BatteryChosen(int index) {
    bus_.WithInstrument([index](SimInstrument& instrument) { instrument.SetBattery(index); });
}
