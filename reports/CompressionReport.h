// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramSettings.h"
#include "reports/ReportLayer.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class QPrinter;

// What the compression report shows: taken from the frame at every preparation.
struct CompressionReportInput {
    WorkshopDetails workshop;
    ExecutorDetails executor;
    QString logoPath; // may be empty: an empty logo box
    QString autoName;
    QString comment;
    std::array<int, 6> maxima{};     // each tile's PressureMAX
    std::array<bool, 6> finished{};  // each tile's Finish
    std::array<QString, 6> pictures; // each cylinder's report picture
    QString placeholderPath;         // shown for a cylinder not measured
};

// The one-page compression report: the workshop and its logo, the executor, the car, each cylinder's
// maximum and chart picture, and the conclusion. Its values are pulled by name while the page is drawn,
// captions in the language in use at that moment.
class CompressionReport {
    Q_DECLARE_TR_FUNCTIONS(CompressionReport)
public:
    CompressionReport();
    CompressionReport(const CompressionReport&) = delete;
    CompressionReport& operator=(const CompressionReport&) = delete;

    std::function<CompressionReportInput()> Source; // asked at every preparation

    // The report's record "frxCompressia" (called frxUserDataSet1 in the layout): Ispolnitel_Name,
    // Ispolnitel_FirstName, Ispolnitel_Otchestvo, Compani_Name, Compani_Phon, Compani_Adres,
    // Compani_Mail, Compani_Logo, Auto_Name, Comment, Isp0_Picture … Isp5_Picture, Isp0_Max … Isp5_Max.
    // Names are compared exactly; any other leaves Value untouched.
    void frxCompressiaGetValue(const QString& VarName, QVariant& Value) const;
    // The captions "frxDsCaptions": Cilinder, Executor, Report, Automobile.
    void frxDsCaptionsGetValue(const QString& VarName, QVariant& Value) const;

    // Reads Source afresh; false when there is nothing to read.
    bool Prepare();
    // The prepared page onto any printer, the preview's too; nothing before a preparation.
    void Print(QPrinter& printer) const;
    // The prepared page as PDF, written whole, author "Вардо VX1".
    bool ExportPdf(const QString& path, QString* error = nullptr) const;

private:
    ReportPage FPage;
    CompressionReportInput FInput;
    bool FPrepared = false;
};
