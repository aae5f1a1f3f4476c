// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/Unit7.h"

#include "core/ProgramFolder.h"
#include "device/define.h"
#include "ui_Unit7.h"
#include "update/HistoryFile.h"

#include <QMessageBox>

TForm7::TForm7(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm7>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form7"));
    // Messages go through this member, so a caller can replace the box or set it empty to drop
    // them.
    Inform = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    connect(ui->sButton1, &QPushButton::clicked, this, &TForm7::sButton1Click);
}

TForm7::~TForm7() = default;

QString TForm7::FilePath() {
    // The list lives in the program folder under the same name as on the site.
    return JoinPath(ProgramFolder(), QStringLiteral("VardoVX_History.xml"));
}

void TForm7::sButton1Click() {
    // The entry is written for the version of this very program, with the memo's text as it
    // stands.
    const std::optional<QString> error = WriteHistoryEntry(FilePath(), ProgramVersion, ui->sMemo1->toPlainText());
    // Success is silent; only an error is shown, and only while Inform is set.
    if (error && Inform)
        Inform(*error);
}

void TForm7::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
