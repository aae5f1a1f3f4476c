// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CilList.h"

#include "ui_CilList.h"

#include <QEvent>

// setupUi builds the form's child widgets onto this frame; the unique_ptr owns the form object for
// the frame's lifetime.
TCilList::TCilList(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::TCilList>()) {
    ui->setupUi(this);
}

TCilList::~TCilList() = default;

// On a language switch the form texts are re-read first, and the event still reaches QFrame
// afterwards.
void TCilList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QFrame::changeEvent(event);
}
