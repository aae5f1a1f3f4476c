// SPDX-License-Identifier: GPL-3.0-or-later
#include "SenseComboBox.h"

void SenseComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}
