// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/FormEditor.h"

#include "ui_FormEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <algorithm>

namespace {

// Tahoma where it is installed, otherwise the nearest face there is; pixel sizes, so that the window's
// fixed size fits its text whatever the screen's resolution.
QFont EditorFont(int pixelSize) {
    static const QStringList families = [] {
        for (const char* name : {"Tahoma", "Verdana", "DejaVu Sans"})
            if (QFontDatabase::hasFamily(QLatin1String(name)))
                return QStringList{QLatin1String(name)};
        return QStringList{};
    }();
    QFont font;
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TFormEditor::TFormEditor(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormEditor>()),
      FDigits(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this)) {
    ui->setupUi(this);
    // A dialog border: the close button, no minimise, maximise or help, and no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(427, 119);
    setFont(EditorFont(11));
    ui->Setpoint->setFont(EditorFont(24));
    QPalette palette = ui->Setpoint->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    ui->Setpoint->setPalette(palette);
    // The button shows only the OK picture; a style without one gets the word.
    const QIcon ok = style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, this);
    if (ok.isNull())
        ui->sButton1->setText(QStringLiteral("OK"));
    else
        ui->sButton1->setIcon(ok);
    ui->Setpoint->installEventFilter(this);
    connect(ui->sButton1, &QPushButton::clicked, this, &TFormEditor::sButton1Click);
}

TFormEditor::~TFormEditor() = default;

QVariant TFormEditor::Execute(const QVariant& AValue, const QString& AMes, bool ANumOnly) {
    ui->Setpoint->setText(AValue.toString());
    // Digits-only limits what is typed (and, while the text holds only digits, what is pasted); a value
    // handed in is shown as it is.
    FNumOnly = ANumOnly;
    ui->Setpoint->setValidator(ANumOnly ? FDigits : nullptr);
    ui->Label1->setText(AMes);
    ui->Setpoint->selectAll();
    ui->Setpoint->setFocus();
    exec();
    return ui->Setpoint->text();
}

void TFormEditor::sButton1Click() {
    accept();
}

bool TFormEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Setpoint && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // No typed blanks, in either mode: a profile name never gets one from the keyboard.
        if (text == QLatin1String(" "))
            return true;
        // In digits-only mode a key that types anything but digits is dropped; editing keys (their text a
        // control character) go through. The validator alone would let letters into a text that already
        // holds some.
        const bool types = !text.isEmpty() && text.at(0).isPrint();
        if (FNumOnly && types &&
            !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
