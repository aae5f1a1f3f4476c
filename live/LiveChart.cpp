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

} // namespace

LiveChart::LiveChart(QWidget* parent) : QCustomPlot(parent) {
    auto* background = new OpaqueBackground(this);
    // Below everything else of the background layer.
    background->setLayer(layer(QStringLiteral("background")));
    if (QCPLayer* lowest = layer(0); lowest && lowest != background->layer())
        background->setLayer(lowest);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LiveChart::paintEvent(QPaintEvent*) {
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    bool first = true;
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers) {
        // The lowest picture covers everything: copied, not blended.
        painter.setCompositionMode(first ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        buffer->draw(&painter);
        first = false;
    }
}
