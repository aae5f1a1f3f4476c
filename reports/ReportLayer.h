// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// A small report layer: a page of bands whose elements are placed in millimetres and whose values are
// pulled by name from providers while the page is drawn. One drawing routine serves the preview, the
// printer and the PDF, so the three are the same page.
//
// Text of a text element, and the source of a picture, name values in square brackets: "[Set.Field]"
// asks the provider registered as Set, "[Field]" asks the providers in the order they were added until
// one answers. The page answers "Date", "Time" (the moment printing began), "Page" (from 1), "Pages"
// (how many there are) and "Line" (the row of the band being drawn, from 1) itself. A name nobody
// answers reads as empty.

// Asked for one named value while the page is drawn; a name it does not know leaves value untouched.
using ReportProvider = std::function<void(const QString& name, QVariant& value)>;

// A font given as a list of families, the first installed one wins: a layout made for Windows fonts
// prints with the nearest face elsewhere.
struct ReportFont {
    QStringList families{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    double points = 10;
    QFont::Weight weight = QFont::Normal;
    QColor color = Qt::black;

    // Type is never made smaller than this to fit a box: smaller is hard to read on paper.
    static constexpr double MinPoints = 7;

    QFont Resolve() const;
    ReportFont Bold() const;
};

enum ReportFrameSide : unsigned {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = FrameLeft | FrameTop | FrameRight | FrameBottom,
};

struct ReportElement {
    enum Kind { Text, Rule, Picture, Box, Drawing };
    // How a picture meets its box; each is centred in it.
    enum PictureFit {
        Natural, // its own size (pixels at 96 per inch), shrunk to the box when larger, never enlarged
        Fit,     // as large as the box allows, proportions kept
        Stretch, // fills the box
    };

    Kind kind = Text;
    QRectF rect;     // millimetres inside the band; a rule runs along the top edge, left to right
    QString content; // Text: text with [fields]; Picture: "[field]" naming the file (or holding a QImage)
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    unsigned frame = FrameNone; // Text: the sides framed
    // Text too long for its box wraps at words first; when the lines are still too many for the box its
    // type is made smaller, down to ReportFont::MinPoints at most. What does not fit even then is drawn
    // cut at the box and listed by ReportPage::Placed.
    bool wordWrap = false; // the text is expected to take several lines
    // The box grows downward until all its text fits at its own size, its band grows by as much and the
    // band's elements below the box move down with it.
    bool grows = false;
    PictureFit fit = Fit;
    double lineWidth = 0.25; // millimetres, rules and frames
    QColor lineColor = Qt::black;
    // Drawing: paints itself into box (device pixels) with the page's painter, so what it draws stays
    // vector graphics in a PDF; pxPerMm converts millimetres to the device's pixels.
    std::function<void(QPainter& painter, const QRectF& box, double pxPerMm)> draw;

    static ReportElement TextBox(const QRectF& rect, const QString& content, const ReportFont& font = {},
                                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                                 unsigned frame = FrameNone);
    static ReportElement HorizontalRule(double left, double y, double right);
    static ReportElement PictureBox(const QRectF& rect, const QString& content, PictureFit fit);
    static ReportElement Frame(const QRectF& rect);
    static ReportElement DrawingBox(const QRectF& rect,
                                    std::function<void(QPainter&, const QRectF&, double)> draw);
};

struct ReportBand {
    enum Kind {
        Title,      // once, at the top of the first page
        Master,     // once per row, below what came before; a row that does not fit starts a new page
        PageFooter, // at the bottom of every page
    };
    Kind kind = Master;
    double height = 0; // millimetres
    int rows = 1;      // a master band of no rows draws nothing, and starts no page
    // A master band whose first row begins a new page, whatever room the page before has left.
    bool startsPage = false;
    // A table's heading: a master band drawn again at the top of every page onto which the master band
    // right after it runs, and never left at the foot of a page without that band's first row.
    bool heading = false;
    QList<ReportElement> elements;
    // A master band whose growing text may continue on the following pages, split between its lines,
    // when the band does not fit the page: the text is never dropped. Elements of the band other than the
    // first growing text are drawn once, with its first part.
    bool continues = false;
    // Told the row about to be drawn (from 0), before its values are asked for: a band repeated once per
    // data row serves each row's values from it.
    std::function<void(int row)> onRow;
};

class ReportPage {
public:
    QPageSize paper{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // left, top, right, bottom, millimetres
    QList<ReportBand> bands;           // drawn in this order; the title first, the page footer on every page
    QString author;                    // the PDF's metadata
    QString title;
    std::function<QDateTime()> clock; // the print moment; the system's clock when unset
    std::function<QLocale()> locale;  // the language of "Date", asked at each drawing; the default when unset
    // How "Date" reads; the system's short date format when unset.
    std::function<QString(const QDate& date)> dateText;

    void AddProvider(const QString& dataSet, ReportProvider provider);
    // The value of "Set.Field" or "Field" from the providers alone; invalid when nobody answers.
    QVariant Value(const QString& field) const;

    // Draws every page onto the device (a printer, the preview's printer, a PDF writer), setting its paper
    // first. False when the device cannot be painted on.
    bool Render(QPagedPaintDevice& device) const;
    // The same onto a printer, whose origin is moved to the paper's corner.
    bool Print(QPrinter& printer) const;
    // The page as a PDF with real text, the author and title in its metadata.
    QByteArray Pdf(QString* error = nullptr) const;
    // Writes the PDF whole: an existing file of that name is replaced only by a complete one.
    bool ExportPdf(const QString& path, QString* error = nullptr) const;

    static constexpr int PdfResolution = 600;

    // Each text as the last drawing placed it: where (millimetres on its page, from 1), what, and whether
    // all of it fitted its box.
    struct PlacedText {
        int page = 1;
        QRectF box;
        QString text;
        bool fits = true;
    };
    QList<PlacedText> Placed() const { return FPlaced; }
    struct Lines; // a text laid out for drawing
    // The texts of the last drawing that did not fit their boxes.
    QStringList Overflowing() const;

private:
    struct Context;
    QVariant Lookup(const QString& field, const Context& context) const;
    QString Expand(const QString& text, const Context& context) const;
    // How far each element of the band moves down and grows (millimetres) to make room for growing text.
    struct Growth {
        QList<double> shift, extra;
        double band = 0;
    };
    Growth Grow(QPainter& painter, const ReportBand& band, Context& context) const;
    void DrawBand(QPainter& painter, const ReportBand& band, double top, Context& context,
                  const Growth& growth) const;
    void DrawElement(QPainter& painter, const ReportElement& element, const QRectF& box,
                     Context& context) const;
    // Draws lines [first, last) of a laid out text (none without one) in box, frames box and records
    // where the text went.
    void DrawLines(QPainter& painter, const ReportElement& element, const QRectF& box, Context& context,
                   const Lines* lines, int first, int last, bool fits) const;
    // Lays out every page, drawing them when draw is set; the number of pages, 0 when the device fails.
    int Layout(QPainter& painter, QPagedPaintDevice& device, Context& context, bool draw) const;
    bool CountsPages() const;

    QList<std::pair<QString, ReportProvider>> FProviders;
    mutable QList<PlacedText> FPlaced;
};
