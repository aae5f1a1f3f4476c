// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ReportLayer.h"

#include "core/UserFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// Used to turn a device's dots per inch into pixels per millimetre and back.
constexpr double MmPerInch = 25.4;
// Pictures without a size of their own are laid out as on a screen of 96 pixels per inch.
constexpr double PictureDpi = 96.0;
// Text keeps this distance from the left and right edges of its box.
constexpr double TextGapMm = 0.5;

// A PDF text string: UTF-16BE with its byte-order mark, as hex, so any script survives.
QByteArray PdfTextString(const QString& text) {
    // A byte-order mark, then each UTF-16 code unit high byte first: "A" gives <FEFF0041>. A
    // character outside the BMP arrives as two code units, which is how UTF-16BE stores it.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    // The hex string form needs no escaping of parentheses or backslashes, as a literal string
    // would.
    return '<' + bytes.toHex().toUpper() + '>';
}

// Qt's PDF writer has no author: the author goes into the document information as an incremental
// update appended to the finished file (a new revision of the information object, its own cross
// reference section and a trailer pointing back to the first), which every reader applies. A file of a
// shape this does not expect is returned unchanged.
QByteArray WithAuthor(const QByteArray& pdf, const QString& author) {
    // The last trailer and startxref belong to the newest revision, which the update must extend.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    // A trailer must come before its startxref; any other shape leaves the bytes as they are.
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return pdf;
    // The 7 skips the word "trailer" itself, leaving only the dictionary up to startxref.
    QByteArray trailer = pdf.mid(trailerAt + 7, startxrefAt - trailerAt - 7).trimmed();
    // The offset of the current cross reference section becomes the new trailer's /Prev.
    const auto lastXref = QRegularExpression(QStringLiteral("^startxref\\s+(\\d+)"))
                              .match(QString::fromLatin1(pdf.mid(startxrefAt)));
    const auto size =
        QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(QString::fromLatin1(trailer));
    if (!trailer.startsWith("<<") || !trailer.endsWith(">>") || !lastXref.hasMatch() || !size.hasMatch())
        return pdf;

    QByteArray dictionary = "<<\n>>";
    int number = size.captured(1).toInt();
    int generation = 0;
    const auto info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R"))
                          .match(QString::fromLatin1(trailer));
    // An existing information object is rewritten under its own number and generation, its
    // dictionary copied so that a title set by the writer stays.
    if (info.hasMatch()) {
        number = info.captured(1).toInt();
        generation = info.captured(2).toInt();
        const QByteArray header = QByteArray::number(number) + ' ' + QByteArray::number(generation) + " obj";
        // A newline is searched for in front, so that the header "1 0 obj" is not found inside "11
        // 0 obj".
        qsizetype at = pdf.indexOf('\n' + header);
        if (at < 0)
            return pdf;
        // This skips the header and the newline in front of it, leaving the dictionary's text up
        // to endobj.
        at += header.size() + 1;
        const qsizetype end = pdf.indexOf("endobj", at);
        if (end < 0)
            return pdf;
        dictionary = pdf.mid(at, end - at).trimmed();
        if (!dictionary.startsWith("<<") || !dictionary.endsWith(">>"))
            return pdf;
    } else {
        // The closing ">>" is dropped so /Info can be added, then closed again.
        trailer.chop(2);
        trailer += "/Info " + QByteArray::number(number) + " 0 R\n>>";
        trailer.replace("/Size " + size.captured(1).toLatin1(), "/Size " + QByteArray::number(number + 1));
    }
    // Each dictionary loses its closing ">>", gains one entry and is closed again.
    dictionary.chop(2);
    dictionary += "/Author " + PdfTextString(author) + "\n>>";
    trailer.chop(2);
    trailer += "/Prev " + lastXref.captured(1).toLatin1() + "\n>>";

    QByteArray out = pdf;
    // The new object must start on a line of its own after whatever the file ended with.
    if (!out.endsWith('\n'))
        out += '\n';
    // The byte offset of the new object, which its cross reference entry records.
    const qsizetype objectAt = out.size();
    out += QByteArray::number(number) + ' ' + QByteArray::number(generation) + " obj\n" + dictionary +
           "\nendobj\n";
    const qsizetype xrefAt = out.size();
    // A subsection of exactly one entry, beginning at the object's number.
    out += "xref\n" + QByteArray::number(number) + " 1\n";
    // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
    // "n" and CR LF.
    out += QByteArray::number(objectAt).rightJustified(10, '0') + ' ' +
           QByteArray::number(generation).rightJustified(5, '0') + " n\r\n";
    // startxref now points at the new section, which chains back to the old one through /Prev.
    out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace

// The list of families lets Qt fall back to the next one when the first is not installed.
QFont ReportFont::Resolve() const {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// A copy with only the weight changed; size, families and colour stay.
ReportFont ReportFont::Bold() const {
    ReportFont bold = *this;
    bold.weight = QFont::Bold;
    return bold;
}

// The content may hold "[field]" references that are expanded each time the box is drawn.
ReportElement ReportElement::TextBox(const QRectF& rect, const QString& content, const ReportFont& font,
                                     Qt::Alignment align, unsigned frame) {
    ReportElement e;
    e.kind = Text;
    e.rect = rect;
    e.content = content;
    e.font = font;
    e.align = align;
    e.frame = frame;
    return e;
}

// A zero-height rectangle from left to right at y; only its top edge is ever drawn.
ReportElement ReportElement::HorizontalRule(double left, double y, double right) {
    ReportElement e;
    e.kind = Rule;
    e.rect = QRectF(left, y, right - left, 0);
    return e;
}

// The content is either a single "[field]" that may yield an image, or text naming a file after
// expansion.
ReportElement ReportElement::PictureBox(const QRectF& rect, const QString& content, PictureFit fit) {
    ReportElement e;
    e.kind = Picture;
    e.rect = rect;
    e.content = content;
    e.fit = fit;
    return e;
}

// Drawn as a rectangle outline with the element's line colour and width, and no fill.
ReportElement ReportElement::Frame(const QRectF& rect) {
    ReportElement e;
    e.kind = Box;
    e.rect = rect;
    return e;
}

// The callback gets the box in device pixels and the pixels per millimetre across, so it can size
// its strokes.
ReportElement ReportElement::DrawingBox(const QRectF& rect,
                                        std::function<void(QPainter&, const QRectF&, double)> draw) {
    ReportElement e;
    e.kind = Drawing;
    e.rect = rect;
    e.draw = std::move(draw);
    return e;
}

// Per-drawing state shared by Layout, Grow, DrawElement and DrawLines; Render makes a fresh one
// each time.
struct ReportPage::Context {
    QDateTime printed;
    int page = 1;
    int pages = 0; // known once the pages were laid out
    // The 1-based row of the master band being drawn, shown by [Line].
    int row = 1;
    // Device pixels per millimetre from the logical DPI: 300 dpi gives about 11.81.
    double pxPerMmX = 1;
    double pxPerMmY = 1;
    QHash<QString, QImage> pictures; // each file read once per drawing, drawn (and embedded) once

    // Millimetres to device pixels: at 11.81 px/mm a 10 mm box is about 118 px wide.
    QRectF ToDevice(const QRectF& mm) const {
        return QRectF(mm.x() * pxPerMmX, mm.y() * pxPerMmY, mm.width() * pxPerMmX, mm.height() * pxPerMmY);
    }
    QImage Picture(const QString& path) {
        // An empty path gives a null image without touching the cache.
        if (path.isEmpty())
            return {};
        auto found = pictures.constFind(path);
        if (found == pictures.constEnd())
            found = pictures.insert(path, QImage(path)); // a missing or unreadable file gives a null image
        return *found;
    }
};

// A text laid out in lines at a width, as it is drawn: the same font on the same device. Words longer
// than a line are broken anywhere rather than cut off.
struct ReportPage::Lines {
    std::unique_ptr<QTextLayout> layout;
    int count = 0;
    double height = 0; // device pixels, all lines

    // CR LF is replaced before LF, so it becomes one line separator instead of a stray CR and a
    // separator. QTextLayout breaks lines at the separator, not at "\n".
    Lines(const QString& text, const QFont& font, QPaintDevice* device, double width, Qt::Alignment align) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout = std::make_unique<QTextLayout>(shown, font, device);
        // Only the horizontal alignment goes to the layout; DrawLines handles vertical placement
        // itself.
        QTextOption option(align & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        // Each line is given the width in device pixels and placed below the previous one, so
        // height ends as the total.
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        count = layout->lineCount();
    }
    // Top(count) is the total height, so Top(last) - Top(first) is the height of lines first up to
    // last - 1.
    double Top(int line) const { return line < count ? layout->lineAt(line).y() : height; }
    // Lines are trimmed and joined with spaces, so the recorded text loses its line breaks.
    QString Text(int first, int last) const {
        QStringList parts;
        for (int i = first; i < last; ++i) {
            const QTextLine line = layout->lineAt(i);
            parts << layout->text().mid(line.textStart(), line.textLength()).trimmed();
        }
        return parts.join(QLatin1Char(' '));
    }
};

namespace {

// The text at its own size when its lines fit the box's height, otherwise at the largest smaller size
// whose lines fit, down to the smallest readable one; fits tells whether they do.
std::unique_ptr<ReportPage::Lines> FitLines(const QString& text, const ReportElement& element,
                                            QPaintDevice* device, double width, double height, bool& fits) {
    // A font already below MinPoints keeps its own size as the floor rather than being enlarged.
    const double smallest = std::min(element.font.points, ReportFont::MinPoints);
    QFont font = element.font.Resolve();
    // The size falls in steps of 0.25 points: 10, 9.75, 9.5 and so on, until the lines fit or the
    // floor is reached.
    for (double points = element.font.points;; points = std::max(smallest, points - 0.25)) {
        font.setPointSizeF(points);
        auto lines = std::make_unique<ReportPage::Lines>(text, font, device, width, element.align);
        // Growing text always counts as fitting at its own size, since the band grows to hold it;
        // 0.01 pixel absorbs rounding.
        fits = element.grows || lines->height <= height + 0.01;
        // At the floor the lines are returned even if they do not fit, with fits false, which is
        // what Overflowing reports.
        if (fits || points <= smallest)
            return lines;
    }
}

} // namespace

void ReportPage::AddProvider(const QString& dataSet, ReportProvider provider) {
    // Providers are asked in the order they were added, and one data set name may be added more
    // than once.
    FProviders.append({dataSet, std::move(provider)});
}

QVariant ReportPage::Value(const QString& field) const {
    QVariant value;
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    // "Set.Field" asks every provider of that set, in order, with the same value, so a later one
    // can replace what an earlier one set. A name beginning with a dot counts as unqualified.
    if (dot > 0) {
        const QString set = field.left(dot);
        for (const auto& [name, provider] : FProviders) {
            if (name == set && provider)
                provider(field.mid(dot + 1), value);
        }
        return value;
    }
    // An unqualified name is asked of each provider in turn until one makes the value valid.
    for (const auto& [name, provider] : FProviders) {
        if (!provider)
            continue;
        provider(field, value);
        if (value.isValid())
            break;
    }
    return value;
}

QVariant ReportPage::Lookup(const QString& field, const Context& context) const {
    // The built-in names Date, Time, Page, Pages and Line come before any provider, so a provider
    // field of the same name is never reached unqualified.
    if (field == QLatin1String("Date")) {
        if (dateText)
            return dateText(context.printed.date());
        // Without dateText, the date is in the locale callback's short format, or the default
        // locale's when there is none.
        return (locale ? locale() : QLocale()).toString(context.printed.date(), QLocale::ShortFormat);
    }
    if (field == QLatin1String("Time"))
        return context.printed.time().toString(QStringLiteral("hh:mm:ss"));
    if (field == QLatin1String("Page"))
        return context.page;
    if (field == QLatin1String("Pages"))
        return context.pages;
    if (field == QLatin1String("Line"))
        return context.row;
    return Value(field);
}

// Each "[name]" is replaced by the looked-up value of its trimmed name: "Page [Page] of [Pages]"
// gives "Page 1 of 2". A "[" with no "]" after it leaves the rest as written.
QString ReportPage::Expand(const QString& text, const Context& context) const {
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(from);
            break;
        }
        out += QStringView(text).mid(from, open - from);
        out += Lookup(text.mid(open + 1, close - open - 1).trimmed(), context).toString();
        from = close + 1;
    }
    return out;
}

void ReportPage::DrawElement(QPainter& painter, const ReportElement& element, const QRectF& box,
                             Context& context) const {
    // The pen width in millimetres is scaled to pixels. The flat cap makes lines end exactly at
    // the box's corners.
    QPen line(element.lineColor, element.lineWidth * context.pxPerMmX);
    line.setCapStyle(Qt::FlatCap);
    switch (element.kind) {
    case ReportElement::Rule:
        painter.setPen(line);
        painter.drawLine(box.topLeft(), box.topRight());
        return;
    case ReportElement::Box:
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        return;
    case ReportElement::Drawing:
        if (element.draw && !box.isEmpty()) {
            // The painter is saved and restored so the callback's pen, clip or transform do not
            // carry into later elements.
            painter.save();
            element.draw(painter, box, context.pxPerMmX);
            painter.restore();
        }
        return;
    case ReportElement::Text: {
        const QString text = Expand(element.content, context);
        const double gap = TextGapMm * context.pxPerMmX;
        // With no text, or no room left between the two gaps, only the frame sides are drawn.
        if (text.isEmpty() || box.width() <= 2 * gap) {
            DrawLines(painter, element, box, context, nullptr, 0, 0, true);
            return;
        }
        bool fits = true;
        const auto lines =
            FitLines(text, element, painter.device(), box.width() - 2 * gap, box.height(), fits);
        DrawLines(painter, element, box, context, lines.get(), 0, lines->count, fits);
        return;
    }
    case ReportElement::Picture: {
        // "[field]" alone may hand over a picture itself; anything else names a file.
        QImage image;
        // Matches content that is exactly one "[name]" with no other brackets.
        static const QRegularExpression single(QStringLiteral("^\\[([^\\[\\]]+)\\]$"));
        const auto field = single.match(element.content);
        const QVariant value = field.hasMatch() ? Lookup(field.captured(1).trimmed(), context)
                                                : QVariant(Expand(element.content, context));
        // A provider may hand over a QImage or QPixmap directly; any other value is taken as a
        // file path and read through the cache.
        if (value.metaType() == QMetaType::fromType<QImage>())
            image = value.value<QImage>();
        else if (value.metaType() == QMetaType::fromType<QPixmap>())
            image = value.value<QPixmap>().toImage();
        else
            image = context.Picture(value.toString());
        // A null image or an empty box draws nothing, not even a placeholder.
        if (image.isNull() || box.isEmpty())
            return;
        QSizeF size = box.size();
        // Natural draws the image's pixels at 96 dpi, so a 96-pixel-wide image is 25.4 mm wide. It
        // is shrunk keeping its proportions when larger than the box, and never enlarged.
        if (element.fit == ReportElement::Natural) {
            size = QSizeF(image.width() * context.pxPerMmX * MmPerInch / PictureDpi,
                          image.height() * context.pxPerMmY * MmPerInch / PictureDpi);
            if (size.width() > box.width() || size.height() > box.height())
                size.scale(box.size(), Qt::KeepAspectRatio);
        } else if (element.fit == ReportElement::Fit) {
            size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        }
        QRectF target(QPointF(), size);
        // The picture is centred in the box, leaving equal margins on the sides it does not fill.
        target.moveCenter(box.center());
        painter.drawImage(target, image);
        return;
    }
    }
}

void ReportPage::DrawLines(QPainter& painter, const ReportElement& element, const QRectF& box,
                           Context& context, const Lines* lines, int first, int last, bool fits) const {
    // Text is drawn only when there are lines; the frame sides below are drawn in every case.
    if (lines && first < last) {
        painter.save();
        // The clip keeps text that overflows even at the smallest size from drawing over its
        // neighbours.
        painter.setClipRect(box);
        painter.setPen(element.font.color);
        const double height = lines->Top(last) - lines->Top(first);
        double top = box.top();
        // Vertical centring and bottom alignment apply only to fitting text; overflowing text
        // starts at the top so its first lines stay visible.
        if (fits && (element.align & Qt::AlignVCenter))
            top += std::max(0.0, (box.height() - height) / 2);
        else if (fits && (element.align & Qt::AlignBottom))
            top += std::max(0.0, box.height() - height);
        // Shifting up by Top(first) draws line first at the box's top, which is how a continued
        // part starts on its new page.
        const QPointF origin(box.left() + TextGapMm * context.pxPerMmX, top - lines->Top(first));
        for (int i = first; i < last; ++i)
            lines->layout->lineAt(i).draw(&painter, origin);
        painter.restore();
        // The box is recorded back in millimetres with the text, for Placed and Overflowing.
        FPlaced.append({context.page,
                        QRectF(box.x() / context.pxPerMmX, box.y() / context.pxPerMmY,
                               box.width() / context.pxPerMmX, box.height() / context.pxPerMmY),
                        lines->Text(first, last), fits});
    }
    // The frame sides are drawn after the text so they lie on top of it.
    QPen line(element.lineColor, element.lineWidth * context.pxPerMmX);
    line.setCapStyle(Qt::FlatCap);
    painter.setPen(line);
    if (element.frame & FrameLeft)
        painter.drawLine(box.topLeft(), box.bottomLeft());
    if (element.frame & FrameTop)
        painter.drawLine(box.topLeft(), box.topRight());
    if (element.frame & FrameRight)
        painter.drawLine(box.topRight(), box.bottomRight());
    if (element.frame & FrameBottom)
        painter.drawLine(box.bottomLeft(), box.bottomRight());
}

// Only texts drawn with fits false in the last Render are listed.
QStringList ReportPage::Overflowing() const {
    QStringList texts;
    for (const PlacedText& placed : FPlaced) {
        if (!placed.fits)
            texts << placed.text;
    }
    return texts;
}

// Growth of a band's text as drawn. A growing text box 10 mm high that needs 16 mm gets 6 mm
// extra. The band grows by the largest extra, and each element whose top lies at or below a
// growing element's bottom moves down by the largest such extra.
ReportPage::Growth ReportPage::Grow(QPainter& painter, const ReportBand& band, Context& context) const {
    Growth growth;
    const qsizetype count = band.elements.size();
    growth.shift.fill(0, count);
    growth.extra.fill(0, count);
    bool growing = false;
    for (qsizetype i = 0; i < count; ++i) {
        const ReportElement& e = band.elements[i];
        if (e.kind != ReportElement::Text || !e.grows)
            continue;
        growing = true;
        const QString text = Expand(e.content, context);
        // The measuring width is the box minus both gaps, in device pixels, at the font's own
        // size.
        const double width = (e.rect.width() - 2 * TextGapMm) * context.pxPerMmX;
        if (text.isEmpty() || width <= 0)
            continue;
        // Measured as it will be drawn: the same font on the same device, wrapped at the same width.
        const Lines lines(text, e.font.Resolve(), painter.device(), width, e.align);
        growth.extra[i] = std::max(0.0, lines.height / context.pxPerMmY - e.rect.height());
        growth.band = std::max(growth.band, growth.extra[i]);
    }
    // Without growing texts the shift and extra vectors stay all zero and the band keeps its
    // height.
    if (!growing)
        return growth;
    // Touching edges are compared with a small tolerance, so a top equal to a bottom counts as
    // below.
    constexpr double Tolerance = 1e-6;
    for (qsizetype j = 0; j < count; ++j) {
        for (qsizetype i = 0; i < count; ++i) {
            if (growth.extra[i] > 0 &&
                band.elements[j].rect.top() >= band.elements[i].rect.bottom() - Tolerance)
                growth.shift[j] = std::max(growth.shift[j], growth.extra[i]);
        }
    }
    return growth;
}

void ReportPage::DrawBand(QPainter& painter, const ReportBand& band, double top, Context& context,
                          const Growth& growth) const {
    for (qsizetype i = 0; i < band.elements.size(); ++i) {
        const ReportElement& element = band.elements[i];
        // Element rectangles are relative to their band: placed at the left margin and at the
        // band's top on the page.
        QRectF mm = element.rect.translated(margins.left(), top);
        // A default Growth has empty vectors, so for instance the footer is drawn unshifted.
        if (i < growth.shift.size()) {
            mm.translate(0, growth.shift[i]);
            mm.setHeight(mm.height() + growth.extra[i]);
        }
        DrawElement(painter, element, context.ToDevice(mm), context);
    }
}

bool ReportPage::CountsPages() const {
    // Only the literal "[Pages]" in some content makes Render run the counting pass.
    for (const ReportBand& band : bands)
        for (const ReportElement& element : band.elements)
            if (element.content.contains(QLatin1String("[Pages]")))
                return true;
    return false;
}

// With draw false the pages are only counted: nothing is painted and the device gets no new pages.
// Returns the page count, or 0 when the device refuses a new page.
int ReportPage::Layout(QPainter& painter, QPagedPaintDevice& device, Context& context, bool draw) const {
    const QPageLayout layout = device.pageLayout();
    const double paperHeight = layout.fullRect(QPageLayout::Millimeter).height();
    const ReportBand* footer = nullptr;
    for (const ReportBand& band : bands) {
        // Only the first page footer is used; it is drawn at the same height on every page.
        if (band.kind == ReportBand::PageFooter && !footer)
            footer = &band;
    }
    // The lowest point, in millimetres from the paper's top, that any band may reach.
    const double footerTop = paperHeight - margins.bottom() - (footer ? footer->height : 0);
    context.page = 1;
    const auto finishPage = [&] {
        // The footer is drawn with the current page's number before the page is left.
        if (footer && draw)
            DrawBand(painter, *footer, footerTop, context, Growth());
    };
    const auto newPage = [&] {
        finishPage();
        // In the counting pass only the number advances.
        if (draw && !device.newPage())
            return false;
        ++context.page;
        return true;
    };

    double y = margins.top();
    for (const ReportBand& band : bands) {
        // Title bands are drawn first, at the top of the first page, whatever their place in the
        // list. Each is given row 0 first, and they never break a page.
        if (band.kind == ReportBand::Title) {
            if (band.onRow)
                band.onRow(0);
            const Growth growth = Grow(painter, band, context);
            if (draw)
                DrawBand(painter, band, y, context, growth);
            y += band.height + growth.band;
        }
    }
    constexpr double Tolerance = 1e-6;
    // The height of a master band's row, as it will be drawn.
    const auto rowHeight = [&](const ReportBand& band, int row) {
        context.row = row + 1;
        if (band.onRow)
            band.onRow(row);
        return band.height + Grow(painter, band, context).band;
    };
    const ReportBand* heading = nullptr; // the heading of the band being drawn
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const ReportBand& band = bands[b];
        if (band.kind != ReportBand::Master)
            continue;
        // What must stand beside this band's first row on the same page: the first row of the band a
        // heading heads.
        double keepWith = 0;
        // A heading band is kept with the first row of the next master band, so the heading never
        // ends a page alone.
        if (band.heading) {
            for (qsizetype n = b + 1; n < bands.size(); ++n) {
                if (bands[n].kind != ReportBand::Master)
                    continue;
                if (bands[n].rows > 0)
                    keepWith = rowHeight(bands[n], 0);
                break;
            }
        }
        for (int row = 0; row < band.rows; ++row) {
            context.row = row + 1;
            if (band.onRow)
                band.onRow(row);
            const Growth growth = Grow(painter, band, context);
            const double height = band.height + growth.band;
            // A band taller than a whole page is drawn anyway rather than starting pages forever.
            const bool overflows = y + height + (row == 0 ? keepWith : 0) > footerTop + Tolerance;
            const auto flowing =
                std::find_if(band.elements.cbegin(), band.elements.cend(),
                             [](const ReportElement& e) { return e.kind == ReportElement::Text && e.grows; });
            // A band that continues and has growing text is split across pages by lines instead of
            // being moved whole.
            if (band.continues && overflows && flowing != band.elements.cend()) {
                // The growing text fills what the page has left and goes on at the top of the next.
                const ReportElement& e = *flowing;
                const Lines lines(Expand(e.content, context), e.font.Resolve(), painter.device(),
                                  (e.rect.width() - 2 * TextGapMm) * context.pxPerMmX, e.align);
                int first = 0;
                bool firstPart = true;
                while (first < lines.count) {
                    // The first part starts at the element's place in the band; later parts start
                    // at the page's top.
                    const double top = y + (firstPart ? e.rect.top() : 0);
                    // The room left above the footer, in pixels, with 0.01 pixel for rounding.
                    const double room = (footerTop - top) * context.pxPerMmY + 0.01;
                    int last = first;
                    // Lines are added while their total height stays within the room.
                    while (last < lines.count && lines.Top(last + 1) - lines.Top(first) <= room)
                        ++last;
                    // When not even one line fits on a page that already holds something, a new
                    // page is started and the split retried. On an empty page at least one line is
                    // drawn.
                    if (last == first && y > margins.top() + Tolerance) {
                        if (!newPage())
                            return 0;
                        y = margins.top();
                        continue;
                    }
                    last = std::max(last, first + 1); // a line taller than a page is drawn anyway
                    double part = (lines.Top(last) - lines.Top(first)) / context.pxPerMmY;
                    // The last part is widened to the element's own height where the page has
                    // room, otherwise to what is left, and never below its lines' height.
                    if (last == lines.count)
                        part = std::min(std::max(part, e.rect.height()), std::max(part, footerTop - top));
                    if (draw) {
                        if (firstPart) {
                            // The band's other elements are drawn only with the first part,
                            // unshifted.
                            for (const ReportElement& other : band.elements) {
                                if (&other != &e)
                                    DrawElement(painter, other,
                                                context.ToDevice(other.rect.translated(margins.left(), y)),
                                                context);
                            }
                        }
                        // Parts are drawn with fits true: lines are never shrunk here, only
                        // distributed across pages.
                        DrawLines(
                            painter, e,
                            context.ToDevice(QRectF(margins.left() + e.rect.left(), top, e.rect.width(), part)),
                            context, &lines, first, last, true);
                    }
                    y = top + part;
                    firstPart = false;
                    first = last;
                    if (first < lines.count) {
                        if (!newPage())
                            return 0;
                        y = margins.top();
                    }
                }
                // After the last part, y moves on by the band's space below the element.
                y += std::max(0.0, band.height - e.rect.bottom());
                continue;
            }
            // A page break happens only when the page already holds something. This keeps a band
            // taller than a page from starting pages forever.
            if ((overflows || (band.startsPage && row == 0)) && y > margins.top() + Tolerance) {
                if (!newPage())
                    return 0;
                y = margins.top();
                if (heading) {
                    // The heading is repeated at the new page's top. rowHeight moves the row state
                    // to the heading's first row, so the row and the band's own values are set
                    // back before the row is drawn.
                    const int drawing = context.row;
                    const double headingHeight = rowHeight(*heading, 0);
                    if (draw)
                        DrawBand(painter, *heading, y, context, Grow(painter, *heading, context));
                    y += headingHeight;
                    // The row's own values again, after the heading's.
                    context.row = drawing;
                    if (band.onRow)
                        band.onRow(row);
                }
            }
            if (draw)
                DrawBand(painter, band, y, context, growth);
            y += height;
        }
        // The band just finished becomes the heading of the next master band only if it is a
        // heading and had rows.
        heading = band.heading && band.rows > 0 ? &band : nullptr;
    }
    // The last page gets its footer here; earlier ones got it in newPage.
    finishPage();
    return context.page;
}

bool ReportPage::Render(QPagedPaintDevice& device) const {
    // Full-page mode with zero margins puts the origin at the paper's corner; the page's own
    // margins are applied in Layout.
    QPageLayout layout(paper, orientation, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);

    // Cleared so that Overflowing and Placed describe only this drawing. The counting pass records
    // nothing, since it never draws lines.
    FPlaced.clear();
    Context context;
    // One moment is used for all pages; clock lets a caller fix it.
    context.printed = clock ? clock() : QDateTime::currentDateTime();
    context.pxPerMmX = device.logicalDpiX() / MmPerInch;
    context.pxPerMmY = device.logicalDpiY() / MmPerInch;
    // The number of pages is known only once they were laid out: a first pass counts them.
    if (CountsPages())
        context.pages = Layout(painter, device, context, false);
    const bool drawn = Layout(painter, device, context, true) > 0;
    // The painter is ended even when the layout failed; both must succeed.
    return painter.end() && drawn;
}

bool ReportPage::Print(QPrinter& printer) const {
    // Full-page printing matches the page layout's full-page mode, so positions are measured from
    // the paper's edge.
    printer.setFullPage(true);
    return Render(printer);
}

QByteArray ReportPage::Pdf(QString* error) const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own scope and is gone before the buffer's bytes are read.
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfResolution);
        writer.setTitle(title);
        if (!Render(writer)) {
            if (error)
                *error = QCoreApplication::translate("ReportPage", "Не удалось построить PDF");
            return {};
        }
    }
    // The author is added afterwards as an incremental update, or the bytes are returned unchanged
    // when the file's shape does not allow it.
    return author.isEmpty() ? buffer.data() : WithAuthor(buffer.data(), author);
}

bool ReportPage::ExportPdf(const QString& path, QString* error) const {
    const QByteArray pdf = Pdf(error);
    // An empty result means the PDF could not be built, and Pdf has already set the error.
    if (pdf.isEmpty())
        return false;
    QString reason;
    if (!WriteUserFile(path, pdf, &reason)) {
        if (error)
            *error = QCoreApplication::translate("ReportPage", "Не удалось записать %1: %2").arg(path, reason);
        return false;
    }
    return true;
}
