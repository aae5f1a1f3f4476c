// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ProgramSettings.h"
#include "reports/ReportLayer.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

class QPrinter;

// One cylinder slot of the comparison page.
struct ComparisonSlot {
    bool finished = false; // otherwise the slot stays empty
    int maximum = 0;
    std::optional<int> share; // percent of the best cylinder's maximum
    bool faulty = false;      // below the threshold share
    QColor colour;            // the cylinder's curve colour
};

// The comparison of the cylinders, the report's optional second page: the curves aligned to their first
// compression stroke as a picture, and a bar per cylinder of its share of the best one.
struct CompressionComparison {
    QImage curves;
    std::array<ComparisonSlot, 6> cylinders{};
    int threshold = 80; // the share below which a cylinder counts as faulty, percent
    int startLevel = 0; // the level the curves are aligned at
    QColor sound;       // the bars' colours
    QColor faulty;
};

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
    std::optional<CompressionComparison> comparison; // the second page, when attached
};

// The compression report: the workshop and its logo, the executor, the car, each cylinder's maximum and
// chart picture, and the conclusion on one page; the comparison of the cylinders on a second page when it
// is attached. Its values are pulled by name while the page is drawn, captions in the language in use
// at that moment.
class CompressionReport {
    Q_DECLARE_TR_FUNCTIONS(CompressionReport)
public:
    CompressionReport();
    CompressionReport(const CompressionReport&) = delete;
    CompressionReport& operator=(const CompressionReport&) = delete;

    std::function<CompressionReportInput()> Source; // asked at every preparation

    // The report's record "frxCompressia" (called frxUserDataSet1 in the layout): Ispolnitel_Name,
    // Ispolnitel_FirstName, Ispolnitel_Otchestvo, Compani_Name, Compani_Phon, Compani_Adres,
    // Compani_Mail, Compani_Logo, Auto_Name, Comment, Isp0_Picture … Isp5_Picture, Isp0_Max … Isp5_Max,
    // Isp0_Missing … Isp5_Missing (the text in the picture's place of a cylinder not measured).
    // Names are compared exactly; any other leaves Value untouched.
    void frxCompressiaGetValue(const QString& VarName, QVariant& Value) const;
    // The captions "frxDsCaptions": Cilinder, Executor, Report, Automobile.
    void frxDsCaptionsGetValue(const QString& VarName, QVariant& Value) const;
    // The comparison page "frxCompare": Title, Curves (the picture), Alignment, Threshold, and for k = 1..6
    // Cil<k>_Name and Cil<k>_Value. Nothing without a comparison.
    void frxCompareGetValue(const QString& VarName, QVariant& Value) const;

    // Reads Source afresh; false when there is nothing to read.
    bool Prepare();
    // The prepared page onto any printer, the preview's too; nothing before a preparation.
    void Print(QPrinter& printer) const;
    // The prepared page as PDF, written whole, author "Вардо VX1".
    bool ExportPdf(const QString& path, QString* error = nullptr) const;
    // The texts the last drawing could not fit into their boxes.
    QStringList Overflowing() const { return FPage.Overflowing(); }
    // Where the last drawing put each text.
    QList<ReportPage::PlacedText> Placed() const { return FPage.Placed(); }

private:
    static constexpr int ComparisonBand = 3; // the index of the comparison page's band
    ReportBand MakeComparisonBand() const;

    ReportPage FPage;
    CompressionReportInput FInput;
    bool FPrepared = false;
};
