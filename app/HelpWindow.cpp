// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The browser is built above a row with the open-in-browser button and the close button.
// Retranslate runs last, after both buttons exist, because it sets their texts.
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    // Internal links are followed inside the browser itself.
    FBrowser->setOpenLinks(true);
    // Links to the web go to the browser; pages of the manual open here.
    FBrowser->setOpenExternalLinks(true);
    FBrowserButton = new QPushButton(this);
    FBrowserButton->setObjectName(QStringLiteral("HelpInBrowser"));
    FCloseButton = new QPushButton(this);
    connect(FBrowserButton, &QPushButton::clicked, this, &HelpWindow::OpenInBrowser);
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FBrowserButton);
    buttons->addStretch(1);
    buttons->addWidget(FCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FBrowser, 1);
    layout->addLayout(buttons);
    // OpenUrl is public and can be replaced; OpenInBrowser warns instead when it is empty or
    // returns false.
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    resize(900, 700);
    Retranslate();
}

bool HelpWindow::ShowPage(const QString& file) {
    const QFileInfo info(file);
    // A missing or unreadable file is refused before the browser is touched, so the page shown and
    // FPage stay as they were.
    if (!info.isFile() || !info.isReadable())
        return false;
    FPage = info.absoluteFilePath();
    // Pictures and other pages are found beside the page.
    FBrowser->setSearchPaths({info.absolutePath()});
    FBrowser->setSource(QUrl::fromLocalFile(FPage), QTextDocument::HtmlResource);
    return true;
}

void HelpWindow::OpenInBrowser() {
    // After a link has been followed, the browser's source is the current page. FPage is used only
    // when the browser has no valid source.
    const QUrl shown = FBrowser->source().isValid() ? FBrowser->source() : QUrl::fromLocalFile(FPage);
    if (OpenUrl && OpenUrl(shown))
        return;
    QMessageBox::warning(this, tr("Справка"),
                         tr("В системе нет программы для просмотра HTML-страниц. Файл справки:") +
                             QStringLiteral("\n") + QDir::toNativeSeparators(shown.toLocalFile()));
}

void HelpWindow::Retranslate() {
    setWindowTitle(tr("Справка"));
    FBrowserButton->setText(tr("Открыть в браузере"));
    FCloseButton->setText(tr("Закрыть"));
}

void HelpWindow::changeEvent(QEvent* event) {
    // Texts are reset on every language switch, then the event still goes on to QDialog.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}
