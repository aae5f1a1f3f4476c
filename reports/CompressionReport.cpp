// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/CompressionReport.h"

#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// These are the names of the three value providers registered in the constructor. Every report
// field refers to one of them through Field.
const QString Data = QStringLiteral("frxUserDataSet1");
const QString Captions = QStringLiteral("frxDsCaptions");
const QString Compare = QStringLiteral("frxCompare");
// These are the colours of the comparison bars' track, of its outline and of the threshold mark.
const QColor TrackColour(0xee, 0xf2, 0xf7);
const QColor TrackBorder(0xcb, 0xd5, 0xe1);
const QColor ThresholdMark(0x33, 0x41, 0x55);

// Builds a field reference. For example, Field(Data, "Auto_Name") gives
// "[frxUserDataSet1.Auto_Name]".
QString Field(const QString& set, const QString& name) {
    return QLatin1Char('[') + set + QLatin1Char('.') + name + QLatin1Char(']');
}

// The cylinder's number in a name "Isp<k><suffix>", k = 0..5; -1 for any other name.
int CylinderOf(const QString& name, QLatin1String suffix) {
    // Requiring the exact length allows exactly one digit. "Isp3_Max" with "_Max" has length 8 = 4
    // + 4 and gives 3. "Isp12_Max" fails on length, and "Isp7_Max" gives 7, which falls outside
    // 0..5 and so returns -1.
    if (name.size() != 4 + suffix.size() || !name.startsWith(QLatin1String("Isp")) || !name.endsWith(suffix))
        return -1;
    // A character that is not a digit also falls outside 0..5; for example, 'a' gives 49.
    const int k = name.at(3).unicode() - '0';
    return k >= 0 && k < 6 ? k : -1;
}

ReportBand TitleBand() {
    ReportBand band;
    band.kind = ReportBand::Title;
    band.height = 36;
    ReportFont company;
    company.families = QStringList{QStringLiteral("Segoe UI Semibold"), QStringLiteral("Segoe UI"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                   QStringLiteral("DejaVu Sans")};
    company.points = 17;
    company.weight = QFont::DemiBold;
    company.color = QColor(0, 64, 128);
    // The title band spans the same width of 190 as the other bands. The logo takes the left 32
    // units, and the company lines start at x = 32.
    band.elements = {
        ReportElement::TextBox({0, 0, 190, 9}, Field(Data, QStringLiteral("Compani_Name")), company,
                               Qt::AlignCenter),
        ReportElement::HorizontalRule(0, 9, 190),
        ReportElement::PictureBox({0, 9, 32, 25}, Field(Data, QStringLiteral("Compani_Logo")),
                                  ReportElement::Natural),
        // The lines beside the logo have the width up to the right edge; the address, often the longest,
        // has room for two lines and sits on the phone's line when it needs one.
        ReportElement::TextBox({32, 9.5, 158, 9.5}, Field(Data, QStringLiteral("Compani_Adres")), {},
                               Qt::AlignLeft | Qt::AlignBottom),
        ReportElement::TextBox({32, 19, 158, 4.75}, Field(Data, QStringLiteral("Compani_Phon"))),
        ReportElement::TextBox({32, 23.75, 158, 4.75}, Field(Data, QStringLiteral("Compani_Mail"))),
        ReportElement::HorizontalRule(32, 29, 190),
        ReportElement::TextBox({32, 30, 158, 5},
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
    band.height = 197;
    band.elements = {
        ReportElement::Frame({0, 0, 190, 197}),
        ReportElement::TextBox({1, 1, 188, 5.5},
                               Field(Captions, QStringLiteral("Automobile")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Auto_Name")),
                               {}, Qt::AlignHCenter | Qt::AlignTop),
        ReportElement::HorizontalRule(8.5, 7, 181.5),
    };
    // Cylinders 1 and 2 fill the first row (left, right), 3 and 4 the second, 5 and 6 the third.
    constexpr double Column[2] = {1, 98};
    // These give the caption, maximum and picture y positions for rows 0, 1 and 2. Each row sits
    // about 62 to 63 below the previous one.
    constexpr double CaptionY[3] = {8, 70, 133};
    constexpr double MaximumY[3] = {12, 75, 138};
    constexpr double PictureY[3] = {18, 81, 144.5};
    const ReportFont plain;
    for (int k = 0; k < 6; ++k) {
        // Even k goes in the left column and odd k in the right. For k = 3, x is 98 and row is 1,
        // so caption 70, maximum 75 and picture 81 belong to cylinder 4.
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
                                                   ReportElement::Fit)
                      << ReportElement::TextBox({x, PictureY[row], 91, 51},
                                                Field(Data, QStringLiteral("Isp%1_Missing").arg(k)), plain,
                                                Qt::AlignCenter);
    }
    return band;
}

// The conclusion grows with its text and goes on over the next page when the first has no room left.
ReportBand ConclusionBand() {
    ReportBand band;
    band.kind = ReportBand::Master;
    band.height = 27;
    band.continues = true;
    ReportElement conclusion =
        ReportElement::TextBox({0, 0, 190, 27},
                               Field(Captions, QStringLiteral("Report")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Comment")),
                               {}, Qt::AlignLeft | Qt::AlignTop, FrameAll);
    conclusion.wordWrap = true;
    conclusion.grows = true;
    band.elements << conclusion;
    return band;
}

ReportBand FooterBand() {
    ReportBand band;
    // "[Date] [Time]" and "[Page]" carry no data-set prefix, and none of the three providers here
    // answers them.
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

// This is a member because its drawing lambdas capture this and read FInput.comparison when the
// page is drawn, so they show what the last Prepare loaded. With rows set to 0 the band stays out
// of the report until Prepare finds a comparison, and startsPage puts it on a page of its own.
ReportBand CompressionReport::MakeComparisonBand() const {
    ReportBand band;
    band.kind = ReportBand::Master;
    band.startsPage = true;
    band.rows = 0; // set at each preparation
    band.height = 222;
    ReportFont title;
    title.points = 15;
    title.weight = QFont::Bold;
    ReportFont small;
    small.points = 9;
    const ReportFont plain;
    ReportElement alignment =
        ReportElement::TextBox({0, 118, 190, 9}, Field(Compare, QStringLiteral("Alignment")), small);
    alignment.wordWrap = true;
    band.elements = {
        ReportElement::TextBox({0, 0, 190, 9}, Field(Compare, QStringLiteral("Title")), title,
                               Qt::AlignCenter),
        ReportElement::TextBox({0, 9, 190, 5},
                               Field(Captions, QStringLiteral("Automobile")) + QStringLiteral(": ") +
                                   Field(Data, QStringLiteral("Auto_Name")),
                               plain, Qt::AlignHCenter | Qt::AlignTop),
        ReportElement::HorizontalRule(0, 15, 190),
        ReportElement::PictureBox({0, 17, 190, 100}, Field(Compare, QStringLiteral("Curves")),
                                  ReportElement::Fit),
        alignment,
        ReportElement::HorizontalRule(0, 128, 190),
        ReportElement::TextBox({0, 130, 190, 6}, Field(Compare, QStringLiteral("Threshold")), plain.Bold()),
    };
    for (int k = 0; k < 6; ++k) {
        // The rows are 14 apart, starting at 138. For k = 5, y is 208 and the bar spans 214 to
        // 219, which still fits inside the band height of 222.
        const double y = 138 + k * 14;
        band.elements << ReportElement::DrawingBox(
            {0, y + 0.8, 3.5, 3.5}, [this, k](QPainter& painter, const QRectF& box, double) {
                // The colour swatch is drawn only for a finished cylinder, and its colour matches
                // that cylinder's curve. Otherwise the box stays blank.
                if (!FInput.comparison || !FInput.comparison->cylinders[std::size_t(k)].finished)
                    return;
                painter.fillRect(box, FInput.comparison->cylinders[std::size_t(k)].colour);
            });
        band.elements << ReportElement::TextBox(
            {5, y, 60, 5}, Field(Compare, QStringLiteral("Cil%1_Name").arg(k + 1)), plain.Bold());
        band.elements << ReportElement::TextBox({65, y, 125, 5},
                                                Field(Compare, QStringLiteral("Cil%1_Value").arg(k + 1)),
                                                plain, Qt::AlignRight | Qt::AlignTop);
        band.elements << ReportElement::DrawingBox(
            {0, y + 6, 190, 5}, [this, k](QPainter& painter, const QRectF& box, double pxPerMm) {
                if (!FInput.comparison)
                    return;
                const CompressionComparison& comparison = *FInput.comparison;
                const ComparisonSlot& slot = comparison.cylinders[std::size_t(k)];
                // Line widths scale with the output's resolution. With pxPerMm = 4, the outline is
                // 1 px and the threshold mark is 2 px.
                const double line = 0.25 * pxPerMm;
                if (!slot.finished) {
                    // An empty slot: its outline only, no bar of zero.
                    painter.setPen(QPen(TrackBorder, line, Qt::DashLine));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    return;
                }
                painter.fillRect(box, TrackColour);
                // An absent share, or one of 0 or less, leaves just the track with no bar.
                if (slot.share && *slot.share > 0) {
                    QRectF bar = box;
                    // The share is capped at 100. A share of 60 fills 60% of the width, and 150
                    // fills all of it. A cylinder marked faulty gets the faulty colour.
                    bar.setWidth(box.width() * std::min(*slot.share, 100) / 100.0);
                    painter.fillRect(bar, slot.faulty ? comparison.faulty : comparison.sound);
                }
                painter.setPen(QPen(TrackBorder, line));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                // The threshold is clamped to 0..100, so a threshold of 75 puts the mark three
                // quarters of the way along. The mark reaches pxPerMm past the bar's top and
                // bottom.
                const double mark =
                    box.left() + box.width() * std::clamp(comparison.threshold, 0, 100) / 100.0;
                painter.setPen(QPen(ThresholdMark, 2 * line));
                painter.drawLine(QPointF(mark, box.top() - pxPerMm), QPointF(mark, box.bottom() + pxPerMm));
            });
    }
    return band;
}

CompressionReport::CompressionReport() {
    FPage.margins = QMarginsF(10, 10, 10, 6);
    FPage.author = QStringLiteral("Вардо VX1");
    // Prepare reaches the comparison band through ComparisonBand, which has to match its place in
    // this list: the fourth.
    FPage.bands = {TitleBand(), MasterBand(), ConclusionBand(), MakeComparisonBand(), FooterBand()};
    // Dates in the language the report is drawn in, not the system's.
    FPage.locale = [] { return QLocale(tr("ru_RU", "the locale of the report's date")); };
    // Each provider forwards to a getter that reads FInput, so values reflect the last Prepare. An
    // unknown name leaves Value untouched.
    FPage.AddProvider(Data,
                      [this](const QString& name, QVariant& value) { frxCompressiaGetValue(name, value); });
    FPage.AddProvider(Captions,
                      [this](const QString& name, QVariant& value) { frxDsCaptionsGetValue(name, value); });
    FPage.AddProvider(Compare,
                      [this](const QString& name, QVariant& value) { frxCompareGetValue(name, value); });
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
        Value = in.finished[k] ? in.pictures[k] : QString();
    else if (const int e = CylinderOf(VarName, QLatin1String("_Missing")); e >= 0)
        Value = in.finished[e] ? QString() : tr("Нет измерения");
    else if (const int m = CylinderOf(VarName, QLatin1String("_Max")); m >= 0)
        Value = in.finished[m] ? tr("Компрессия = %1 бар").arg(in.maxima[m]) : tr("не измерялся");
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

// Without a comparison, every name leaves Value untouched.
void CompressionReport::frxCompareGetValue(const QString& VarName, QVariant& Value) const {
    if (!FInput.comparison)
        return;
    const CompressionComparison& comparison = *FInput.comparison;
    if (VarName == QLatin1String("Title")) {
        Value = tr("Сравнение цилиндров");
    } else if (VarName == QLatin1String("Curves")) {
        Value = comparison.curves;
    } else if (VarName == QLatin1String("Alignment")) {
        Value = tr("Кривые совмещены по первому такту сжатия: t = 0 — первый подъём выше уровня старта %1.")
                    .arg(comparison.startLevel);
    } else if (VarName == QLatin1String("Threshold")) {
        Value = tr("Доля от лучшего цилиндра; порог исправности %1 %").arg(comparison.threshold);
    } else if (VarName.size() >= 9 && VarName.startsWith(QLatin1String("Cil")) &&
               VarName.at(4) == QLatin1Char('_')) {
        // The name must look like "Cil<n>_<field>" with one digit n from 1 to 6. For "Cil4_Value",
        // k = '4' - '1' = 3 and field is "Value". A name such as "Cil0_Name" gives k = -1 and is
        // ignored.
        const int k = VarName.at(3).unicode() - '1';
        if (k < 0 || k >= 6)
            return;
        const ComparisonSlot& slot = comparison.cylinders[std::size_t(k)];
        const QStringView field = QStringView(VarName).mid(5);
        if (field == QLatin1String("Name"))
            Value = tr("Цилиндр %1").arg(k + 1);
        else if (field != QLatin1String("Value"))
            return;
        else if (!slot.finished)
            Value = tr("нет измерения");
        else if (!slot.share)
            Value = tr("%1 бар").arg(slot.maximum);
        else if (slot.faulty)
            Value = tr("%1 бар · %2 % — ниже порога").arg(slot.maximum).arg(*slot.share);
        else
            Value = tr("%1 бар · %2 %").arg(slot.maximum).arg(*slot.share);
    }
}

bool CompressionReport::Prepare() {
    // Everything is reset before Source is checked, so a report without a Source is left with no
    // data from an earlier preparation.
    FPrepared = false;
    FInput = {};
    FPage.bands[ComparisonBand].rows = 0;
    if (!Source)
        return false;
    FInput = Source();
    // Source is called exactly once per preparation. The comparison band prints one row only when
    // that input carries a comparison.
    FPage.bands[ComparisonBand].rows = FInput.comparison ? 1 : 0;
    FPrepared = true;
    return true;
}

void CompressionReport::Print(QPrinter& printer) const {
    // Printing an unprepared report does nothing and reports nothing. ExportPdf instead returns
    // false with a message.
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
