// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/CompressionReport.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>

class ProgramSettings;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;
class TFReportPrew;

// What the report shows of one cylinder of the compression test.
struct CylinderResult {
    int maximum = 0;       // the tile's maximum, whether or not it finished
    bool finished = false; // measured to the end
};

// The report page's share of the main window: the compression report built from the test, the
// settings and the page's own inputs (car name, conclusion), its preview, printing and PDF export; the
// list of exported reports; the car-name list; the chart screenshot. It finds its controls in the
// report page by name (a missing one throws); what it needs of the test, the chart and the log history
// the frame gives it as functions.
class ReportsView : public QObject {
    Q_OBJECT
public:
    ReportsView(QWidget& window, ProgramSettings& settings, QObject* parent = nullptr);
    ~ReportsView() override;

    // The six tiles of the compression test.
    std::function<std::array<CylinderResult, 6>()> Cylinders;
    // Where the chart's picture of a cylinder is kept ("pressure_<n>").
    std::function<QString(const QString& name)> ReportPicturePath;
    // The chart drawn at the given size, for the screenshot.
    std::function<QImage(int width, int height)> ChartPicture;
    // The comparison of the test's cylinders, for the report's second page when "Приложить сравнение"
    // is ticked; empty when there is none to give.
    std::function<std::optional<CompressionComparison>()> Comparison;
    // The test shown is in the log history already (opened from it, or kept by an earlier export):
    // an export archives nothing.
    std::function<bool()> FromHistory;
    // Copies the finished cylinders' files into a new folder below files/logs/compres/ and lists it in
    // the compression history under name; returns the folder, or an empty text when nothing was kept.
    std::function<QString(const QString& name)> ArchiveCylinders;
    // The number the next compression history entry takes by default (the counter plus one).
    std::function<int()> NextCompressionNumber;
    // The desktop's viewer for a file, and its print service; tests replace them.
    std::function<bool(const QUrl& url)> OpenUrl;
    std::function<bool(const QString& file)> PrintFile;
    // Yes/No question; tests answer it.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // A short message for the status bar, and a warning with OK.
    std::function<void(const QString& text)> Notice;
    std::function<void(const QString& caption, const QString& text)> Warn;
    // The printer dialog before printing from the page; tests replace it.
    std::function<bool(QPrinter& printer)> ChoosePrinter;

    QString log_compres_patch; // the archive folder of the last export

    CompressionReport& Report() const { return *FReport; }
    // The preview window, made on first use.
    TFReportPrew& Preview() const;
    QAction* PdfAction() const { return FPdfAction; }
    // What the report shows now.
    CompressionReportInput Input() const;
    // Exports a report as every report is exported: a PDF named after the moment into the export folder,
    // listed in the report history under autoName (with the file's name), the list shown again. write
    // writes the PDF whole to the path it is given; listed runs once the list is shown again. False, with
    // a warning shown, when no PDF was written.
    bool ExportReportPdf(const std::function<bool(const QString& path, QString* error)>& write,
                         const QString& autoName, const std::function<void()>& listed = {});
    // The file the last export wrote; empty before.
    QString LastPdf() const { return FLastPdf; }

public slots:
    void page_reportShow();
    void PrewiewClick();
    void sSpeedButton1Click(); // print
    void acPdfExportExecute();
    void btCoomentPredUst();   // the quick conclusion
    void cbCilClick();         // the faulty-cylinder text
    void edAutoNameExit();     // remember the car name
    void pp1ClearClick();      // forget the car names
    void LoadCarNamesAtStart();
    void LoadReportList();
    void ReportListDblClick();
    void ReportListKeyUp(QKeyEvent* event);
    void P1Click();            // print the selected exported report
    void ToolButton6Click();   // chart screenshot
    // A mark of the compression test: cylinder 1..6 faulty or sound.
    void SetFaulty(int cylinder, bool faulty);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<int> SelectedPositions() const;
    void ShowCarNames(const QStringList& names);

    QWidget& FWindow;
    ProgramSettings& FSettings;
    QComboBox* FCarName;
    QPlainTextEdit* FComment;
    QAbstractButton* FResultNormal;
    QAbstractButton* FResultError;
    std::array<QCheckBox*, 6> FCil{};
    QCheckBox* FAttachCompare;
    QTreeWidget* FList;
    QAction* FPdfAction;
    QAction* FScreenshot;
    QPointer<QMenu> FCarNameMenu; // made afresh at each right click
    QMenu* FListMenu;
    std::unique_ptr<CompressionReport> FReport;
    mutable std::unique_ptr<TFReportPrew> FPreview;
    QString FLastPdf;
};
