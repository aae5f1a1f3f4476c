// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <memory>

namespace Ui {
class TCilList;
}

// The cylinder panel of the main window: the "New dimension" button above the scroll box that holds the
// cylinder tiles, and the button below it that compares them.
class TCilList : public QFrame {
    Q_OBJECT
public:
    explicit TCilList(QWidget* parent = nullptr);
    ~TCilList() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TCilList> ui;
};
