// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/ReportLayer.h"
#include "sensortest/TestVerdict.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QPrinter;
class TFReportPrew;

// One point of the deviation chart.
struct DeviationPoint {
    int x = 0;            // the setpoint's row, from 0
    QString label;        // "%d(%d)": setpoint(reading)
    double y = 0;         // reading − setpoint
    bool outside = false; // beyond the tolerance
    bool operator==(const DeviationPoint&) const = default;
};

struct DeviationChartData {              // what the report copies of the test page's chart
    double leftMin = -5, leftMax = 5;    // left axis range: the tolerance, wider when a point lies beyond it
    double bottomMin = 0, bottomMax = 0; // bottom axis range
    double tolerance = 0;                // the band -tolerance..tolerance; none when 0
    QList<DeviationPoint> points;        // in the order of their rows
    QString title;                       // "Отклонение" / "Deviation"
};

// One row of the result table: row number from 0, setpoint, reading, reading minus setpoint; a setpoint
// whose reading was not taken has no reading and no deviation.
struct TReportData {
    int32_t TestNum = 0, TestSetpoint = 0, TestResult = 0, TestDeltaRes = 0;
    bool Measured = true;
};

// The sensor test report: the workshop's header, the client, the sensor number, the tolerance and the
// test's outcome, the deviation chart, one table row per test point with its mark against the tolerance,
// and the notes, on A4 pages (the table's heading again on each page it runs onto, every page numbered).
// The test page fills the fields, then calls ExecutePreview. Values are pulled by name while the page is
// drawn, the captions and the date in the language in use at that moment.
class TTestReport {
    Q_DECLARE_TR_FUNCTIONS(TTestReport)
public:
    TTestReport();
    TTestReport(const TTestReport&) = delete;
    TTestReport& operator=(const TTestReport&) = delete;

    std::optional<DeviationChartData> FCHart; // empty: a report without chart data
    QString SerialNum, ReportNote, ClientInfo;
    QList<TReportData> TestData;
    // The allowed deviation, bar; without it the report judges no reading and gives no outcome.
    std::optional<int> Tolerance;
    // The workshop and executor fields come from the compression report's provider.
    std::function<void(const QString& VarName, QVariant& Value)> CompressiaGetValue;

    // "TestData": _TestNum, _TestSetpoint, _TestResult, _TestDeltaRes, _TestMark (within or outside the
    // tolerance) of the table row being drawn (the first row outside drawing); a row past the end of
    // TestData answers nothing, a reading not taken an empty cell.
    void frxUserDataSet1GetValue(const QString& VarName, QVariant& Value);
    // "UserData": SenserNumber, ReportNote, ClientInfo, Tolerance ("±20 бар"), Verdict (the outcome).
    void UserDataSetReportGetValue(const QString& VarName, QVariant& Value) const;
    // The captions: Executer, Client, NSenser, Deviation_senser, ResTest, NTest, Setpoint, Mesured,
    // Deviation, Mark, ToleranceCaption, Note, in the current language.
    void ReportGetValue(const QString& VarName, QVariant& Value) const;
    // The outcome of the test as the report gives it.
    TestVerdict Verdict() const;

    bool Prepare();                // copies the chart and resets the read positions
    void Print(QPrinter& printer); // the prepared report onto any printer (the preview too)
    bool ExportPdf(const QString& path, QString* error = nullptr); // the prepared report, written whole
    // Shows it in the common preview window, its PDF button running pdf; without one, no PDF button.
    void ExecutePreview(TFReportPrew& preview, QAction* pdf = nullptr);

private:
    void DrawChart(QPainter& painter, const QRectF& box, double pxPerMm) const;
    // The texts the page itself holds (the page numbers, the date), in the current language.
    void ApplyLanguage();

    ReportPage FPage;
    std::optional<DeviationChartData> FChartCopy; // the chart as it was at the last preparation
    qsizetype FRow = 0;                           // the table row being drawn
    bool FPrepared = false;
};
