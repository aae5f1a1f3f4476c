// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The sensor list: a combo box that says when it drops down, so the list can be read afresh from
// the instrument first.
class SenseComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

signals:
    void DropDown();
    // The list closed, with a choice or without one (Escape, a click elsewhere).
    void CloseUp();
};
