// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <memory>

namespace Ui {
class TCompressPanel;
}

// The compression mode's panel of the main window: marking the selected cylinder sound or faulty, and the start level.
class TCompressPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TCompressPanel(QWidget* parent = nullptr);
    ~TCompressPanel() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TCompressPanel> ui;
};
