// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/FormEngSetting.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "device/define.h"
#include "ui_FormEngSetting.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

namespace {

// A name of the instrument's tables, or a neutral mark for an index they do not have.
QString Named(const QString& name) {
    return name.isEmpty() ? QStringLiteral("—") : name;
}

} // namespace

TFormEngSetting::TFormEngSetting(DeviceLink& link, QWidget* parent)
    : QDialog(parent), FLink(link), ui(std::make_unique<Ui::TFormEngSetting>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Wide enough for the longest size line in either language.
    setFixedSize(qMax(320, sizeHint().width()), qMax(133, sizeHint().height()));
    timTestState = new QTimer(this);
    timTestState->setObjectName(QStringLiteral("timTestState"));
    timTestState->setInterval(100);
    connect(timTestState, &QTimer::timeout, this, &TFormEngSetting::timTestStateTimer);
    SetMark(false);
    Ask = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Yes | QMessageBox::No, this);
        // Yes erases the instrument's memory: Enter must not.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Inform = [this](const QString& text) { QMessageBox::information(parentWidget(), QString(), text); };
}

TFormEngSetting::~TFormEngSetting() = default;

void TFormEngSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the window is up, so the question comes over it.
    QTimer::singleShot(0, this, &TFormEngSetting::FormShow);
}

void TFormEngSetting::FormShow() {
    if (FRunning || !Ask || !Ask(tr("Все данные будут удалены! Продолжить?")))
        return;
    if (!FLink.Connected()) {
        ui->lbOperation->setText(tr("Прибор не подключен."));
        return;
    }
    SetRunning(true);
    SetMark(false);
    FPollFailures = 0;
    const bool shortTest = ShortTest;
    struct Started {
        std::optional<uint8_t> type;
        bool started = false;
    };
    FLink.Run<Started>(
        this,
        [shortTest](TUSBFiture& usb) {
            Started s;
            s.type = GetFlashType(usb);
            s.started = StartMemTest(usb, shortTest);
            return s;
        },
        [this](Started s) {
            ui->lbAtType->setText(tr("Объем памяти: %1").arg(s.type ? Named(FlashSizeName(*s.type)) : QStringLiteral("—")));
            if (!s.started) {
                // The instrument never heard of the test: its idle state must not read as a test passed.
                ui->lbOperation->setText(tr("Прибор не ответил, тест не запущен."));
                SetRunning(false);
                return;
            }
            timTestState->start();
        });
}

void TFormEngSetting::timTestStateTimer() {
    if (FPollBusy)
        return;
    FPollBusy = true;
    FLink.Run<std::optional<std::array<uint8_t, 7>>>(
        this,
        [](TUSBFiture& usb) -> std::optional<std::array<uint8_t, 7>> {
            uint8_t buffer[7] = {};
            if (!GetMemTestState(usb, buffer))
                return std::nullopt;
            std::array<uint8_t, 7> state{};
            std::copy(std::begin(buffer), std::end(buffer), state.begin());
            return state;
        },
        [this](std::optional<std::array<uint8_t, 7>> state) {
            FPollBusy = false;
            if (!FRunning)
                return;
            if (!state) {
                // One failed read while the instrument is there: the test runs on, ask again at the next
                // tick. Gone, or silent several times over: the test's end cannot be known any more.
                if (FLink.Connected() && ++FPollFailures < MaxPollFailures)
                    return;
                timTestState->stop();
                ui->lbOperation->setText(tr("Прибор отключен, ход теста неизвестен."));
                SetRunning(false);
                return;
            }
            FPollFailures = 0;
            ApplyState(*state);
        });
}

void TFormEngSetting::ApplyState(const std::array<uint8_t, 7>& state) {
    const bool running = state[0] != 0;
    const int progress = qFromLittleEndian<uint16_t>(state.data() + 2);
    const int errors = qFromLittleEndian<uint16_t>(state.data() + 4);
    ui->p_bar_0->setValue(qBound(0, progress, 100));
    if (running)
        timTestState->start();
    else
        timTestState->stop();
    ui->lbProgress->setText(QStringLiteral("%1%").arg(progress));
    ui->lbError->setText(tr("Ошибок: %1").arg(errors));
    ui->lbOperation->setText(tr("Операция: %1").arg(Named(FlashOperName(state[1]))));
    SetMark(errors != 0);
    if (!running)
        SetRunning(false);
    if (errors == 0 && !running) {
        close();
        if (Inform)
            Inform(tr("Успешно"));
    }
}

void TFormEngSetting::SetMark(bool error) {
    FErrorMark = error;
    ui->shStateEr->setStyleSheet(QStringLiteral("background:%1; border-radius:8px;")
                                     .arg(error ? QStringLiteral("#dc2626") : QStringLiteral("#32cd32")));
}

void TFormEngSetting::SetRunning(bool running) {
    const bool changed = FRunning != running;
    FRunning = running;
    if (changed)
        emit RunningChanged(running);
    // While the test runs the title bar offers nothing: the window cannot be closed or set aside.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!running)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

void TFormEngSetting::closeEvent(QCloseEvent* event) {
    if (FRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormEngSetting::reject() {
    if (!FRunning)
        QDialog::reject();
}

void TFormEngSetting::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
