// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/CompressionReport.h"

#include <QPrinter>

namespace {

const QString Data = QStringLiteral("frxUserDataSet1");
const QString Captions = QStringLiteral("frxDsCaptions");

QString Field(const QString& set, const QString& name) {
    return QLatin1Char('[') + set + QLatin1Char('.') + name + QLatin1Char(']');
}

// The cylinder's number in a name "Isp<k><suffix>", k = 0..5; -1 for any other name.
int CylinderOf(const QString& name, QLatin1String suffix) {
    if (name.size() != 4 + suffix.size() || !name.startsWith(QLatin1String("Isp")) || !name.endsWith(suffix))
        return -1;
    const int k = name.at(3).unicode() - '0';
    return k >= 0 && k < 6 ? k : -1;
}

ReportBand TitleBand() {
    ReportBand band;
    band.kind = ReportBand::Title;
    band.height = 34;
    ReportFont company;
    company.families = QStringList{QStringLiteral("Segoe UI Semibold"), QStringLiteral("Segoe UI"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                   QStringLiteral("DejaVu Sans")};
    company.points = 17;
    company.weight = QFont::DemiBold;
    company.color = QColor(0, 64, 128);
    band.elements = {
        ReportElement::TextBox({0, 0, 190, 9}, Field(Data, QStringLiteral("Compani_Name")), company,
                               Qt::AlignCenter),
        ReportElement::HorizontalRule(0, 9, 190),
        ReportElement::PictureBox({0, 9, 32, 25}, Field(Data, QStringLiteral("Compani_Logo")),
                                  ReportElement::Natural),
        ReportElement::TextBox({32, 12, 57, 5}, Field(Data, QStringLiteral("Compani_Adres"))),
        ReportElement::TextBox({32, 17, 57, 5}, Field(Data, QStringLiteral("Compani_Phon"))),
        ReportElement::TextBox({32, 22, 57, 5}, Field(Data, QStringLiteral("Compani_Mail"))),
        ReportElement::HorizontalRule(32, 28, 190),
        ReportElement::TextBox({32, 29, 158, 5},
                               Field(Captions, QStringLiteral("Executor")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Ispolnitel_FirstName")) + QLatin1Char(' ') +
                                   Field(Data, QStringLiteral("Ispolnitel_Name")) + QLatin1Char(' ') +
                                   Field(Data, QStringLiteral("Ispolnitel_Otchestvo"))),
    };
    return band;
}

ReportBand MasterBand() {
    ReportBand band;
    band.kind = ReportBand::Master;
    band.height = 224;
    band.elements = {
        ReportElement::Frame({0, 0, 190, 224}),
        ReportElement::TextBox({9, 1, 172, 5},
                               Field(Captions, QStringLiteral("Automobile")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Auto_Name")),
                               {}, Qt::AlignHCenter | Qt::AlignTop),
        ReportElement::HorizontalRule(8.5, 7, 181.5),
    };
    // Cylinders 1 and 2 fill the first row (left, right), 3 and 4 the second, 5 and 6 the third.
    constexpr double Column[2] = {1, 98};
    constexpr double CaptionY[3] = {8, 70, 133};
    constexpr double MaximumY[3] = {12, 75, 138};
    constexpr double PictureY[3] = {18, 81, 144.5};
    const ReportFont plain;
    for (int k = 0; k < 6; ++k) {
        const double x = Column[k % 2];
        const int row = k / 2;
        band.elements << ReportElement::TextBox({x, CaptionY[row], 20, 5},
                                                Field(Captions, QStringLiteral("Cilinder")) +
                                                    QLatin1Char(' ') + QString::number(k + 1),
                                                plain.Bold())
                      << ReportElement::TextBox({x, MaximumY[row], 69, 5},
                                                Field(Data, QStringLiteral("Isp%1_Max").arg(k)), plain)
                      << ReportElement::PictureBox({x, PictureY[row], 91, 51},
                                                   Field(Data, QStringLiteral("Isp%1_Picture").arg(k)),
                                                   ReportElement::Fit);
    }
    ReportElement conclusion =
        ReportElement::TextBox({0, 197, 190, 27},
                               Field(Captions, QStringLiteral("Report")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Comment")),
                               plain, Qt::AlignLeft | Qt::AlignTop, FrameAll);
    conclusion.wordWrap = true;
    band.elements << conclusion;
    return band;
}

ReportBand FooterBand() {
    ReportBand band;
    band.kind = ReportBand::PageFooter;
    band.height = 7;
    const ReportFont bold = ReportFont().Bold();
    band.elements = {
        ReportElement::HorizontalRule(0, 1, 190),
        ReportElement::TextBox({0, 1.5, 36, 5}, QStringLiteral("[Date] [Time]"), bold,
                               Qt::AlignRight | Qt::AlignTop),
        ReportElement::TextBox({170, 1.5, 20, 5}, QStringLiteral("[Page]"), bold,
                               Qt::AlignRight | Qt::AlignTop),
    };
    return band;
}

} // namespace

CompressionReport::CompressionReport() {
    FPage.margins = QMarginsF(10, 10, 10, 6);
    FPage.author = QStringLiteral("Вардо VX1");
    FPage.bands = {TitleBand(), MasterBand(), FooterBand()};
    FPage.AddProvider(Data,
                      [this](const QString& name, QVariant& value) { frxCompressiaGetValue(name, value); });
    FPage.AddProvider(Captions,
                      [this](const QString& name, QVariant& value) { frxDsCaptionsGetValue(name, value); });
}

void CompressionReport::frxCompressiaGetValue(const QString& VarName, QVariant& Value) const {
    const CompressionReportInput& in = FInput;
    if (VarName == QLatin1String("Ispolnitel_Name"))
        Value = in.executor.Name;
    else if (VarName == QLatin1String("Ispolnitel_FirstName"))
        Value = in.executor.FirstName;
    else if (VarName == QLatin1String("Ispolnitel_Otchestvo"))
        Value = in.executor.Patronymic;
    else if (VarName == QLatin1String("Compani_Name"))
        Value = in.workshop.Name;
    else if (VarName == QLatin1String("Compani_Phon"))
        Value = in.workshop.Phone;
    else if (VarName == QLatin1String("Compani_Adres"))
        Value = in.workshop.Address;
    else if (VarName == QLatin1String("Compani_Mail"))
        Value = in.workshop.Email;
    else if (VarName == QLatin1String("Compani_Logo"))
        Value = in.logoPath;
    else if (VarName == QLatin1String("Auto_Name"))
        Value = in.autoName;
    else if (VarName == QLatin1String("Comment"))
        Value = in.comment;
    else if (const int k = CylinderOf(VarName, QLatin1String("_Picture")); k >= 0)
        Value = in.finished[k] ? in.pictures[k] : in.placeholderPath;
    else if (const int m = CylinderOf(VarName, QLatin1String("_Max")); m >= 0)
        Value = tr("Компрессия = ") + QString::number(in.maxima[m]) + tr(" бар");
}

void CompressionReport::frxDsCaptionsGetValue(const QString& VarName, QVariant& Value) const {
    if (VarName == QLatin1String("Cilinder"))
        Value = tr("Цилиндр");
    else if (VarName == QLatin1String("Executor"))
        Value = tr("Исполнитель");
    else if (VarName == QLatin1String("Report"))
        Value = tr("Заключение");
    else if (VarName == QLatin1String("Automobile"))
        Value = tr("Автомобиль");
}

bool CompressionReport::Prepare() {
    FPrepared = false;
    FInput = {};
    if (!Source)
        return false;
    FInput = Source();
    FPrepared = true;
    return true;
}

void CompressionReport::Print(QPrinter& printer) const {
    if (FPrepared)
        FPage.Print(printer);
}

bool CompressionReport::ExportPdf(const QString& path, QString* error) const {
    if (!FPrepared) {
        if (error)
            *error = tr("Отчет не подготовлен");
        return false;
    }
    return FPage.ExportPdf(path, error);
}
