// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/ReportLayer.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QPrinter;
class TFReportPrew;

struct DeviationChartData {              // what the report copies of the test page's chart
    double leftMin = -5, leftMax = 5;    // left axis range
    double bottomMin = 0, bottomMax = 0; // bottom axis range
    QList<QPair<QString, double>>
        points; // each point's label ("%d(%d)": setpoint(reading)) and y (reading − setpoint), x = its index
    QString title; // "Отклонение" / "Deviation"
};

// One row of the result table: row number from 0, setpoint, reading, reading minus setpoint.
struct TReportData {
    int32_t TestNum = 0, TestSetpoint = 0, TestResult = 0, TestDeltaRes = 0;
};

// The sensor test report: the workshop's header, the client, the sensor number, the deviation chart, one
// table row per test point and the notes, on one A4 page (more when the table runs on). The test page
// fills the fields, then calls ExecutePreview. Values are pulled by name while the page is drawn, the
// captions in the language in use at that moment.
class TTestReport {
    Q_DECLARE_TR_FUNCTIONS(TTestReport)
public:
    TTestReport();
    TTestReport(const TTestReport&) = delete;
    TTestReport& operator=(const TTestReport&) = delete;

    std::optional<DeviationChartData> FCHart; // empty: a report without chart data
    QString SerialNum, ReportNote, ClientInfo;
    QList<TReportData> TestData;
    // The workshop and executor fields come from the compression report's provider.
    std::function<void(const QString& VarName, QVariant& Value)> CompressiaGetValue;

    // "TestData": _TestNum, _TestSetpoint, _TestResult, _TestDeltaRes of the table row being drawn
    // (the first row outside drawing); a row past the end of TestData answers nothing.
    void frxUserDataSet1GetValue(const QString& VarName, QVariant& Value);
    // "UserData": SenserNumber, ReportNote, ClientInfo.
    void UserDataSetReportGetValue(const QString& VarName, QVariant& Value) const;
    // The captions: Executer, Client, NSenser, Deviation_senser, ResTest, NTest, Setpoint, Mesured,
    // Deviation, Note, in the current language.
    void ReportGetValue(const QString& VarName, QVariant& Value) const;

    bool Prepare();                // copies the chart and resets the read positions
    void Print(QPrinter& printer); // the prepared report onto any printer (the preview too)
    bool ExportPdf(const QString& path, QString* error = nullptr); // for tests and print-to-PDF
    // Shows it in the common preview window without the PDF button (the preview unbinds any action).
    void ExecutePreview(TFReportPrew& preview);

private:
    void DrawChart(QPainter& painter, const QRectF& box, double pxPerMm) const;

    ReportPage FPage;
    std::optional<DeviationChartData> FChartCopy; // the chart as it was at the last preparation
    qsizetype FRow = 0;                           // the table row being drawn
    bool FPrepared = false;
};
