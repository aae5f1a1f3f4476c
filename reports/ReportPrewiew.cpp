// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ReportPrewiew.h"

#include "ui_ReportPrewiew.h"

#include <QAction>
#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QShortcut>
#include <QUrl>

namespace {
// Each zoom click multiplies or divides the current factor by this step: from 1.0, one zoom in
// gives 1.1, a second gives 1.21, and one zoom out after a zoom in returns to 1.0.
constexpr double ZoomStep = 1.1;
}

TFReportPrew::TFReportPrew(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFReportPrew>()) {
    ui->setupUi(this);
    // The preview widget is kept in a public field so that callers and tests reach it without
    // going through ui.
    frxPreview = ui->frxPreview;
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->ToolButton1->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    ui->ToolButton3->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
    ui->ToolButton4->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
    ui->ButtPdfExport->setIcon(QIcon::fromTheme(QStringLiteral("application-pdf")));
    // The button's visibility is set through the toolbar action that holds it, so the loop looks
    // for the action whose widget is ButtPdfExport.
    for (QAction* item : ui->sToolBar1->actions()) {
        if (ui->sToolBar1->widgetForAction(item) == ui->ButtPdfExport)
            FPdfButtonShown = item;
    }
    Q_ASSERT(FPdfButtonShown);
    // The button stays hidden until BindPdfAction gives it an action to run.
    FPdfButtonShown->setVisible(false);
    // The first drawing fits the whole page into the window; Zoom() then reports whatever factor
    // that fit produced.
    frxPreview->setZoomMode(QPrintPreviewWidget::FitInView);

    // The preview asks for the page at each updatePreview. Render draws it on the preview's
    // printer, and only then is Overflowing asked, so the warning reflects this drawing. Without a
    // Render the page stays blank, but the check still runs.
    connect(frxPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (Render)
            Render(*printer);
        ShowOverflow();
    });
    // This is the default handler; the label's lambda reads OpenLink when a link is clicked, so a
    // handler set after construction takes effect.
    OpenLink = [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); };
    connect(ui->lbMessage, &QLabel::linkActivated, this, [this](const QString& link) {
        if (OpenLink)
            OpenLink(link);
    });
    connect(ui->ToolButton1, &QToolButton::clicked, this, &TFReportPrew::ToolButton1Click);
    connect(ui->ToolButton3, &QToolButton::clicked, this, &TFReportPrew::ToolButton3Click);
    connect(ui->ToolButton4, &QToolButton::clicked, this, &TFReportPrew::ToolButton4Click);
    connect(ui->ButtPdfExport, &QToolButton::clicked, this, &TFReportPrew::ButtPdfExportClick);
    // The tool bar from the keyboard. Window shortcuts, not the buttons' own: setting a button's text
    // (each retranslation) resets its shortcut.
    const auto key = [this](const QKeySequence& sequence, QAbstractButton* button) {
        // The shortcut belongs to the dialog. A click goes through only for a visible, enabled
        // button, so Ctrl+E does nothing while no PDF action is bound and the button is hidden.
        connect(new QShortcut(sequence, this), &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    };
    key(QKeySequence::Print, ui->ToolButton1);
    key(QKeySequence::ZoomIn, ui->ToolButton3);
    key(QKeySequence::ZoomOut, ui->ToolButton4);
    key(QKeySequence(Qt::CTRL | Qt::Key_E), ui->ButtPdfExport);

    // This is the default choice of printer; a caller may replace it.
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

TFReportPrew::~TFReportPrew() = default;

void TFReportPrew::BindPdfAction(QAction* action) {
    FPdfAction = action;
    // Passing nullptr hides the button again.
    FPdfButtonShown->setVisible(action != nullptr);
}

double TFReportPrew::Zoom() const {
    return frxPreview->zoomFactor();
}

void TFReportPrew::setVisible(bool visible) {
    // The page is drawn before the preview shows itself, which then does not draw it a second time.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TFReportPrew::ShowMessage(const QString& richText, bool warning) {
    ui->lbMessage->setText(richText);
    // A warning gets red tones, any other message green ones.
    ui->lbMessage->setStyleSheet(warning ? QStringLiteral("QLabel { background: #fde8e8; color: #7f1d1d; }")
                                         : QStringLiteral("QLabel { background: #e6f4ea; color: #14532d; }"));
    // Empty text hides the line, so ShowMessage({}) clears it.
    ui->lbMessage->setVisible(!richText.isEmpty());
}

QString TFReportPrew::Message() const {
    // isVisibleTo(this) answers whether the line would show with the dialog, so the message can be
    // read while the dialog itself is hidden; a hidden line gives an empty text.
    return ui->lbMessage->isVisibleTo(this) ? ui->lbMessage->text() : QString();
}

void TFReportPrew::ShowOverflow() {
    const QStringList texts = Overflowing ? Overflowing() : QStringList();
    // When nothing overflowed, any message already shown stays.
    if (texts.isEmpty())
        return;
    QStringList shown;
    // Each text is cut to 60 characters and HTML-escaped, because the label shows rich text. A
    // 75-character text shows its first 60 characters followed by an ellipsis before the closing
    // quote.
    for (const QString& text : texts)
        shown << QStringLiteral("«") + text.left(60).toHtmlEscaped() +
                     (text.size() > 60 ? QStringLiteral("…»") : QStringLiteral("»"));
    ShowMessage(tr("Текст не поместился в свое поле и обрезан: %1. Сократите его.")
                    .arg(shown.join(QStringLiteral(", "))),
                true);
}

void TFReportPrew::FormShow() {
    // The message of the previous report is cleared so that it does not appear above this one.
    ShowMessage({});
    // The PDF button belongs to the report that bound an action; another report shown here has none.
    FPdfButtonShown->setVisible(FPdfAction != nullptr);
    // The window is made once and shows a freshly prepared report each time.
    frxPreview->updatePreview();
}

void TFReportPrew::ToolButton1Click() {
    QPrinter printer(QPrinter::HighResolution);
    // With no ChoosePrinter, or when the dialog is cancelled, nothing is printed and FOnPrint is
    // not called.
    if (!ChoosePrinter || !ChoosePrinter(printer))
        return;
    if (Render)
        Render(printer);
    if (FOnPrint)
        FOnPrint();
}

void TFReportPrew::ToolButton3Click() {
    frxPreview->setZoomFactor(frxPreview->zoomFactor() * ZoomStep);
}

void TFReportPrew::ToolButton4Click() {
    frxPreview->setZoomFactor(frxPreview->zoomFactor() / ZoomStep);
}

void TFReportPrew::ButtPdfExportClick() {
    // FPdfAction is a QPointer, so an action deleted while bound reads as null and the click does
    // nothing.
    if (FPdfAction)
        FPdfAction->trigger();
}

void TFReportPrew::changeEvent(QEvent* event) {
    // Retranslating resets the buttons' texts; the window shortcuts made in the constructor are
    // not affected.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
