// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/Unit6.h"

#include "core/SettingsStore.h"
#include "device/define.h"
#include "ui_Unit6.h"
#include "update/UpdateCheck.h"
#include "widgets/SvgIcon.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

TForm6::TForm6(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm6>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form6"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont title = ui->sPanel2->font();
    title.setPixelSize(18);
    ui->sPanel2->setFont(title);
    ui->sImage1->setPixmap(SvgIcon(QStringLiteral(":/icons/update_program.svg")).pixmap(112, 112));
    ui->sButton2->setIcon(SvgIcon(QStringLiteral(":/icons/update_program.svg")));
    resize(640, 420);
    // These defaults are public members, so a caller can point the dialog at another updater,
    // site, starter or error display.
    UpdaterPath = DefaultUpdaterPath();
    VersionFileUrl = UpdateSite::Default().VersionFileUrl();
    StartProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, tr("Ошибка"), text, QMessageBox::Ok); };
    connect(ui->sButton2, &QPushButton::clicked, this, &TForm6::sButton2Click);
    // SetOffer and SetDoNotNotify block the box's signals, so only a toggle made by the user marks
    // the choice as changed.
    connect(ui->CheckStatusUpdate, &QCheckBox::toggled, this, [this] { FChoiceChanged = true; });
    // Nothing to update to until a newer version is offered.
    ui->sButton2->setEnabled(false);
}

TForm6::~TForm6() = default;

QString TForm6::DefaultUpdaterPath() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Vardo_Updater.exe");
#else
    const QString name = QStringLiteral("Vardo_Updater");
#endif
    // The updater is looked for in the folder of the running executable, with .exe only on
    // Windows.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void TForm6::CheckForUpdate() {
    UpdateNotice notice;
    try {
        LoadUpdateNotice(notice);
    } catch (const SettingsError&) {
        // Stored settings that cannot be read count as no stored choice, so nothing is skipped.
        notice = UpdateNotice{};
    }
    // The stored version counts as skipped only while its "do not notify" flag is set; 0 means
    // none.
    FSkipped = notice.DoNotNotify ? notice.Version : 0;
    if (!FCheck) {
        // The check and its connection are made once, so calling this again neither duplicates the
        // handler nor opens the window twice for one offer.
        FCheck = new UpdateCheck(UpdateSite::Default(), this);
        connect(FCheck, &UpdateCheck::Offered, this, [this](uint32_t available, const QString& history) {
            // The offer is set first, so the box already shows whether this version was skipped
            // when the window opens.
            SetOffer(available, UpdateMessages(available, ProgramVersion, history));
            if (ShouldPrompt(available, ProgramVersion, FSkipped))
                open();
        });
    }
    FCheck->Start();
}

void TForm6::SetOffer(uint32_t available, const QStringList& messages) {
    FAvailable = available;
    {
        const QSignalBlocker quiet(ui->CheckStatusUpdate);
        // Ticked only when this very version was skipped: with skipped 0x01020304 the same offer
        // ticks the box, and any newer one leaves it clear.
        ui->CheckStatusUpdate->setChecked(FSkipped != 0 && FSkipped == available);
    }
    // Filling the window is no choice of the user's, so closing it now stores nothing.
    FChoiceChanged = false;
    // An offer equal to or older than this program is listed but cannot be installed.
    ui->sButton2->setEnabled(available > ProgramVersion);
    ui->MesagesUpdate->clear();
    ui->MesagesUpdate->addItems(messages);
}

QStringList TForm6::Messages() const {
    QStringList lines;
    for (int i = 0; i < ui->MesagesUpdate->count(); ++i)
        lines << ui->MesagesUpdate->item(i)->text();
    return lines;
}

void TForm6::SetDoNotNotify(bool doNotNotify) {
    const QSignalBlocker quiet(ui->CheckStatusUpdate);
    ui->CheckStatusUpdate->setChecked(doNotNotify);
}

bool TForm6::DoNotNotify() const {
    return ui->CheckStatusUpdate->isChecked();
}

// The updater gets the version file and the product; this program then ends so that the installer can
// replace it. An updater that is missing or does not start is reported, and the program stays.
void TForm6::sButton2Click() {
    // The button is disabled in this case, but the slot is public and may be called directly.
    if (FAvailable <= ProgramVersion)
        return;
    const QStringList arguments{QStringLiteral("-lxml"), VersionFileUrl.toString(), QStringLiteral("-name"),
                                QStringLiteral("VardoVX-1")};
    const QFileInfo updater(UpdaterPath);
    // The conditions are tested in order, so the starter is called only for an existing executable
    // file and only when one is set.
    if (!updater.isFile() || !updater.isExecutable() || !StartProgram || !StartProgram(UpdaterPath, arguments)) {
        if (ShowError)
            ShowError(tr("Программа обновления не найдена или не запускается:") + QLatin1Char('\n') +
                      QDir::toNativeSeparators(UpdaterPath));
        return;
    }
    // The window closes before the signal, so it does not stay on screen while the program ends.
    close();
    emit ProgramCloseRequested();
}

void TForm6::done(int result) {
    // Every way of ending the dialog, accept, reject or the title bar's close button, passes
    // through done, so the choice is stored whichever is used.
    FormCloseQuery();
    QDialog::done(result);
}

void TForm6::FormCloseQuery() {
    // Closing the window without an offer, or without touching the box, is no new choice.
    if (!FChoiceChanged || FAvailable == 0)
        return;
    // Cleared first, so a second close of the same offer stores nothing again.
    FChoiceChanged = false;
    const bool skip = ui->CheckStatusUpdate->isChecked();
    FSkipped = skip ? FAvailable : 0;
    try {
        // An unticked box stores version 0, which CheckForUpdate reads as nothing skipped.
        SaveUpdateNotice(UpdateNotice{skip ? FAvailable : 0u, skip});
    } catch (const SettingsError& error) {
        // The choice is lost for the next run; the window closes all the same.
        qWarning("update notice not stored: %s", error.what());
    }
}

void TForm6::changeEvent(QEvent* event) {
    // Texts set in the form are refreshed from the current translation; the window's other
    // settings stay.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
