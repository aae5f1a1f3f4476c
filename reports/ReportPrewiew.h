// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

namespace Ui {
class TFReportPrew;
}

// The report preview window, one for the whole run: shows whatever report Render draws (the compression
// report, the sensor test report), prints it on a printer chosen in the system's print dialog, zooms, and
// offers the PDF export through an action the caller binds while its report is shown.
class TFReportPrew : public QDialog {
    Q_OBJECT
public:
    explicit TFReportPrew(QWidget* parent = nullptr);
    ~TFReportPrew() override;

    QPrintPreviewWidget* frxPreview;

    std::function<void(QPrinter&)> Render;        // what the window shows and prints
    std::function<void()> FOnPrint;               // after each print from the window
    std::function<bool(QPrinter&)> ChoosePrinter; // the system's print dialog; false when cancelled
    // Asked after each drawing of the page: the texts it could not fit into their boxes, shown as a warning.
    std::function<QStringList()> Overflowing;
    // Opens a link of a message (a file's folder); the desktop's handler unless replaced.
    std::function<void(const QString& link)> OpenLink;

    // A line above the page until the next message or the next report shown: what became of an action
    // taken here (the main window is behind). May carry links.
    void ShowMessage(const QString& richText, bool warning = false);
    QString Message() const;

    // The action ButtPdfExport runs; nullptr unbinds. The button is shown only while one is bound.
    void BindPdfAction(QAction* action);
    double Zoom() const;

    void setVisible(bool visible) override;

public slots:
    void FormShow();
    void ToolButton1Click(); // print
    void ToolButton3Click(); // zoom in
    void ToolButton4Click(); // zoom out
    void ButtPdfExportClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowOverflow();

    std::unique_ptr<Ui::TFReportPrew> ui;
    QPointer<QAction> FPdfAction;
    QAction* FPdfButtonShown =
        nullptr; // the toolbar's handle on ButtPdfExport: its visibility is the button's
};
