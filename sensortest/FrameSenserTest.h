// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sensortest/SensProfile.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>

class DeviationChart;
class QKeyEvent;
class QTreeWidgetItem;
class TFormEditor;
class TFReportPrew;
class TTestReport;

namespace Ui {
class TFrameSenserTest;
}

// The sensor-test page: the stored profiles (setpoint lists for a sensor, with the allowed deviation),
// the profile under test with its setpoints and readings, the test run (the operator sets the bench to
// each setpoint in turn and presses SAVE, which takes the instrument's last reading), the deviation
// chart, and the hand-over to the test report. The page keeps nothing of a run on disk.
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
    // The store; null when it cannot be opened (the problem was shown).
    TSensProfile* Store();

    // "Профиль_dd.mm.yy_hh:nn:ss": d, m, y, h, n, s pairs replaced by the moment's two-digit day,
    // month, year, hour, minute and second; other characters kept.
    static QString FormatStamp(const QString& pattern, const QDateTime& moment);

public slots:
    void WMTestPressure(int value);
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillProfileList();
    void SaveProfile(bool askName);
    void SetToleranceAxis();
    void ShowSheet(QWidget* sheet);
    QTreeWidgetItem* AddRow(const QString& setpoint);
    void SetPrompt(int row);
    // A store action; its failure is shown and ends the action.
    bool Guard(const std::function<void(TSensProfile&)>& action);

    std::unique_ptr<Ui::TFrameSenserTest> ui;
    std::unique_ptr<TFormEditor> FEditor;
    std::unique_ptr<TTestReport> FReport;
    std::unique_ptr<TSensProfile> FStore;
};
