// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/SenseComboBox.h"

void SenseComboBox::showPopup() {
    // Emitted before the base opens the popup, so slots can refill the list first.
    emit DropDown();
    QComboBox::showPopup();
}

void SenseComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit CloseUp();
}
