// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads PDFs back with poppler's tools (pdfinfo, pdftotext, pdftoppm), as any other reader would.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace pdf {

// Runs one tool; empty output and a message in *failure when it fails or takes longer than 30 s.
inline QByteArray Run(const QString& program, const QStringList& arguments, QString* failure) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(2000);
        *failure = program + QStringLiteral(" did not finish");
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *failure =
            program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return {};
    }
    return tool.readAllStandardOutput();
}

// "Key: value" lines of pdfinfo.
inline QString Info(const QString& path, QString* failure) {
    return QString::fromUtf8(
        Run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, failure));
}

inline QString InfoField(const QString& info, const QString& key) {
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// The text of every page, pages separated by form feeds, runs of blanks and line ends made one space,
// so that a check does not depend on how columns were laid out.
inline QStringList Pages(const QString& path, QString* failure) {
    const QString text = QString::fromUtf8(Run(QStringLiteral("pdftotext"),
                                               {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")},
                                               failure));
    QStringList pages = text.split(QLatin1Char('\f'));
    for (QString& page : pages)
        page = page.simplified();
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// One word as pdftotext placed it: its page (from 1), its box in millimetres of the page, its text.
struct Word {
    int page = 1;
    QRectF box;
    QString text;
};

// Every word of every page with its box (pdftotext -bbox).
inline QList<Word> Words(const QString& path, QString* failure) {
    const QString html = QString::fromUtf8(Run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")},
        failure));
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    constexpr double MmPerPoint = 25.4 / 72;
    QList<Word> words;
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double x0 = match.captured(1).toDouble(), y0 = match.captured(2).toDouble();
        const double x1 = match.captured(3).toDouble(), y1 = match.captured(4).toDouble();
        words.append(
            {page, QRectF(x0 * MmPerPoint, y0 * MmPerPoint, (x1 - x0) * MmPerPoint, (y1 - y0) * MmPerPoint),
             text});
    }
    return words;
}

// A page (the first unless told) rendered by pdftoppm at dpi.
inline QImage Raster(const QString& path, int dpi, QString* failure, int page = 1) {
    const QString prefix = path + QStringLiteral(".raster");
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
         prefix},
        failure);
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    if (image.isNull() && failure->isEmpty())
        *failure = QStringLiteral("pdftoppm gave no picture");
    return image.convertToFormat(QImage::Format_RGB32);
}

inline bool Near(QRgb pixel, const QColor& colour, int tolerance = 48) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

inline QRect ToPixels(const QRectF& mm, int dpi) {
    const double k = dpi / 25.4;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toAlignedRect();
}

// The share of the pixels inside a rectangle given in millimetres of the page that have the colour.
inline double Share(const QImage& page, const QRectF& mm, int dpi, const QColor& colour) {
    const QRect area = ToPixels(mm, dpi) & page.rect();
    if (area.isEmpty())
        return 0;
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            hits += Near(page.pixel(x, y), colour);
    }
    return double(hits) / (area.width() * area.height());
}

// The smallest rectangle, in millimetres of the page, holding every pixel of the colour; empty when none.
inline QRectF Extent(const QImage& page, int dpi, const QColor& colour) {
    QRect found;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (Near(page.pixel(x, y), colour))
                found |= QRect(x, y, 1, 1);
        }
    }
    const double k = 25.4 / dpi;
    return found.isEmpty() ? QRectF()
                           : QRectF(found.x() * k, found.y() * k, found.width() * k, found.height() * k);
}

} // namespace pdf
