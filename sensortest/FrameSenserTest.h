// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sensortest/SensProfile.h"
#include "sensortest/TestVerdict.h"

#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DeviationChart;
class QAction;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;
class TFormEditor;
class TFReportPrew;
class TTestReport;

namespace Ui {
class TFrameSenserTest;
}

// The sensor-test page: the stored profiles (setpoint lists for a sensor, with the allowed deviation),
// the profile under test with its setpoints and readings, the test run (the operator sets the bench to
// each setpoint in turn and presses SAVE, which takes the instrument's current reading), the deviation
// chart, the verdict against the tolerance, and the hand-over to the test report. The page keeps
// nothing of a run on disk.
//
// The run follows its list: the readings it took belong to their rows, and the chart, the marks, the
// verdict and the report are made from the rows. Any change of the list while the run goes on (a setpoint
// added, edited or deleted, another profile opened, a new one started) ends the run. A reading of the
// run is taken again by selecting its row and pressing SAVE, during the run or after it.
class TFrameSenserTest : public QFrame {
    Q_OBJECT
public:
    explicit TFrameSenserTest(QWidget* parent = nullptr);
    ~TFrameSenserTest() override;

    int FCurentIndex = 0;          // the setpoint being measured in the running test
    QList<TPRProfileData> FProf;   // the profile list last read from the store

    // What the page needs of the main window: the sensor selected now, and selecting a sensor by code.
    std::function<uint32_t()> GetCurSense;
    std::function<void(uint32_t code)> SetSenserFromValue;
    // The common preview window, and the workshop and executor values of the compression report.
    std::function<TFReportPrew*()> Preview;
    // Exports the prepared report to PDF as every report is exported, listed under autoName.
    std::function<bool(TTestReport& report, const QString& autoName)> ExportReportPdf;
    std::function<void(const QString& VarName, QVariant& Value)> CompressiaGetValue;
    // Reads the workshop and executor afresh before a report.
    std::function<void()> PrepareHeader;
    // The profile store, opened on first use (tests give their own folder).
    std::function<std::unique_ptr<TSensProfile>()> OpenStore;
    // Yes/No question and a warning with OK; tests answer them.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    std::function<void(const QString& caption, const QString& text)> Warn;
    // The moment a proposed profile name is made of; tests fix it.
    std::function<QDateTime()> Now;

    TFormEditor& Editor() const { return *FEditor; }
    TTestReport& Report() const { return *FReport; }
    DeviationChart& Chart() const;
    // The action of the preview's PDF button while the test report is shown.
    QAction* PdfAction() const { return FPdfAction; }
    // The test's outcome as it stands: the readings of the run against the tolerance.
    TestVerdict Verdict() const;
    // The store; null when it cannot be opened (the problem was shown).
    TSensProfile* Store();

    // "Профиль_dd.mm.yy_hh:nn:ss": d, m, y, h, n, s pairs replaced by the moment's two-digit day,
    // month, year, hour, minute and second; other characters kept.
    static QString FormatStamp(const QString& pattern, const QDateTime& moment);

public slots:
    void WMTestPressure(int value);
    // No current reading: the read failed or the instrument went away.
    void WMTestPressureLost();
    // The user chose a sensor on the main window: a profile saved now takes that one.
    void SensorChosen();
    void tbProfileShow();
    void tbResultShow();
    void sSpinEdit1Change();
    void OpenProfile();
    void profDelClick();
    void sbOpenClick();
    void sbNewClick();
    void sSpeedButton3Click();
    void btSaveAsClick();
    void sSpeedButton2Click();
    void EditPoint();
    void DeletePoints();
    void btTestStartClick();
    void sbSaveDataTestClick();
    void btReportClick();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the instruction line says when SAVE has nothing to take.
    enum class Note { None, NoSetpoints, Stopped };

    void FillProfileList();
    void SaveProfile(bool askName);
    void SetToleranceAxis();
    void ShowSheet(QWidget* sheet);
    QTreeWidgetItem* AddRow(const QString& setpoint);
    bool Running() const;
    // The row SAVE takes the reading for: a selected row whose reading the run took (taken again), else
    // the running test's next setpoint; -1 for none.
    int SaveTarget() const;
    // The list changed: a running test ends, and what is made of the rows is made again.
    void ListChanged();
    void ExportReport();
    // One row's reading, deviation and mark; then the chart, the verdict, the instruction line and SAVE.
    void ShowRow(QTreeWidgetItem* row);
    // fit: the columns fitted to every row's texts.
    void ShowResults(bool fit = true);
    void ShowNote();
    void ShowNoteText();
    void UpdateSave();
    void FitColumns();
    // A store action; its failure is shown and ends the action.
    bool Guard(const std::function<void(TSensProfile&)>& action);

    std::unique_ptr<Ui::TFrameSenserTest> ui;
    std::unique_ptr<TFormEditor> FEditor;
    std::unique_ptr<TTestReport> FReport;
    std::unique_ptr<TSensProfile> FStore;
    QAction* FPdfAction;
    std::optional<int> FReading; // the instrument's current reading; none without one
    uint32_t FProfileSense = 0;  // the sensor of the profile on the page, until the user chooses another
    Note FNote = Note::None;
    bool FShownOnce = false;
    QIcon FWithinIcon, FOutsideIcon;
};
