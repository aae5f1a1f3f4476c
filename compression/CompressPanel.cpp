// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CompressPanel.h"

#include "ui_CompressPanel.h"

#include <QEvent>

// setupUi builds the panel's child controls onto this group box; the unique_ptr keeps the form
// object for the panel's lifetime.
TCompressPanel::TCompressPanel(QWidget* parent) : QGroupBox(parent), ui(std::make_unique<Ui::TCompressPanel>()) {
    ui->setupUi(this);
}

TCompressPanel::~TCompressPanel() = default;

// A LanguageChange event retranslates the form's texts, and the event then still goes on to
// QGroupBox.
void TCompressPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QGroupBox::changeEvent(event);
}
