// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogSettings.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "ui_LogSettings.h"
#include "widgets/SvgIcon.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>

namespace {

// Interval of the state poll that FormShow starts.
constexpr int RecordPollMs = 500;
// The values btRecordClick passes to SetRecordParam, chosen by which mode item is checked.
constexpr uint8_t RecordParamCompression = 5;
constexpr uint8_t RecordParamPressure = 0;
// Bounds both the cylinder index read from the instrument and the combo index sent to it.
constexpr int CylinderCount = 6;

// Each empty member means that read failed, or was skipped because an earlier read failed.
struct OpeningReads {
    std::optional<uint8_t> mode;
    std::optional<uint32_t> timeMs; // the compression recording time, whatever the mode
    std::optional<uint16_t> start;
};

// All three reads are made on every poll, and each one that succeeded is applied on its own.
struct RecordPoll {
    std::optional<uint8_t> state;
    std::optional<uint16_t> start;
    std::optional<uint32_t> timeMs;
};

} // namespace

// Qt calls this when the user would check the button. An item that is already checked, or one
// without a hook, behaves normally. Otherwise Changing decides, and gb_modeChanging checks the
// item through setChecked, which does not come back here.
void TModeRadioButton::nextCheckState() {
    if (isChecked() || !Changing)
        QRadioButton::nextCheckState();
    else
        Changing();
}

TFLogSettings::TFLogSettings(DeviceLink& link, QWidget* parent)
    : QDialog(parent), FLink(link), ui(std::make_unique<Ui::TFLogSettings>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const QIcon tick = SvgIcon(QStringLiteral(":/icons/cyl_ok.svg"));
    ui->sb_start_range_ok->setIcon(tick);
    ui->sb_time_write_ok->setIcon(tick);
    ui->sb_LogClear->setIcon(SvgIcon(QStringLiteral(":/icons/new_measure.svg")));
    // Idle: the record picture greyed; recording: the red one.
    FRecordOn = SvgIcon(QStringLiteral(":/icons/record.svg"));
    const QSize size = ui->btRecord->iconSize();
    // The idle picture is the disabled rendering of the red icon, used for both states, so it
    // looks grey whether or not the button is enabled.
    FRecordIdle.addPixmap(FRecordOn.pixmap(size, QIcon::Disabled), QIcon::Normal);
    FRecordIdle.addPixmap(FRecordOn.pixmap(size, QIcon::Disabled), QIcon::Disabled);
    SetRecordPicture(false);

    // The return value of gb_modeChanging is dropped; on No nothing is checked, so the old item
    // stays selected.
    ui->rb_mode_compression->Changing = [this] { gb_modeChanging(0); };
    ui->rb_mode_pressure->Changing = [this] { gb_modeChanging(1); };
    connect(ui->sb_start_range_ok, &QAbstractButton::clicked, this, &TFLogSettings::sb_start_range_okClick);
    connect(ui->sb_time_write_ok, &QAbstractButton::clicked, this, &TFLogSettings::sb_time_write_okClick);
    connect(ui->btRecord, &QAbstractButton::clicked, this, &TFLogSettings::btRecordClick);
    connect(ui->sb_LogClear, &QAbstractButton::clicked, this, &TFLogSettings::sb_LogClearClick);
    connect(ui->cb_cil_index, &QComboBox::currentIndexChanged, this, &TFLogSettings::cb_cil_indexChange);

    Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // Every question here erases the instrument's recorded logs on Yes: Enter must not.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Notice = [this](const QString& text) {
        // While the window is hidden, as when the opening reads fail, the message takes the parent
        // widget instead.
        QMessageBox::warning(isVisible() ? this : parentWidget(), tr("Сообщение"), text);
    };
}

TFLogSettings::~TFLogSettings() = default;

void TFLogSettings::sSpeedButton4Click() {
    ReadFromInstrument([this] { Execute(); });
}

void TFLogSettings::ReadFromInstrument(std::function<void()> then) {
    // A second press while the first one's reads are out, or while the window is shown, opens nothing.
    if (FReading || isVisible())
        return;
    FReading = true;
    FLink.Run<OpeningReads>(
        this,
        [](TUSBFiture& usb) {
            OpeningReads r;
            r.mode = GetLogMode(usb);
            if (r.mode)
                r.timeMs = GetLogTime(usb, LogModeCompression);
            if (r.timeMs)
                r.start = GetStartRange(usb);
            return r;
        },
        [this, then = std::move(then)](OpeningReads r) {
            FReading = false;
            // A mode other than compression or pressure counts as a failed read.
            const bool knownMode = r.mode == LogModeCompression || r.mode == LogModePressure;
            if (!knownMode || !r.timeMs || !r.start) {
                if (Notice)
                    Notice(tr("Не удалось прочитать настройки записи из прибора."));
                return;
            }
            i_log_mode = *r.mode;
            // Milliseconds are truncated to seconds, so 90,500 becomes 90.
            i_time = int(*r.timeMs / 1000);
            i_lock_time = *r.mode == LogModeCompression;
            i_traget = *r.start;
            // Emitted before then runs, so listeners hear the mode before the window opens.
            emit LogModeChanged(i_log_mode);
            if (then)
                then();
        });
}

bool TFLogSettings::Execute() {
    // exec blocks until the window closes. The fields then take the boxes' values whether or not
    // they were confirmed.
    exec();
    i_traget = ui->seTarget->value();
    i_time = ui->seTime->value();
    return i_flag;
}

void TFLogSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show and hide events come from the window system, for example minimising. Only
    // those from the program run FormShow or FormHide, so one timer exists per showing.
    if (!event->spontaneous())
        FormShow();
}

void TFLogSettings::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TFLogSettings::FormShow() {
    if (QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());

    ui->seTarget->setValue(i_traget);
    ui->seTime->setValue(i_time);
    // Any mode other than pressure shows as compression.
    const bool compression = i_log_mode != LogModePressure;
    // Selected from code: no question.
    (compression ? ui->rb_mode_compression : ui->rb_mode_pressure)->setChecked(true);
    EnableCompression(compression);
    // Overrides the time box state set by EnableCompression: the box is usable only when the
    // opening reads found compression mode.
    ui->seTime->setEnabled(i_lock_time);

    FCilChosen = false;
    FLink.Run<std::optional<uint8_t>>(
        this, [](TUSBFiture& usb) { return GetCilIndex(usb); },
        [this](std::optional<uint8_t> index) {
            // A cylinder the user chose meanwhile has gone to the instrument after this read.
            if (!index || *index >= CylinderCount || FCilChosen)
                return;
            // Blocked so that setting the instrument's own index neither sends it back through
            // cb_cil_indexChange nor sets FCilChosen.
            const QSignalBlocker quiet(ui->cb_cil_index);
            ui->cb_cil_index->setCurrentIndex(*index);
        });

    i_flag = false;
    // A new timer for each showing; FormHide deletes it.
    timer_target_record = new QTimer(this);
    timer_target_record->setObjectName(QStringLiteral("timer_target_record"));
    timer_target_record->setInterval(RecordPollMs);
    connect(timer_target_record, &QTimer::timeout, this, &TFLogSettings::RecordStateTimer);
    timer_target_record->start();
    // The picture and the buttons are right from the start, not only after the first tick.
    RecordStateTimer();
}

void TFLogSettings::FormHide() {
    delete timer_target_record;
    timer_target_record = nullptr;
    // Cleared so that a poll which returns after the window is hidden starts no further poll; the
    // null timer check below does the same.
    FPollAgain = false;
}

void TFLogSettings::EnableCompression(bool on) {
    ui->gb_compres->setEnabled(on);
    ui->cb_cil_index->setEnabled(on);
    ui->seTime->setEnabled(on);
    ui->sb_LogClear->setEnabled(on);
    // The time's confirm button stays with the poll: enabled only while the box differs.
}

void TFLogSettings::SetRecordPicture(bool recording) {
    ui->btRecord->setIcon(recording ? FRecordOn : FRecordIdle);
}

void TFLogSettings::RecordStateTimer() {
    // At most one poll is in flight. Ticks that arrive meanwhile are merged into one more poll,
    // run as soon as the current one is back.
    if (FPolling) {
        FPollAgain = true;
        return;
    }
    FPolling = true;
    FPollAgain = false;
    FLink.Run<RecordPoll>(
        this,
        [](TUSBFiture& usb) {
            RecordPoll p;
            p.state = GetRecordState(usb);
            p.start = GetStartRange(usb);
            p.timeMs = GetLogTime(usb, LogModeCompression);
            return p;
        },
        [this](RecordPoll p) {
            FPolling = false;
            if (p.state)
                SetRecordPicture(*p.state != 0);
            // The boxes are compared as they are now, not as they were when the poll went out.
            if (p.start)
                ui->sb_start_range_ok->setEnabled(ui->seTarget->value() != int(*p.start));
            if (p.timeMs)
                ui->sb_time_write_ok->setEnabled(ui->seTime->value() != int(*p.timeMs / 1000));
            if (FPollAgain && timer_target_record)
                RecordStateTimer();
        });
}

bool TFLogSettings::gb_modeChanging(int NewIndex) {
    if (!Ask ||
        !Ask(tr("Сообщение"), tr("При изменении режима, предыдущие результаты текущего измерения будут "
                                 "потеряны. Изменить режим?")))
        return false;
    const bool compression = NewIndex == 0;
    EnableCompression(compression);
    i_log_mode = compression ? LogModeCompression : LogModePressure;
    const uint8_t mode = i_log_mode;
    // Sent without waiting for an answer; the poll does not read the mode back.
    FLink.Post([mode](TUSBFiture& usb) { SetLogMode(usb, mode); });
    (compression ? ui->rb_mode_compression : ui->rb_mode_pressure)->setChecked(true);
    emit LogModeChanged(mode);
    return true;
}

void TFLogSettings::sb_start_range_okClick() {
    // Set even when the value equals the instrument's, which makes Execute return true.
    i_flag = true;
    i_traget = ui->seTarget->value();
    const auto level = uint16_t(i_traget);
    FLink.Post([level](TUSBFiture& usb) { SetStartRange(usb, level); });
}

void TFLogSettings::sb_time_write_okClick() {
    i_flag = true;
    i_time = ui->seTime->value();
    // Only a compression recording has a set time.
    if (i_log_mode != LogModeCompression || FTimeChecking)
        return;
    FTimeChecking = true;
    const int wanted = i_time;
    FLink.Run<std::optional<uint32_t>>(
        this, [](TUSBFiture& usb) { return GetLogTime(usb, LogModeCompression); },
        [this, wanted](std::optional<uint32_t> ms) {
            FTimeChecking = false;
            if (!ms) {
                if (Notice)
                    Notice(tr("Прибор не ответил, время записи не изменено."));
                return;
            }
            // Compared in whole seconds. When the instrument already has the wanted time, nothing
            // is sent and no question is asked.
            const int current = int(*ms / 1000);
            if (current == wanted)
                return;
            if (Ask &&
                Ask(tr("Сообщение"), tr("При изменении времени, предыдущие результаты текущего измерения "
                                        "будут потеряны. Изменить время?")))
                FLink.Post([wanted](TUSBFiture& usb) { SetLogTime(usb, uint32_t(wanted) * 1000); });
            else
                ui->seTime->setValue(current);
        });
}

void TFLogSettings::btRecordClick() {
    // Whether this starts or stops a recording is the instrument's decision; the next poll shows it.
    const uint8_t param = ui->rb_mode_compression->isChecked() ? RecordParamCompression : RecordParamPressure;
    FLink.Post([param](TUSBFiture& usb) {
        // One job, so that nothing else reaches the instrument between the two.
        if (SetRecordParam(usb, param))
            SetRecord(usb, 1);
    });
}

void TFLogSettings::cb_cil_indexChange(int index) {
    // The combo reports -1 when it has no current item.
    if (index < 0 || index >= CylinderCount)
        return;
    // Keeps the cylinder read started by FormShow from overwriting this choice when it returns
    // later.
    FCilChosen = true;
    const auto cylinder = uint8_t(index);
    FLink.Post([cylinder](TUSBFiture& usb) { SetCilIndex(usb, cylinder); });
}

void TFLogSettings::sb_LogClearClick() {
    if (Ask &&
        Ask(tr("Сообщение"), tr("Предыдущие результаты текущего измерения будут потеряны. Продолжить?")))
        FLink.Post([](TUSBFiture& usb) { ClearLog(usb); });
}

void TFLogSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Never a default button: Enter typed after a value must not start a recording or clear the
    // measurement.
    event->accept();
    if (focusWidget() == ui->seTarget) {
        // Commits the typed text to the box value before the confirm handler reads it.
        ui->seTarget->interpretText();
        sb_start_range_okClick();
    } else if (focusWidget() == ui->seTime && ui->seTime->isEnabled()) {
        ui->seTime->interpretText();
        sb_time_write_okClick();
    }
}

void TFLogSettings::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
