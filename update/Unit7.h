// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TForm7;
}

// The developer's window that writes this version's change list into the file published on the site
// (VardoVX_History.xml in the program folder).
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    static QString FilePath();
    std::function<void(const QString& text)> Inform;

public slots:
    void sButton1Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm7> ui;
};
