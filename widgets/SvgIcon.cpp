// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SvgIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace {

// Keeps only the path until a pixmap is first asked for, then parses the file once and caches one
// pixmap for each device-pixel size and mode.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(const QString& path) : FPath(path) {}

    // A copy shares only the path; it parses the file and builds its cache anew.
    QIconEngine* clone() const override { return new SvgIconEngine(FPath); }

    // Vector art fits any size, so the requested size is the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Renders at the device's pixel ratio, so drawing on a high-density screen stays sharp.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const QSize pixels = size * scale;
        if (pixels.isEmpty())
            return QPixmap();
        // Width in the high 32 bits, height shifted left by two, and the mode (0 to 3) in the low
        // two bits: 32 by 32 Disabled gives (32 << 32) | 128 | 1.
        const quint64 key = quint64(pixels.width()) << 32 | quint64(pixels.height()) << 2 | quint64(mode);
        if (const auto it = FCache.constFind(key); it != FCache.constEnd())
            return *it;
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        // The first real request parses the file; an unreadable file leaves a transparent pixmap,
        // which is cached like any other.
        if (!FRenderer)
            FRenderer = std::make_unique<QSvgRenderer>(FPath);
        if (FRenderer->isValid()) {
            QPainter painter(&pixmap);
            FRenderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        if (mode != QIcon::Normal && QApplication::instance()) {
            // Disabled and selected looks come from the style, as for any other icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        // The pixmap reports its logical size, so painters draw it at the requested size.
        pixmap.setDevicePixelRatio(scale);
        FCache.insert(key, pixmap);
        return pixmap;
    }

    QString key() const override { return QStringLiteral("VardoSvgIconEngine"); }

private:
    QString FPath;
    std::unique_ptr<QSvgRenderer> FRenderer;
    QHash<quint64, QPixmap> FCache;
};

} // namespace

QIcon SvgIcon(const QString& path) {
    return QIcon(new SvgIconEngine(path));
}
