// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFSesion;
}

// The small window that names a new measurement before it goes into the history. One for the whole
// run: it offers the last name entered.
class TFSesion : public QDialog {
    Q_OBJECT
public:
    explicit TFSesion(QWidget* parent = nullptr);
    ~TFSesion() override;

    bool i_status = false; // confirmed with OK
    QString i_name;        // the name entered, valid after Execute

    // Shows the window modally; true when a name was confirmed that is not empty once the blanks
    // around it are dropped (i_name holds it without them).
    bool Execute();

public slots:
    void FormShow();
    bool FormKeyDown(QKeyEvent* event);
    void sButton1Click(); // OK

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TFSesion> ui;
};

// The name a new measurement goes into the history under: defaultName, unless the user answers yes to
// question and then confirms a name that is not blank in names.
QString ChooseMeasurementName(TFSesion& names, const QString& defaultName,
                              const std::function<bool(const QString& caption, const QString& text)>& ask,
                              const QString& caption, const QString& question);
