// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/TestReport.h"

#include "core/LanguageDispatcher.h"
#include "reports/ReportPrewiew.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// The set names that "[Set.Name]" references use. The constructor registers a provider under each
// of them.
const QString Company = QStringLiteral("frxUserDataSet1"); // the compression report's record
const QString Rows = QStringLiteral("TestData");
const QString User = QStringLiteral("UserData");
const QString Captions = QStringLiteral("Captions");

// All sizes are millimetres. The five cell widths add up to 188, so the table spans from 1 to 189,
// one millimetre inside Width on each side.
constexpr double Width = 190;      // between the side margins, millimetres
constexpr double PageHeight = 297; // A4
constexpr double Margin = 10;
constexpr double RowHeight = 7;
constexpr double ChartHeight = 83;
// The result table's columns: number, setpoint, reading, deviation, the mark against the tolerance.
constexpr double CellWidths[5] = {24, 36, 46, 36, 46};
// These indexes must match the order of FPage.bands in the constructor and the order of the
// elements in SensorBand and FooterBand. Reordering either one retargets Prepare and
// ApplyLanguage.
constexpr int SensorBandIndex = 2;  // the sensor band, with the outcome, in the page's list
constexpr int MasterDataResult = 6; // the result table's band
constexpr int FooterIndex = 8;      // the page footer
constexpr int VerdictElement = 3;   // the outcome in the sensor band
constexpr int PagesElement = 3;     // the page numbers in the footer
const QColor PassedColour(0x15, 0x80, 0x3d);
const QColor FailedColour(0xb9, 0x1c, 0x1c);
// The grid keeps its increment of 1 until lines would come closer than this many to the axis.
constexpr int MostGridLines = 12;

// Field(User, "Tolerance") gives "[UserData.Tolerance]".
QString Field(const QString& set, const QString& name) {
    return QLatin1Char('[') + set + QLatin1Char('.') + name + QLatin1Char(']');
}

// The other ReportFont fields keep their defaults.
ReportFont Sized(double points, QFont::Weight weight = QFont::Normal) {
    ReportFont font;
    font.points = points;
    font.weight = weight;
    return font;
}

// Long text wraps and the box grows downward instead of being cut off.
ReportElement Growing(const QRectF& rect, const QString& content) {
    ReportElement e = ReportElement::TextBox(rect, content);
    e.wordWrap = true;
    e.grows = true;
    return e;
}

ReportBand Band(ReportBand::Kind kind, double height, QList<ReportElement> elements) {
    ReportBand band;
    band.kind = kind;
    band.height = height;
    band.elements = std::move(elements);
    return band;
}

ReportBand HeaderBand() {
    ReportFont company = Sized(17, QFont::DemiBold);
    company.color = QColor(0, 64, 128);
    return Band(
        ReportBand::Title, 35,
        {
            ReportElement::TextBox({1, 0, Width - 2, 9}, Field(Company, QStringLiteral("Compani_Name")),
                                   company, Qt::AlignCenter),
            ReportElement::HorizontalRule(0, 9, Width),
            ReportElement::PictureBox({1, 10, 32, 17}, Field(Company, QStringLiteral("Compani_Logo")),
                                      ReportElement::Natural),
            ReportElement::TextBox({35, 11, Width - 36, 5}, Field(Company, QStringLiteral("Compani_Adres"))),
            ReportElement::TextBox({35, 16, Width - 36, 5}, Field(Company, QStringLiteral("Compani_Phon"))),
            ReportElement::TextBox({35, 21, Width - 36, 5}, Field(Company, QStringLiteral("Compani_Mail"))),
            ReportElement::HorizontalRule(0, 27.5, Width),
            ReportElement::TextBox({1, 28.5, Width - 2, 5},
                                   Field(Captions, QStringLiteral("Executer")) + QStringLiteral(": ") +
                                       Field(Company, QStringLiteral("Ispolnitel_FirstName")) +
                                       QLatin1Char(' ') + Field(Company, QStringLiteral("Ispolnitel_Name")) +
                                       QLatin1Char(' ') +
                                       Field(Company, QStringLiteral("Ispolnitel_Otchestvo"))),
            ReportElement::HorizontalRule(0, 34.5, Width),
        });
}

// A caption with its colon, and the text after it growing downward; a rule under both.
ReportBand CaptionedTextBand(const QString& caption, const QString& text, bool ruleAbove) {
    // With a rule above, that rule sits at 0.5 and the text at 1.5, giving a band 7.5 high.
    // Without one, the text sits at 1, the rule at 6.5, and the band is 7 high.
    const double top = ruleAbove ? 1.5 : 1;
    QList<ReportElement> elements{
        ReportElement::TextBox({1, top, 30, 5}, Field(Captions, caption) + QLatin1Char(':'),
                               ReportFont().Bold()),
        Growing({31, top, Width - 32, 5}, Field(User, text)),
    };
    if (ruleAbove)
        elements.prepend(ReportElement::HorizontalRule(0, 0.5, Width));
    else
        elements.append(ReportElement::HorizontalRule(0, top + 5.5, Width));
    return Band(ReportBand::Master, top + 6, elements);
}

ReportBand SensorBand() {
    return Band(
        ReportBand::Master, 21,
        {
            ReportElement::TextBox({1, 1, Width - 2, 5}, Field(Captions, QStringLiteral("NSenser")) +
                                                             QStringLiteral(": ") +
                                                             Field(User, QStringLiteral("SenserNumber"))),
            ReportElement::TextBox({1, 7, 70, 5}, Field(Captions, QStringLiteral("ToleranceCaption")) +
                                                      QStringLiteral(": ") +
                                                      Field(User, QStringLiteral("Tolerance"))),
            ReportElement::HorizontalRule(0, 13, Width),
            // VerdictElement: its colour follows the outcome.
            ReportElement::TextBox({72, 7, Width - 73, 5}, Field(User, QStringLiteral("Verdict")),
                                   ReportFont().Bold(), Qt::AlignRight | Qt::AlignTop),
            ReportElement::TextBox({1, 14, Width - 2, 6}, Field(Captions, QStringLiteral("Deviation_senser")),
                                   Sized(12, QFont::Bold), Qt::AlignCenter),
        });
}

ReportBand TableTitleBand() {
    return Band(ReportBand::Master, 9,
                {ReportElement::TextBox({1, 1, Width - 2, 6}, Field(Captions, QStringLiteral("ResTest")),
                                        Sized(12, QFont::Bold), Qt::AlignCenter)});
}

// The heading cells, again at the top of each page the rows run onto.
ReportBand TableHeadingBand() {
    ReportBand band = Band(ReportBand::Master, RowHeight, {});
    band.heading = true;
    const QString names[5] = {QStringLiteral("NTest"), QStringLiteral("Setpoint"), QStringLiteral("Mesured"),
                              QStringLiteral("Deviation"), QStringLiteral("Mark")};
    // Each cell starts where the one before it ended, at 1, 25, 61, 107 and 143.
    double left = 1;
    for (int i = 0; i < 5; ++i) {
        band.elements << ReportElement::TextBox({left, 0, CellWidths[i], RowHeight},
                                                Field(Captions, names[i]), ReportFont().Bold(),
                                                Qt::AlignCenter, FrameAll);
        left += CellWidths[i];
    }
    return band;
}

// The cells use the same offsets as the heading, so the columns line up. The font is left at its
// default.
ReportBand TableRowBand() {
    ReportBand band = Band(ReportBand::Master, RowHeight, {});
    const QString names[5] = {QStringLiteral("_TestNum"), QStringLiteral("_TestSetpoint"),
                              QStringLiteral("_TestResult"), QStringLiteral("_TestDeltaRes"),
                              QStringLiteral("_TestMark")};
    double left = 1;
    for (int i = 0; i < 5; ++i) {
        band.elements << ReportElement::TextBox({left, 0, CellWidths[i], RowHeight}, Field(Rows, names[i]),
                                                {}, Qt::AlignCenter, FrameAll);
        left += CellWidths[i];
    }
    return band;
}

ReportBand FooterBand() {
    constexpr double Height = 7;
    // The frame around the page rides on the footer, the one band every page has.
    const double pageTop = Margin - (PageHeight - Margin - Height);
    return Band(
        ReportBand::PageFooter, Height,
        {
            ReportElement::Frame({0, pageTop, Width, PageHeight - 2 * Margin}),
            ReportElement::HorizontalRule(0, 0.5, Width),
            ReportElement::TextBox({1, 1, 90, 5}, QStringLiteral("[Date] [Time]"), ReportFont().Bold()),
            // PagesElement: its text in the language of the moment (ApplyLanguage).
            ReportElement::TextBox({Width - 61, 1, 60, 5}, QString(), ReportFont().Bold(),
                                   Qt::AlignRight | Qt::AlignTop),
        });
}

// The language the program shows now.
QLocale ShownLocale() {
    // Only English gets the English locale; any other language falls back to Russian.
    return LanguageDispatcher::instance().ActiveLanguage() == LanguageDispatcher::English
               ? QLocale(QLocale::English, QLocale::UnitedKingdom)
               : QLocale(QLocale::Russian, QLocale::Russia);
}

// Grid increment: 1, or the next of 2, 5, 10, 20, 50 … that keeps the lines countable.
double GridStep(double range) {
    // The factors run 2, 2.5, 2, 2, 2.5 …, giving 1, 2, 5, 10, 20, 50, 100. For a range of 30:
    // 30/1 and 30/2 are both over 12, but 30/5 = 6 is not, so the step is 5. A range of 0 keeps 1.
    double step = 1;
    for (int k = 0; range / step > MostGridLines; ++k)
        step *= k % 3 == 1 ? 2.5 : 2;
    return step;
}

// A range that can be drawn: ordered and not empty.
std::pair<double, double> Drawable(double min, double max) {
    // An empty range such as (3, 3) becomes (2.5, 3.5), so px and py in DrawChart never divide by
    // zero.
    if (min > max)
        std::swap(min, max);
    if (max - min < 1e-9) {
        min -= 0.5;
        max += 0.5;
    }
    return {min, max};
}

QList<double> Ticks(double min, double max) {
    const double step = GridStep(max - min);
    QList<double> ticks;
    // The tolerance lets an end that lies on a multiple within rounding error still get its tick.
    // For −7..7 the step is 2, the first tick is ceil(−3.5)·2 = −6, and the ticks run −6, −4, … 6.
    for (double v = std::ceil(min / step - 1e-9) * step; v <= max + 1e-9; v += step)
        ticks << v;
    return ticks;
}

} // namespace

TTestReport::TTestReport() {
    // An A4 width of 210 mm minus two 10 mm margins leaves the 190 mm of Width.
    FPage.margins = QMarginsF(Margin, Margin, Margin, Margin);
    FPage.author = QStringLiteral("Вардо VX1");
    ReportBand chart =
        Band(ReportBand::Master, ChartHeight + 2,
             {ReportElement::DrawingBox(
                 {1, 1, Width - 2, ChartHeight},
                 [this](QPainter& p, const QRectF& box, double pxPerMm) { DrawChart(p, box, pxPerMm); })});
    ReportBand rows = TableRowBand();
    // The table has no rows until Prepare sets the count to the size of TestData.
    rows.rows = 0;
    // MasterDataResult: each row serves its own entry of TestData, however often a cell asks.
    rows.onRow = [this](int row) { FRow = row; };
    FPage.bands = {HeaderBand(),
                   CaptionedTextBand(QStringLiteral("Client"), QStringLiteral("ClientInfo"), false),
                   SensorBand(),
                   chart,
                   TableTitleBand(),
                   TableHeadingBand(),
                   rows,
                   CaptionedTextBand(QStringLiteral("Note"), QStringLiteral("ReportNote"), true),
                   FooterBand()};
    // This check only runs in debug builds. It catches band indexes that no longer match the list.
    Q_ASSERT(FPage.bands[MasterDataResult].onRow && FPage.bands[FooterIndex].kind == ReportBand::PageFooter);
    FPage.AddProvider(Company, [this](const QString& name, QVariant& value) {
        // Without CompressiaGetValue the header's workshop and executor fields get no value.
        if (CompressiaGetValue)
            CompressiaGetValue(name, value);
    });
    FPage.AddProvider(Rows,
                      [this](const QString& name, QVariant& value) { frxUserDataSet1GetValue(name, value); });
    FPage.AddProvider(
        User, [this](const QString& name, QVariant& value) { UserDataSetReportGetValue(name, value); });
    FPage.AddProvider(Captions,
                      [this](const QString& name, QVariant& value) { ReportGetValue(name, value); });
}

void TTestReport::frxUserDataSet1GetValue(const QString& VarName, QVariant& Value) {
    if (FRow < 0 || FRow >= TestData.size())
        return; // past the end: an empty cell rather than another row's value
    const TReportData& row = TestData.at(FRow);
    if (VarName == QLatin1String("_TestNum"))
        Value = row.TestNum;
    else if (VarName == QLatin1String("_TestSetpoint"))
        Value = row.TestSetpoint;
    else if (VarName == QLatin1String("_TestResult"))
        Value = row.TestResult;
    else if (VarName == QLatin1String("_TestDeltaRes"))
        Value = row.TestDeltaRes;
    else if (VarName == QLatin1String("_TestMark") && Tolerance)
        Value = TestVerdict::Within(row.TestSetpoint, row.TestResult, *Tolerance) ? tr("в допуске")
                                                                                  : tr("вне допуска");
    // A reading not taken is no value: its cells stay empty.
    if (!row.Measured && (VarName == QLatin1String("_TestResult") ||
                          VarName == QLatin1String("_TestDeltaRes") || VarName == QLatin1String("_TestMark")))
        Value = QString();
}

void TTestReport::UserDataSetReportGetValue(const QString& VarName, QVariant& Value) const {
    if (VarName == QLatin1String("SenserNumber"))
        Value = SerialNum;
    else if (VarName == QLatin1String("ReportNote"))
        Value = ReportNote;
    else if (VarName == QLatin1String("ClientInfo"))
        Value = ClientInfo;
    else if (VarName == QLatin1String("Tolerance"))
        Value = Tolerance ? QStringLiteral("±%1 ").arg(*Tolerance) + tr("бар") : QString();
    else if (VarName == QLatin1String("Verdict"))
        Value = Verdict().Text();
}

TestVerdict TTestReport::Verdict() const {
    TestVerdict verdict;
    // Without a Tolerance the verdict stays default-constructed, with none of the counts below
    // filled in.
    if (!Tolerance)
        return verdict;
    // points counts every row, taken counts only the measured ones, and outside counts measured
    // readings beyond the tolerance.
    verdict.points = int(TestData.size());
    for (const TReportData& row : TestData) {
        if (!row.Measured)
            continue;
        ++verdict.taken;
        if (!TestVerdict::Within(row.TestSetpoint, row.TestResult, *Tolerance))
            ++verdict.outside;
    }
    return verdict;
}

void TTestReport::ReportGetValue(const QString& VarName, QVariant& Value) const {
    if (VarName == QLatin1String("Executer"))
        Value = tr("Исполнитель");
    else if (VarName == QLatin1String("Client"))
        Value = tr("Клиент");
    else if (VarName == QLatin1String("NSenser"))
        Value = tr("Номер датчика");
    else if (VarName == QLatin1String("Deviation_senser"))
        Value = tr("Отклонения показаний датчика");
    else if (VarName == QLatin1String("ResTest"))
        Value = tr("Результаты тестирования");
    else if (VarName == QLatin1String("NTest"))
        Value = tr("Номер теста");
    else if (VarName == QLatin1String("Setpoint"))
        Value = tr("Заданное");
    else if (VarName == QLatin1String("Mesured"))
        Value = tr("Фактическое значение");
    else if (VarName == QLatin1String("Deviation"))
        Value = tr("Отклонение");
    else if (VarName == QLatin1String("Mark"))
        Value = tr("Оценка");
    else if (VarName == QLatin1String("ToleranceCaption"))
        Value = tr("Допуск отклонения");
    else if (VarName == QLatin1String("Note"))
        Value = tr("Примечание");
}

bool TTestReport::Prepare() {
    // The chart is frozen here: later changes to FCHart do not reach the drawn chart until the
    // next Prepare.
    FChartCopy = FCHart;
    FPage.bands[MasterDataResult].rows = int(TestData.size());
    const TestVerdict::Outcome outcome = Verdict().outcome();
    // The verdict text is green when passed, red when failed, and black for any other outcome.
    FPage.bands[SensorBandIndex].elements[VerdictElement].font.color =
        outcome == TestVerdict::Passed   ? PassedColour
        : outcome == TestVerdict::Failed ? FailedColour
                                         : Qt::black;
    FRow = 0;
    FPrepared = true;
    // Always returns true.
    return true;
}

void TTestReport::ApplyLanguage() {
    // The field names stay in the text as they are: the page puts the numbers in.
    FPage.bands[FooterIndex].elements[PagesElement].content = tr("Страница [Page] из [Pages]");
    FPage.dateText = [](const QDate& date) {
        // The month is written out in full in the ShownLocale language.
        return ShownLocale().toString(date, QStringLiteral("d MMMM yyyy"));
    };
}

void TTestReport::Print(QPrinter& printer) {
    // The language is applied just before drawing, so the texts match the one in use at print
    // time.
    ApplyLanguage();
    // An unprepared report prints nothing, but FRow is still reset.
    if (FPrepared)
        FPage.Print(printer);
    // Resets FRow so lookups outside drawing read the first row again.
    FRow = 0;
}

bool TTestReport::ExportPdf(const QString& path, QString* error) {
    if (!FPrepared) {
        if (error)
            *error = tr("Отчет не подготовлен");
        return false;
    }
    ApplyLanguage();
    const bool written = FPage.ExportPdf(path, error);
    FRow = 0;
    return written;
}

void TTestReport::ExecutePreview(TFReportPrew& preview, QAction* pdf) {
    if (!Prepare())
        return;
    // Render captures this, so it is cleared once the window closes, and the preview keeps no
    // pointer to the report.
    preview.Render = [this](QPrinter& printer) { Print(printer); };
    preview.BindPdfAction(pdf);
    preview.FOnPrint = nullptr;
    preview.exec();
    // Unbinds the PDF action so it no longer runs this report's export after the preview closes.
    preview.BindPdfAction(nullptr);
    preview.Render = nullptr;
}

void TTestReport::DrawChart(QPainter& p, const QRectF& box, double pxPerMm) const {
    const auto mm = [pxPerMm](double v) { return v * pxPerMm; };
    // The outer frame is drawn even when no chart data was copied.
    p.setClipRect(box);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, mm(0.3)));
    p.drawRect(box);
    if (!FChartCopy)
        return;
    const DeviationChartData& chart = *FChartCopy;
    // Both axes pass through Drawable, so they are ordered and never of zero width.
    const auto [xMin, xMax] = Drawable(chart.bottomMin, chart.bottomMax);
    const auto [yMin, yMax] = Drawable(chart.leftMin, chart.leftMax);
    const QList<double> xTicks = Ticks(xMin, xMax);
    const QList<double> yTicks = Ticks(yMin, yMax);
    // The tick numbers use the default QLocale, not the ShownLocale used for the date.
    const QLocale locale;
    // A bottom tick at a point's row carries the point's label, any other its number.
    const auto bottomLabel = [&](double x) {
        // Only a whole-number tick that matches a point's x shows that point's label. A tick of
        // 2.5, or a row with no point, shows the number itself.
        const double index = std::round(x);
        if (std::abs(x - index) < 1e-9)
            for (const DeviationPoint& point : chart.points)
                if (point.x == int(index))
                    return point.label;
        return locale.toString(x);
    };

    const QFont labels = Sized(7).Resolve();
    // The metrics are taken for the painter's device, so the widths are in the same pixels as
    // pxPerMm.
    const QFontMetricsF metrics(labels, p.device());
    double leftRoom = 0;
    for (double y : yTicks)
        leftRoom = std::max(leftRoom, metrics.horizontalAdvance(locale.toString(y)));
    double bottomRoom = 0;
    for (double x : xTicks)
        bottomRoom = std::max(bottomRoom, metrics.horizontalAdvance(bottomLabel(x)));
    // The bottom labels are turned upright, so their width becomes the height they need. It is
    // kept between 5 mm and 40% of the box.
    bottomRoom = std::clamp(bottomRoom + mm(2), mm(5), box.height() * 0.4);
    const double titleRoom = chart.title.isEmpty() ? mm(3) : mm(7);
    // The plot leaves the widest left label plus 3 mm on the left and 4 mm on the right.
    const QRectF plot(box.left() + leftRoom + mm(3), box.top() + titleRoom,
                      box.width() - leftRoom - mm(3) - mm(4), box.height() - titleRoom - bottomRoom);
    // A box too small for the labels keeps only its frame.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // px maps xMin to the plot's left edge. py is inverted, so yMin lands on the bottom edge.
    const auto px = [&](double x) { return plot.left() + (x - xMin) / (xMax - xMin) * plot.width(); };
    const auto py = [&](double y) { return plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height(); };

    if (!chart.title.isEmpty()) {
        p.setFont(Sized(9, QFont::Bold).Resolve());
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left(), box.top(), box.width(), titleRoom), Qt::AlignCenter, chart.title);
    }

    // The tolerance band under the grid.
    if (chart.tolerance > 0) {
        // The band is clamped to the axis range. If it lies wholly outside that range, bottom is
        // not greater than top and nothing is drawn: for a tolerance of 20 and an axis of 25..30,
        // top = py(20) and bottom = py(25) lies above it.
        const double top = py(std::min(chart.tolerance, yMax)), bottom = py(std::max(-chart.tolerance, yMin));
        if (bottom > top) {
            const QRectF band(plot.left(), top, plot.width(), bottom - top);
            // The alpha of 40 lets the grid and series that are drawn after it show through.
            p.fillRect(band, QColor(0x16, 0xa3, 0x4a, 40));
            p.setPen(QPen(QColor(0x16, 0xa3, 0x4a), mm(0.2), Qt::DashLine));
            p.drawLine(band.topLeft(), band.topRight());
            p.drawLine(band.bottomLeft(), band.bottomRight());
        }
    }

    QPen grid(QColor(150, 150, 150), mm(0.15), Qt::DashDotLine);
    p.setPen(grid);
    for (double x : xTicks)
        p.drawLine(QPointF(px(x), plot.top()), QPointF(px(x), plot.bottom()));
    for (double y : yTicks)
        p.drawLine(QPointF(plot.left(), py(y)), QPointF(plot.right(), py(y)));
    p.setPen(QPen(Qt::black, mm(0.2)));
    p.drawRect(plot);

    p.setFont(labels);
    const double lineHeight = metrics.height();
    // Each number is right-aligned in the left margin and centred on its tick.
    for (double y : yTicks)
        p.drawText(QRectF(box.left(), py(y) - lineHeight / 2, leftRoom + mm(2), lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, locale.toString(y));
    // Bottom labels turned by 90 degrees, reading upward and ending just under the axis.
    for (double x : xTicks) {
        p.save();
        // After the −90° turn, positive x points upward, so a rectangle from −bottomRoom to 0
        // right-aligns the label's end against the axis.
        p.translate(px(x), plot.bottom() + mm(1));
        p.rotate(-90);
        p.drawText(QRectF(-bottomRoom, -lineHeight / 2, bottomRoom, lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, bottomLabel(x));
        p.restore();
    }

    // The series, each point marked within the band (a ring) or outside it (a larger disc).
    if (chart.points.isEmpty())
        return;
    // The clip is widened by 1.5 mm, more than the 1.1 mm radius of the largest marker, so markers
    // on the edge stay whole while the line is cut at the plot.
    p.setClipRect(plot.adjusted(-mm(1.5), -mm(1.5), mm(1.5), mm(1.5)));
    QPainterPath line;
    // The line joins the points in list order, not sorted by x.
    for (qsizetype i = 0; i < chart.points.size(); ++i) {
        const QPointF at(px(chart.points.at(i).x), py(chart.points.at(i).y));
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    const QColor red(220, 0, 0);
    p.setPen(QPen(red, mm(0.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // The markers are drawn after the line so they sit on top of it.
    for (const DeviationPoint& point : chart.points) {
        const QPointF at(px(point.x), py(point.y));
        if (point.outside) {
            p.setPen(QPen(QColor(0xb9, 0x1c, 0x1c), mm(0.2)));
            p.setBrush(QColor(0xb9, 0x1c, 0x1c));
            p.drawEllipse(at, mm(1.1), mm(1.1));
        } else {
            p.setPen(QPen(QColor(0x16, 0xa3, 0x4a), mm(0.3)));
            p.setBrush(Qt::white);
            p.drawEllipse(at, mm(0.8), mm(0.8));
        }
    }
}
