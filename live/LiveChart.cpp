// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LiveChart.h"

namespace {

// Fills the picture with the chart's background first, on the lowest layer, so that no pixel of it
// stays transparent.
class OpaqueBackground : public QCPLayerable {
public:
    explicit OpaqueBackground(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("background")) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter* painter) override {
        const QBrush brush = mParentPlot->background();
        painter->fillRect(mParentPlot->viewport(), brush.style() == Qt::NoBrush ? QBrush(Qt::white) : brush);
    }
};

// The lowest picture, without an alpha channel: the background layer paints all of it at every replot,
// so clearing it first would fill the whole face once more for nothing, and showing it is a copy.
class OpaquePaintBuffer : public QCPAbstractPaintBuffer {
public:
    OpaquePaintBuffer(int& allocations, const QSize& size, double ratio)
        : QCPAbstractPaintBuffer(size, ratio), FAllocations(allocations) {
        OpaquePaintBuffer::reallocateBuffer();
    }
    QCPPainter* startPainting() override { return new QCPPainter(&FImage); }
    void draw(QCPPainter* painter) const override {
        if (painter && painter->isActive())
            painter->drawImage(QPointF(0, 0), FImage);
    }
    void clear(const QColor&) override {}

protected:
    void reallocateBuffer() override {
        setInvalidated();
        FImage = QImage(mSize * mDevicePixelRatio, QImage::Format_RGB32);
        FImage.setDevicePixelRatio(mDevicePixelRatio);
        // Until the first replot paints it, a new picture shows white rather than stray memory.
        FImage.fill(Qt::white);
        ++FAllocations;
    }

private:
    int& FAllocations;
    QImage FImage;
};

} // namespace

LiveChart::LiveChart(QWidget* parent) : QCustomPlot(parent) {
    auto* background = new OpaqueBackground(this);
    // Below everything else of the background layer.
    background->setLayer(layer(QStringLiteral("background")));
    if (QCPLayer* lowest = layer(0); lowest && lowest != background->layer())
        background->setLayer(lowest);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The lowest layer draws into the first picture, which no replot takes away: made here, it is the
    // one the chart keeps (the library makes the others it needs after it).
    if (QCPLayer* lowest = layer(0))
        lowest->setMode(QCPLayer::lmLogical);
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new OpaquePaintBuffer(FAllocations, viewport().size(), bufferDevicePixelRatio())));
}

void LiveChart::paintEvent(QPaintEvent*) {
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    bool first = true;
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers) {
        // The lowest picture covers everything: copied, not blended.
        painter.setCompositionMode(first ? QPainter::CompositionMode_Source
                                         : QPainter::CompositionMode_SourceOver);
        buffer->draw(&painter);
        first = false;
    }
}
