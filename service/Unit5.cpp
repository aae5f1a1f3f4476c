// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/Unit5.h"

#include "device/DeviceLink.h"
#include "device/define.h"
#include "ui_Unit5.h"
#include "widgets/SvgIcon.h"
#include "widgets/TaskBarProgress.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QWindow>

namespace {

// Reads the firmware bundled in the program's resources. Empty when the resource cannot be opened.
std::optional<QByteArray> ProgramImage() {
    QFile upd(QStringLiteral(":/rcdata/UPD"));
    if (!upd.open(QIODevice::ReadOnly))
        return std::nullopt;
    return upd.readAll();
}

} // namespace

TForm5::TForm5(DeviceLink& link, QWidget* parent)
    : QDialog(parent), FLink(link), ui(std::make_unique<Ui::TForm5>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form5"));
    // Fixed size with only a close button, which SetClosable takes away while an upload runs.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont headline = ui->sPanel1->font();
    headline.setPixelSize(20);
    ui->sPanel1->setFont(headline);
    QFont button = ui->Button1->font();
    button.setPixelSize(20);
    ui->Button1->setFont(button);
    ui->Button1->setIcon(SvgIcon(QStringLiteral(":/icons/update_device.svg")));
    ui->sImage1->setPixmap(SvgIcon(QStringLiteral(":/icons/update_device.svg")).pixmap(112, 112));
    setFixedSize(696, 329);

    tb = new TaskBarProgress(this);
    tb->SetMaximum(100);
    // The upload's signals drive the headline, the button, both gauges and the log lines.
    FUpload = new FirmwareUpload(link, this);
    connect(FUpload, &FirmwareUpload::StageChanged, this, &TForm5::StageChanged);
    connect(FUpload, &FirmwareUpload::Progress, this, &TForm5::SetProgress);
    connect(FUpload, &FirmwareUpload::Finished, this, &TForm5::Finished);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);

    // Both can be replaced. The defaults read the bundled resource and show a critical message
    // box.
    ReadImage = ProgramImage;
    ShowError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text, QMessageBox::Ok);
    };
    // Stays disabled until SetUpdateEnabled asks for it.
    ui->Button1->setEnabled(false);
    RefreshHeadline();
    ApplyButton();
}

TForm5::~TForm5() = default;

void TForm5::AddLine(const QString& line) {
    ui->sListBox1->addItem(line);
}

void TForm5::ClearLines() {
    ui->sListBox1->clear();
}

QStringList TForm5::Lines() const {
    QStringList lines;
    for (int i = 0; i < ui->sListBox1->count(); ++i)
        lines << ui->sListBox1->item(i)->text();
    return lines;
}

void TForm5::SetUpdateEnabled(bool enabled) {
    // Kept apart from the button's state so that ApplyButton can combine it with the stage and
    // LoaderSpent.
    FUpdateWanted = enabled;
    ApplyButton();
}

void TForm5::PrepareForced(const QString& headline) {
    // The forced headline shows only while idle. DeviceUpdateForced makes closing the window ask
    // the program to close, until an upload ends.
    FForcedHeadline = headline;
    DeviceUpdateForced = true;
    AddLine(QString(71, QLatin1Char('*')));
    RefreshHeadline();
}

QString TForm5::Headline() const {
    return ui->sPanel1->text();
}

// While an update runs, the button belongs to it: a wait can be cancelled, the upload cannot, and a
// second update cannot start whatever the connection handlers say meanwhile.
void TForm5::ApplyButton() {
    switch (FUpload->CurrentStage()) {
    case FirmwareUpload::Stage::Idle:
        ui->Button1->setText(tr("Обновить"));
        // A boot loader left with part of an image takes no new one: the button waits for it to
        // restart, as the error box asks, whatever the connection handlers say meanwhile.
        ui->Button1->setEnabled(FUpdateWanted && !FUpload->LoaderSpent());
        break;
    case FirmwareUpload::Stage::WaitingForLoader:
    case FirmwareUpload::Stage::WaitingForInstrument:
        ui->Button1->setText(tr("Отмена"));
        ui->Button1->setEnabled(true);
        break;
    case FirmwareUpload::Stage::Uploading:
        ui->Button1->setText(tr("Обновить"));
        ui->Button1->setEnabled(false);
        break;
    }
}

void TForm5::RefreshHeadline() {
    QString text;
    switch (FUpload->CurrentStage()) {
    case FirmwareUpload::Stage::Idle:
        text = FForcedHeadline.value_or(tr("Обновление ПО Устройства"));
        break;
    case FirmwareUpload::Stage::WaitingForLoader:
        text = tr("Ожидание загрузчика устройства...");
        break;
    case FirmwareUpload::Stage::Uploading:
        text = tr("Не отключайте устройство от USB!");
        break;
    case FirmwareUpload::Stage::WaitingForInstrument:
        text = tr("Ожидание перезапуска устройства...");
        break;
    }
    ui->sPanel1->setText(text);
}

void TForm5::Button1Click() {
    // A click while busy is a cancel. In Uploading the button is disabled, and Cancel would return
    // false anyway.
    if (FUpload->Busy()) {
        FUpload->Cancel();
        return;
    }
    // The image is checked before anything is sent: an instrument sent into its boot loader with no
    // image to take would be left there.
    const std::optional<QByteArray> data = ReadImage ? ReadImage() : std::nullopt;
    const std::optional<FirmwareImage> image = data ? FirmwareImage::FromResource(*data) : std::nullopt;
    // A resource of exactly 4 bytes holds a version and no image, so it is refused as well.
    if (!image || image->Length() == 0) {
        Error(tr("В программе нет образа прошивки устройства, или он повреждён."));
        return;
    }
    repaint();
    // With nothing connected, the lines are cleared and no update starts, just as a NotConnected
    // outcome would do.
    if (!FLink.Connected() && !FLink.LoaderConnected()) {
        ClearLines();
        return;
    }
    // The result is not checked: Busy was ruled out above, so Start accepts.
    FUpload->Start(*image);
}

void TForm5::StageChanged(FirmwareUpload::Stage stage) {
    switch (stage) {
    case FirmwareUpload::Stage::WaitingForLoader:
        break;
    case FirmwareUpload::Stage::Uploading:
        // Only now is the window locked: the earlier wait for the boot loader can still be closed,
        // and closing it cancels the wait.
        ClearLines();
        SetClosable(false);
        SetProgress(0);
        tb->SetState(TaskBarProgress::Normal);
        AddLine(tr("Не отключайте устройство от USB!"));
        AddLine(QString(32, QLatin1Char('-')));
        break;
    case FirmwareUpload::Stage::WaitingForInstrument:
    case FirmwareUpload::Stage::Idle:
        // The upload is over, whatever its outcome.
        if (!FClosable) {
            SetClosable(true);
            ui->ProgressBar1->setValue(0);
            ClearLines();
            tb->SetValue(0);
            tb->SetState(TaskBarProgress::None);
            DeviceUpdateForced = false;
        }
        break;
    }
    RefreshHeadline();
    ApplyButton();
    repaint();
}

void TForm5::SetProgress(int percent) {
    ui->ProgressBar1->setValue(percent);
    tb->SetValue(percent);
}

void TForm5::Finished(FirmwareUpload::Outcome outcome) {
    const QString hints = tr("- Проверьте, подключен ли кабель USB, если нет, то подключите его  и повторите "
                             "операцию заново.") +
                          QLatin1Char('\n') +
                          tr("- Проверьте, включено ли устройство, если нет, то включите его и повторите "
                             "операцию заново.");
    switch (outcome) {
    case FirmwareUpload::Outcome::Done: {
        // Done is set only after a version was read, so NewVersion holds a value here.
        const uint32_t version = *FUpload->NewVersion();
        emit DeviceVersionRead(version);
        AddLine(tr("Текущая версия ПО устройства: ") + VersionToStr(version));
        AddLine(tr("Обновление ПО успешно выполнено"));
        emit Updated();
        break;
    }
    case FirmwareUpload::Outcome::WrongVersion: {
        // The instrument runs, but not the firmware it was given: the update did not take.
        const uint32_t version = *FUpload->NewVersion();
        emit DeviceVersionRead(version);
        AddLine(tr("Текущая версия ПО устройства: ") + VersionToStr(version));
        const QString failed =
            tr("Обновление ПО не удалось: после обновления устройство сообщает версию ПО %1 "
               "вместо %2. Повторите обновление.")
                .arg(VersionToStr(version), VersionToStr(FUpload->ImageVersion()));
        AddLine(failed);
        Error(failed);
        break;
    }
    // Only a log line; no message box is shown.
    case FirmwareUpload::Outcome::VersionUnread:
        AddLine(tr("Устройство перезапустилось, но не сообщило версию ПО."));
        break;
    case FirmwareUpload::Outcome::NotConnected:
        ClearLines();
        break;
    case FirmwareUpload::Outcome::LoaderTimeout:
        Error(tr("Устройство не перешло в режим загрузчика.") + QLatin1Char('\n') + hints);
        break;
    case FirmwareUpload::Outcome::LoaderLost:
        Error(tr("Ошибка обновления!") + QLatin1Char('\n') + hints);
        break;
    case FirmwareUpload::Outcome::ReturnTimeout:
        Error(tr("Устройство не подключилось после обновления ПО.") + QLatin1Char('\n') + hints);
        break;
    case FirmwareUpload::Outcome::Cancelled:
        // A cancelled wait needs no message.
        break;
    }
    // Start can emit Finished with no stage change (NotConnected, LoaderLost), and LoaderSpent may
    // have changed, so the button is refreshed here too.
    ApplyButton();
    repaint();
}

void TForm5::Error(const QString& text) {
    // Without ShowError, the text is shown nowhere.
    if (ShowError)
        ShowError(tr("Ошибка"), text);
}

void TForm5::SetClosable(bool closable) {
    FClosable = closable;
    // The same flags as the constructor's, but without the system menu and close button unless
    // closable.
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closable)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

void TForm5::showEvent(QShowEvent* event) {
    // Each showing starts with an empty gauge.
    ui->ProgressBar1->setValue(0);
    QDialog::showEvent(event);
}

void TForm5::closeEvent(QCloseEvent* event) {
    if (!FClosable) {
        event->ignore();
        return;
    }
    // Goes on to reject.
    QDialog::closeEvent(event);
}

void TForm5::reject() {
    // Escape and the close button do nothing while an upload runs.
    if (!FClosable)
        return;
    // Closing during a wait gives it up.
    FUpload->Cancel();
    QDialog::reject();
    // A forced update that was not carried through asks the program to close with the window.
    if (DeviceUpdateForced)
        emit ProgramCloseRequested();
}

void TForm5::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi resets the texts from the form, so the headline and button, which code
        // sets by stage, are set again.
        RefreshHeadline();
        ApplyButton();
    }
    QDialog::changeEvent(event);
}
