// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QTextBrowser;
class QPushButton;

// The manual inside the program: the HTML page of the shown language with its pictures, its links
// followed in place, and a button that hands the page to the desktop's browser for those who prefer it.
// It needs no browser, so F1 always shows something.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page (a local HTML file); false when it cannot be read.
    bool ShowPage(const QString& file);
    QString Page() const { return FPage; }
    QTextBrowser* Browser() const { return FBrowser; }

    // Opens a URL with the desktop; the main window's opener unless replaced.
    std::function<bool(const QUrl&)> OpenUrl;

protected:
    void changeEvent(QEvent* event) override;

private:
    void OpenInBrowser();
    void Retranslate();

    QTextBrowser* FBrowser = nullptr;
    QPushButton* FBrowserButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    QString FPage;
};
