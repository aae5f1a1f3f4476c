// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/FSesionSave.h"

#include "ui_FSesionSave.h"

#include <QKeyEvent>

TFSesion::TFSesion(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFSesion>()) {
    ui->setupUi(this);
    connect(ui->sButton1, &QPushButton::clicked, this, &TFSesion::sButton1Click);
}

TFSesion::~TFSesion() = default;

bool TFSesion::Execute() {
    exec();
    // Blanks around a name are no part of it, and a name of blanks only is no name: its history row
    // would show nothing.
    i_name = ui->edSesionName->text().trimmed();
    if (i_name.isEmpty())
        i_status = false;
    return i_status;
}

void TFSesion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFSesion::FormShow() {
    // The box keeps its text: it offers the last name entered.
    i_status = false;
    ui->edSesionName->setFocus();
}

void TFSesion::sButton1Click() {
    i_status = true;
    close();
}

bool TFSesion::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

void TFSesion::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void TFSesion::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

QString ChooseMeasurementName(TFSesion& names, const QString& defaultName,
                              const std::function<bool(const QString& caption, const QString& text)>& ask,
                              const QString& caption, const QString& question) {
    if (ask && ask(caption, question) && names.Execute())
        return names.i_name;
    return defaultName;
}
