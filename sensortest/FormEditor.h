// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TFormEditor;
}
class QValidator;

// The small modal window that asks the sensor test for one value: a setpoint (digits only) or a
// profile name. It has no cancel: however it is closed, Execute returns what the box holds. One
// instance is reused for every question.
class TFormEditor : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditor(QWidget* parent = nullptr);
    ~TFormEditor() override;

    // Shows AValue (as text, selected, so that typing replaces it) under the prompt AMes, digits-only
    // when ANumOnly, and returns the box's text as a string once the window closes.
    QVariant Execute(const QVariant& AValue, const QString& AMes, bool ANumOnly);

public slots:
    void sButton1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFormEditor> ui;
    QValidator* FDigits;
    bool FNumOnly = false;
};
