// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/ChartView.h"

#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/UserFile.h"
#include "widgets/ZoomScrollBar.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>
#include <utility>

namespace {

const QString kOverlayLayer = QStringLiteral("levels");
// The cursors have a buffered layer of their own: dragging one repaints that layer alone.
const QString kCursorLayer = QStringLiteral("cursors");
// How near (in pixels) a press must come to a cursor to take it.
constexpr double kCursorGrip = 6;
const QColor kCursorColours[2] = {QColor(0xc2, 0x41, 0x0c), QColor(0x7e, 0x22, 0xce)};

QCPTextElement* findTitle(QCustomPlot* plot) {
    QCPLayoutGrid* layout = plot->plotLayout();
    if (layout->rowCount() < 2)
        return nullptr;
    for (int column = 0; column < layout->columnCount(); ++column) {
        if (auto* title = qobject_cast<QCPTextElement*>(layout->element(0, column)))
            return title;
    }
    return nullptr;
}

} // namespace

// Paints the level captions and the start-level arrow on a layer above everything else. It is neither
// selectable nor in the legend, and it draws nothing while no instrument is connected.
class ChartOverlay : public QCPLayerable {
public:
    ChartOverlay(ChartView* view, QCustomPlot* plot) : QCPLayerable(plot, kOverlayLayer), FView(view) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        applyAntialiasingHint(painter, mAntialiased, QCP::aeItems);
    }
    void draw(QCPPainter* painter) override { FView->CHAfterDraw(painter); }

private:
    ChartView* FView;
};

// Paints the two cursors and their readout on the cursor layer.
class CursorLayer : public QCPLayerable {
public:
    CursorLayer(ChartView* view, QCustomPlot* plot) : QCPLayerable(plot, kCursorLayer), FView(view) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        applyAntialiasingHint(painter, mAntialiased, QCP::aeItems);
    }
    void draw(QCPPainter* painter) override { FView->DrawCursors(painter); }

private:
    ChartView* FView;
};

ChartView::ChartView(QCustomPlot* ch, ZoomScrollBar* sb_vert, ZoomScrollBar* sb_horiz, QSpinBox* SE_Range,
                     Context context, const ProgramSettings& settings, QObject* parent)
    : QObject(parent), CH(ch), sb_vert(sb_vert), sb_horiz(sb_horiz), SE_Range(SE_Range),
      FContext(std::move(context)), FSettings(settings) {
    // Six series addressed by index: the curve, its companion, and the level lines.
    static const char* const names[6] = {"Series1", "Series2", "Series9", "Series11", "Series12", "Series13"};
    for (const char* name : names) {
        QCPGraph* graph = CH->addGraph();
        graph->setObjectName(QString::fromLatin1(name));
        graph->setAdaptiveSampling(true);
    }
    // The live curve holds thousands of points: a one-pixel cosmetic pen without antialiasing strokes
    // them many times faster than a wide smooth one, and at a pixel per sample looks the same.
    QPen curvePen(QColor(0x25, 0x63, 0xeb), 1);
    curvePen.setCosmetic(true);
    CH->graph(Curve)->setPen(curvePen);
    CH->graph(Curve)->setAntialiased(false);
    CH->setPlottingHint(QCP::phFastPolylines, false);
    // A replot marks the chart for the window's next repaint instead of painting and showing it at
    // once: the displays that change with it are then shown in the same pass.
    CH->setPlottingHint(QCP::phImmediateRefresh, false);
    // The chart paints its whole face itself (its background brush first): nothing behind it needs
    // painting when it repaints five times a second.
    CH->setAttribute(Qt::WA_OpaquePaintEvent);
    // No legend is shown: its items would still be measured at every repaint.
    for (int i = 0; i < CH->graphCount(); ++i)
        CH->graph(i)->removeFromLegend();
    CH->legend->setVisible(false);
    CH->graph(StartLine)->setPen(QPen(QColor(0x16, 0xa3, 0x4a), 1, Qt::DashLine));
    CH->graph(MaxLine)->setPen(QPen(QColor(0xdc, 0x26, 0x26), 1, Qt::DashLine));
    CH->plotLayout()->insertRow(0);
    CH->plotLayout()->addElement(0, 0, new QCPTextElement(CH, QString(), QFont(CH->font().family(), 11, QFont::Bold)));
    CH->xAxis->setRange(0, 10);
    CH->yAxis->setRange(0, 100);
    // The program moves the axes through its bars only.
    CH->setInteractions(QCP::Interactions());
    CH->setNoAntialiasingOnDrag(true);

    // Every layer draws into one picture while a curve runs: each buffered layer would cost a picture
    // of the chart's size, cleared and blended over the others at every replot. The library's own top
    // layer holds only a selection rectangle, which this chart never shows.
    if (QCPLayer* top = CH->layer(QStringLiteral("overlay")))
        top->setMode(QCPLayer::lmLogical);
    if (CH->layer(kOverlayLayer) == nullptr)
        CH->addLayer(kOverlayLayer, CH->layer(CH->layerCount() - 1), QCustomPlot::limAbove);
    FOverlay = new ChartOverlay(this, CH);
    FOverlay->setAntialiased(false);

    if (CH->layer(kCursorLayer) == nullptr)
        CH->addLayer(kCursorLayer, CH->layer(kOverlayLayer), QCustomPlot::limAbove);
    FCursorLayer = new CursorLayer(this, CH);
    FCursorLayer->setAntialiased(false);
    FCursorButton = new QToolButton(CH);
    FCursorButton->setObjectName(QStringLiteral("btCursors"));
    FCursorButton->setCheckable(true);
    FCursorButton->setEnabled(false);
    FCursorButton->setAutoRaise(true);
    FCursorButton->move(4, 4);
    connect(FCursorButton, &QToolButton::toggled, this, [this](bool on) {
        CH->setCursor(on ? Qt::SplitHCursor : Qt::ArrowCursor);
        if (!on)
            ClearCursors();
    });
    Retranslate();
    // The readout is copied from the chart once it has the focus (a click on it gives it).
    CH->setFocusPolicy(Qt::ClickFocus);
    auto* copy = new QShortcut(QKeySequence::Copy, CH, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        if (CursorsShown())
            QGuiApplication::clipboard()->setText(CursorReadout());
    });

    connect(CH, &QCustomPlot::beforeReplot, this, &ChartView::CHBeforeReplot);
    // A stored curve is sampled anew for the visible time range whenever it moves.
    connect(CH->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { RebuildStoredView(); });
    connect(CH, &QCustomPlot::mousePress, this, &ChartView::CHMouseDown);
    connect(CH, &QCustomPlot::mouseMove, this, &ChartView::CHMouseMove);
    connect(CH, &QCustomPlot::mouseRelease, this, &ChartView::CHMouseUp);
    connect(sb_vert, &ZoomScrollBar::PositionChanged, this, &ChartView::sb_vertPositionChanged);
    connect(sb_vert, &ZoomScrollBar::PageSizeChanged, this, &ChartView::sb_vertPageSizeChanged);
    connect(sb_horiz, &ZoomScrollBar::PositionChanged, this, &ChartView::sb_horizPositionChanged);
    connect(sb_horiz, &ZoomScrollBar::PageSizeChanged, this, &ChartView::sb_horizPageSizeChanged);
    connect(sb_vert, &ZoomScrollBar::MouseLeft, this, [this] { emit BarLeft(Qt::Vertical); });
    connect(sb_horiz, &ZoomScrollBar::MouseLeft, this, [this] { emit BarLeft(Qt::Horizontal); });
}

ChartView::~ChartView() {
    // The chart may already be gone (it owns the overlay as a child object then).
    delete FOverlay.data();
    delete FCursorLayer.data();
}

// --- series ----------------------------------------------------------------------------------------

void ChartView::DrawLevelLine(int index, double level) {
    QCPGraph* graph = CH->graph(index);
    if (graph == nullptr)
        return;
    const QCPRange time = CH->xAxis->range();
    // Half a window beyond the right edge, so the line still reaches it while the window slides on.
    graph->setData(QVector<double>{time.lower, time.upper + (time.upper - time.lower) / 2},
                   QVector<double>{level, level}, true);
}

void ChartView::ClearSeries(int index) {
    if (index == Curve) {
        FStored.clear();
        FCurveSource.clear();
        ClearCursors();
        RestoreSensorScale();
    }
    if (QCPGraph* graph = CH->graph(index))
        graph->data()->clear();
}

void ChartView::ShowStoredCurve(QVector<uint16_t> samples, double firstTime, double dt,
                                const QString& source) {
    ClearCursors();
    FCurveSource = source;
    FStored = std::move(samples);
    FStoredFirst = firstTime;
    FStoredDt = dt > 0 ? dt : 0;
    RebuildStoredView();
}

qint64 ChartView::CurveBytes() const {
    return qint64(FStored.size()) * qint64(sizeof(uint16_t)) +
           qint64(CH->graph(Curve)->dataCount()) * qint64(sizeof(QCPGraphData));
}

void ChartView::SetTimeRange(double lower, double upper) {
    const QCPRange now = CH->xAxis->range();
    if (upper < now.upper) {
        CH->xAxis->setRangeLower(lower);
        CH->xAxis->setRangeUpper(upper);
    } else {
        CH->xAxis->setRangeUpper(upper);
        CH->xAxis->setRangeLower(lower);
    }
    RebuildStoredView();
}

void ChartView::RebuildStoredView() {
    if (FStored.isEmpty() || FRebuilding)
        return;
    FRebuilding = true;
    const qsizetype n = FStored.size();
    const QCPRange time = CH->xAxis->range();
    // The samples behind the visible range, one more on each side so the line runs to the edges.
    qsizetype first = 0;
    qsizetype last = n - 1;
    if (FStoredDt > 0) {
        first = std::clamp<qsizetype>(qsizetype(std::floor((time.lower - FStoredFirst) / FStoredDt)) - 1, 0, n - 1);
        last = std::clamp<qsizetype>(qsizetype(std::ceil((time.upper - FStoredFirst) / FStoredDt)) + 1, 0, n - 1);
    }
    const int columns = std::max(1, CH->axisRect()->width());
    QVector<QCPGraphData> points;
    const qsizetype count = last - first + 1;
    if (count <= 2 * qsizetype(columns)) {
        points.reserve(count);
        for (qsizetype k = first; k <= last; ++k)
            points.append(QCPGraphData(FStoredFirst + k * FStoredDt, FStored.at(k)));
    } else {
        points.reserve(2 * columns);
        const uint16_t* data = FStored.constData();
        for (int c = 0; c < columns; ++c) {
            const qsizetype from = first + count * c / columns;
            const qsizetype to = first + count * (c + 1) / columns; // exclusive
            if (from >= to)
                continue;
            qsizetype lo = from;
            qsizetype hi = from;
            for (qsizetype k = from + 1; k < to; ++k) {
                if (data[k] < data[lo])
                    lo = k;
                if (data[k] > data[hi])
                    hi = k;
            }
            // In time order, so the line runs through both.
            const qsizetype a = std::min(lo, hi);
            const qsizetype b = std::max(lo, hi);
            points.append(QCPGraphData(FStoredFirst + a * FStoredDt, data[a]));
            if (b != a)
                points.append(QCPGraphData(FStoredFirst + b * FStoredDt, data[b]));
        }
    }
    CH->graph(Curve)->data()->set(points, true);
    FRebuilding = false;
}

void ChartView::SetTitle(const QString& title) {
    QCPTextElement* element = findTitle(CH);
    if (element == nullptr) {
        CH->plotLayout()->insertRow(0);
        element = new QCPTextElement(CH, title);
        CH->plotLayout()->addElement(0, 0, element);
    } else {
        element->setText(title);
    }
    Replot();
}

void ChartView::Retranslate() {
    CH->graph(Curve)->setName(tr("Давление"));
    ApplyAxisTitles();
    FCursorButton->setText(tr("Курсоры"));
    FCursorButton->setToolTip(tr("Курсоры: щелчок ставит курсор, перетаскивание двигает его, Esc убирает оба"));
    FCursorButton->adjustSize();
    Replot();
}

void ChartView::Replot() {
    CH->replot(QCustomPlot::rpQueuedReplot);
}

// --- time window and scale -------------------------------------------------------------------------

void ChartView::SetSweep(double seconds) {
    CH->xAxis->setRange(0, seconds);
}

void ChartView::ScaleToSensor(uint32_t range) {
    FFitted = false;
    CH->yAxis->setRange(0, SensorScaleTop(range));
    ApplyAxisTitles();
}

int ChartView::FittedTop(double highest) {
    const double wanted = std::max(1.0, highest * 1.1);
    // A round multiple of a power of ten, close above the curve: a scale whose ticks read easily.
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        if (step * power >= wanted)
            return int(std::min(step * power, 1e9));
    }
    return int(std::min(10 * power, 1e9));
}

void ChartView::FitValueAxis(double highest) {
    if (!FFitted) {
        FSensorBarMax = sb_vert->Maximum();
        FSensorBarPage = sb_vert->PageSize();
        FSensorBarPos = sb_vert->Position();
    }
    const int top = FittedTop(highest);
    // Paging through a log fits it to the same scale again and again: nothing to redo then.
    if (FFitted && sb_vert->Maximum() == top && sb_vert->PageSize() == top && sb_vert->Position() == 0)
        return;
    FFitted = true;
    sb_vert->setMaximum(top);
    sb_vert->setPageSize(top);
    sb_vert->setPosition(0);
    CH->yAxis->setRange(0, top);
}

void ChartView::FitValueAxisToCurve(double highest) {
    // The drawn points hold the least and the greatest sample of every pixel column, so their
    // highest is the curve's highest over the time shown.
    bool found = false;
    const QCPRange range = CH->graph(Curve)->getValueRange(found);
    FitValueAxis(found ? std::max(highest, range.upper) : highest);
}

void ChartView::RestoreSensorScale() {
    if (!FFitted)
        return;
    FFitted = false;
    sb_vert->setMaximum(FSensorBarMax);
    sb_vert->setPageSize(FSensorBarPage);
    sb_vert->setPosition(FSensorBarPos);
    if (FSensorBarMax > 0)
        ApplyVertical(FSensorBarPos, FSensorBarPage);
}

void ChartView::ApplyAxisTitles() {
    const QString unit = FContext.Unit ? FContext.Unit() : QString();
    const QString x = tr("с");
    const QString y = unit.isEmpty() ? tr("бар") : unit;
    if (CH->xAxis->label() != x)
        CH->xAxis->setLabel(x);
    if (CH->yAxis->label() != y)
        CH->yAxis->setLabel(y);
}

void ChartView::SlideWindow(double end, double sweep) {
    CH->xAxis->setRange(end - sweep, end);
    // What lies more than 1.2 sweeps back goes: the curve keeps a full sweep and a little more,
    // whatever was cleared or added before, and its size stays level while samples come evenly.
    if (end > 1.2 * sweep)
        CH->graph(Curve)->data()->removeBefore(end - 1.2 * sweep);
}

void ChartView::AppendCurve(const QVector<double>& keys, const QVector<double>& values) {
    ClearCursors();
    FCurveSource.clear();
    // Live samples take the place of a stored curve, and are drawn on the sensor's scale.
    if (!FStored.isEmpty()) {
        FStored.clear();
        CH->graph(Curve)->data()->clear();
    }
    RestoreSensorScale();
    CH->graph(Curve)->addData(keys, values, true);
    Replot();
}

double ChartView::LastKey(int index) const {
    const QCPGraph* graph = CH->graph(index);
    if (!graph || graph->data()->isEmpty())
        return std::numeric_limits<double>::lowest();
    return (graph->data()->constEnd() - 1)->key;
}

int ChartView::PointCount(int index) const {
    const QCPGraph* graph = CH->graph(index);
    return graph ? graph->dataCount() : 0;
}

// --- overlay ---------------------------------------------------------------------------------------

void ChartView::CHBeforeReplot() {
    // The curve's pen is cosmetic, so its width is in device pixels: one logical pixel wide on a
    // high-density screen too, not a hairline.
    const qreal ratio = std::max<qreal>(1, CH->devicePixelRatioF());
    if (QCPGraph* curve = CH->graph(Curve); curve->pen().widthF() != ratio) {
        QPen pen = curve->pen();
        pen.setWidthF(ratio);
        curve->setPen(pen);
    }
    if (FContext.Connected())
        DrawLevelLine(StartLine, StartLevel);
    // The cursor button follows the curve: only one that stands still can be read.
    const bool allowed = CursorsAllowed();
    FCursorButton->setEnabled(allowed);
    if (!allowed) {
        FCursor[0].reset();
        FCursor[1].reset();
        FCursorDrag = -1;
        BufferCursorLayer(false);
        const QSignalBlocker quiet(FCursorButton);
        FCursorButton->setChecked(false);
        // Set at every replot while a curve runs: each change of the pointer's shape is a request to
        // the window system.
        if (CH->cursor().shape() != Qt::ArrowCursor)
            CH->setCursor(Qt::ArrowCursor);
    }
}

void ChartView::CHAfterDraw(QPainter* painter) {
    DrawOffScaleMark(painter);
    if (!FContext.Connected())
        return;
    const double left = CH->xAxis->range().lower;
    const QString level = tr("Уровень ") + QString::number(SE_Range->value());
    DrawSeriesText(painter, StartLine, 8, level, left, StartLevel);
    DrawMarker(painter, StartLine, 0, 0, 6, left, StartLevel);
    const int maximum = FContext.MeasuredMax();
    // Both captions stand above their lines; when the lines lie too close for that (at the start both
    // are at 0), the maximum's moves right of the level's so both can be read.
    const double levelY = CH->yAxis->coordToPixel(StartLevel);
    const double maxY = CH->yAxis->coordToPixel(maximum);
    int shift = 0;
    if (std::abs(levelY - maxY) < 8 + 7 + 4) {
        QFont font = CH->font();
        font.setPointSize(8);
        shift = QFontMetrics(font).horizontalAdvance(level) + 12;
    }
    DrawSeriesText(painter, MaxLine, 8, tr("Макс. ") + QString::number(maximum), left, maximum, shift);
}

void ChartView::DrawOffScaleMark(QPainter* painter) {
    // A live value above the top of the sensor's scale would be drawn off the plot: an arrow at the
    // top edge, where the curve leaves it, says so.
    const QCPGraph* curve = CH->graph(Curve);
    if (!FStored.isEmpty() || curve->data()->isEmpty())
        return;
    const QCPGraphData& last = *(curve->data()->constEnd() - 1);
    if (last.value <= CH->yAxis->range().upper)
        return;
    const QRect plot = CH->axisRect()->rect();
    const double x =
        std::clamp(CH->xAxis->coordToPixel(last.key), double(plot.left() + 6), double(plot.right() - 6));
    const int X = int(std::lround(x));
    const int Y = plot.top();
    QPolygon arrow;
    arrow << QPoint(X - 6, Y + 10) << QPoint(X, Y) << QPoint(X + 6, Y + 10);
    painter->save();
    painter->setPen(QPen(curve->pen().color(), 1));
    painter->setBrush(curve->pen().color());
    painter->drawPolygon(arrow);
    painter->restore();
}

void ChartView::DrawSeriesText(QPainter* painter, int index, int fontSize, const QString& text, double x,
                               double y, int shift) {
    QCPGraph* graph = CH->graph(index);
    if (graph == nullptr)
        return;
    const QPointF point = graph->coordsToPixels(x, y);
    QFont font = CH->font();
    font.setPointSize(fontSize);
    painter->save();
    painter->setFont(font);
    painter->setPen(graph->pen().color());
    const QPointF topLeft(point.x() + 12 + shift, point.y() - (fontSize + 7));
    painter->drawText(QRectF(topLeft, QSizeF(1000, 100)), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

void ChartView::DrawMarker(QPainter* painter, int index, int direction, int dx, int dy, double x, double y) {
    QCPGraph* graph = CH->graph(index);
    if (graph == nullptr)
        return;
    const QPointF point = graph->coordsToPixels(x, y);
    const int X = int(std::lround(point.x())) - dx;
    const int Y = int(std::lround(point.y())) - dy;
    QPolygon polygon;
    if (direction == 90)
        polygon << QPoint(X, Y) << QPoint(X + 12, Y) << QPoint(X + 12, Y + 6) << QPoint(X + 6, Y + 12)
                << QPoint(X, Y + 6);
    else
        polygon << QPoint(X, Y) << QPoint(X + 6, Y) << QPoint(X + 12, Y + 6) << QPoint(X + 6, Y + 12)
                << QPoint(X, Y + 12);
    const QColor colour = graph->pen().color();
    painter->save();
    painter->setPen(QPen(colour, 1, Qt::DotLine));
    painter->setBrush(colour);
    painter->drawPolygon(polygon);
    painter->restore();
}

// --- cursors ---------------------------------------------------------------------------------------

std::optional<std::pair<double, double>> ChartView::CurveSpan() const {
    if (!FStored.isEmpty())
        return std::make_pair(FStoredFirst, FStoredFirst + double(FStored.size() - 1) * FStoredDt);
    const QCPGraph* graph = CH->graph(Curve);
    if (graph == nullptr || graph->data()->isEmpty())
        return std::nullopt;
    return std::make_pair(graph->data()->constBegin()->key, (graph->data()->constEnd() - 1)->key);
}

bool ChartView::CursorsAllowed() const {
    return !(FContext.CurveRunning && FContext.CurveRunning()) && CurveSpan().has_value();
}

bool ChartView::CursorMode() const {
    return FCursorButton->isChecked();
}

void ChartView::SetCursorMode(bool on) {
    FCursorButton->setChecked(on && CursorsAllowed());
}

void ChartView::PlaceCursor(int index, double time) {
    const std::optional<std::pair<double, double>> span = CurveSpan();
    if ((index != 0 && index != 1) || !span)
        return;
    FCursor[index] = std::clamp(time, span->first, span->second);
    BufferCursorLayer(true);
    emit CursorsChanged();
    CursorLayerReplot();
}

void ChartView::ClearCursors() {
    FCursorDrag = -1;
    if (!CursorsShown())
        return;
    FCursor[0].reset();
    FCursor[1].reset();
    BufferCursorLayer(false);
    emit CursorsChanged();
    CursorLayerReplot();
}

void ChartView::BufferCursorLayer(bool buffered) {
    // A picture of its own lets a dragged cursor repaint alone; without cursors that picture would
    // only be cleared and blended over the chart at every replot.
    QCPLayer* layer = CH->layer(kCursorLayer);
    const QCPLayer::LayerMode mode = buffered ? QCPLayer::lmBuffered : QCPLayer::lmLogical;
    if (layer && layer->mode() != mode)
        layer->setMode(mode);
}

void ChartView::CursorLayerReplot() {
    // A buffered layer repaints alone once the chart has been drawn; before that the whole chart is.
    if (QCPLayer* layer = CH->layer(kCursorLayer); layer && layer->mode() == QCPLayer::lmBuffered)
        layer->replot();
    else
        Replot();
}

std::optional<double> ChartView::CurveValueAt(double time) const {
    if (!FStored.isEmpty()) {
        if (FStoredDt <= 0)
            return time == FStoredFirst ? std::optional<double>(FStored.first()) : std::nullopt;
        const double position = (time - FStoredFirst) / FStoredDt;
        const qsizetype last = FStored.size() - 1;
        // A hair beyond either end, from rounding, still reads the end sample.
        if (position < -1e-9 || position > double(last) + 1e-9)
            return std::nullopt;
        const qsizetype k = std::clamp<qsizetype>(qsizetype(std::floor(position)), 0, last);
        if (k == last)
            return double(FStored.at(last));
        const double f = std::clamp(position - double(k), 0.0, 1.0);
        return double(FStored.at(k)) + f * (double(FStored.at(k + 1)) - double(FStored.at(k)));
    }
    const QCPGraph* graph = CH->graph(Curve);
    if (graph == nullptr || graph->data()->isEmpty())
        return std::nullopt;
    const auto data = graph->data();
    if (time < data->constBegin()->key || time > (data->constEnd() - 1)->key)
        return std::nullopt;
    // The first point at or after time, and the one before it.
    auto after = std::lower_bound(data->constBegin(), data->constEnd(), time,
                                  [](const QCPGraphData& point, double t) { return point.key < t; });
    if (after->key == time || after == data->constBegin())
        return after->value;
    const auto before = after - 1;
    const double f = (time - before->key) / (after->key - before->key);
    return before->value + f * (after->value - before->value);
}

QString ChartView::CursorReadout() const {
    const QString unit = FContext.Unit ? FContext.Unit() : QString();
    const auto pressure = [&unit](double value) {
        return unit.isEmpty() ? QString::number(value, 'f', 1) : QString::number(value, 'f', 1) + QLatin1Char(' ') + unit;
    };
    QStringList lines;
    const char* names[2] = {"A", "B"};
    std::optional<double> values[2];
    for (int i = 0; i < 2; ++i) {
        if (!FCursor[i])
            continue;
        values[i] = CurveValueAt(*FCursor[i]);
        lines << tr("%1: %2 с, %3")
                     .arg(QLatin1String(names[i]), QString::number(*FCursor[i], 'f', 3),
                          values[i] ? pressure(*values[i]) : QStringLiteral("—"));
    }
    if (FCursor[0] && FCursor[1]) {
        const double dt = *FCursor[1] - *FCursor[0];
        lines << tr("Δt = %1 с, Δp = %2")
                     .arg(QString::number(dt, 'f', 3),
                          values[0] && values[1] ? pressure(*values[1] - *values[0]) : QStringLiteral("—"));
    }
    return lines.join(QLatin1Char('\n'));
}

void ChartView::DrawCursors(QPainter* painter) {
    if (!CursorsShown())
        return;
    const QRect area = CH->axisRect()->rect();
    QFont font = CH->font();
    font.setPointSize(8);
    painter->save();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < 2; ++i) {
        if (!FCursor[i])
            continue;
        const double x = CH->xAxis->coordToPixel(*FCursor[i]);
        if (x < area.left() - 1 || x > area.right() + 1)
            continue;
        painter->setPen(QPen(kCursorColours[i], 1, Qt::DashLine));
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const std::optional<double> value = CurveValueAt(*FCursor[i]);
        if (value) {
            const double y = CH->yAxis->coordToPixel(*value);
            painter->setPen(QPen(kCursorColours[i], 1));
            painter->setBrush(kCursorColours[i]);
            painter->drawEllipse(QPointF(x, y), 3, 3);
        }
        const QString label = QString::fromLatin1(i == 0 ? "A" : "B");
        painter->setPen(kCursorColours[i]);
        painter->drawText(QPointF(x + 3, area.top() + metrics.ascent() + 2), label);
    }
    // The readout in the top right corner of the plot, on a pale ground so the curve does not hide it.
    const QStringList lines = CursorReadout().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QRect box(area.right() - width - 12, area.top() + 4, width + 8, int(lines.size()) * metrics.height() + 6);
    painter->setPen(QPen(QColor(0x9c, 0xa3, 0xaf), 1));
    painter->setBrush(QColor(255, 255, 255, 230));
    painter->drawRect(box);
    painter->setPen(Qt::black);
    for (int k = 0; k < lines.size(); ++k)
        painter->drawText(QPointF(box.left() + 4, box.top() + 3 + metrics.ascent() + k * metrics.height()), lines[k]);
    painter->restore();
}

// --- dragging the start level ----------------------------------------------------------------------

void ChartView::CHMouseDown(QMouseEvent* event) {
    // With the cursor button down the mouse places and drags the cursors instead of the start level.
    if (CursorMode() && event->button() == Qt::LeftButton) {
        if (!CursorsAllowed())
            return;
        const double x = event->position().x();
        int pick = -1;
        double nearest = std::numeric_limits<double>::max();
        for (int i = 0; i < 2; ++i) {
            if (!FCursor[i])
                continue;
            const double distance = std::abs(CH->xAxis->coordToPixel(*FCursor[i]) - x);
            if (distance < nearest) {
                nearest = distance;
                pick = i;
            }
        }
        // Away from both: the first free cursor is placed; with both placed the nearer one moves.
        if (pick < 0 || nearest > kCursorGrip) {
            if (!FCursor[0])
                pick = 0;
            else if (!FCursor[1])
                pick = 1;
        }
        FCursorDrag = pick;
        PlaceCursor(pick, CH->xAxis->pixelToCoord(x));
        return;
    }
    if (!FContext.Connected())
        return;
    if (event->button() == Qt::LeftButton) {
        LevelDrag = true;
        CH->setCursor(Qt::SplitVCursor);
    }
    CHMouseMove(event);
}

void ChartView::CHMouseMove(QMouseEvent* event) {
    if (FCursorDrag >= 0) {
        PlaceCursor(FCursorDrag, CH->xAxis->pixelToCoord(event->position().x()));
        return;
    }
    if (!LevelDrag || !FContext.Connected())
        return;
    QCPGraph* line = CH->graph(StartLine);
    QCPAxis* axis = line != nullptr ? line->valueAxis() : CH->yAxis;
    StartLevel = axis->pixelToCoord(event->position().y());
    DrawLevelLine(StartLine, StartLevel);
    SE_Range->setValue(int(std::lround(StartLevel)));
    CH->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::CHMouseUp(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        LevelDrag = false;
        FCursorDrag = -1;
    }
}

// --- bars ------------------------------------------------------------------------------------------

void ChartView::sb_vertPositionChanged(int position) {
    ApplyVertical(position, sb_vert->PageSize());
}

void ChartView::sb_vertPageSizeChanged(int pageSize) {
    ApplyVertical(sb_vert->Position(), pageSize);
}

void ChartView::ApplyVertical(qint64 position, qint64 pageSize) {
    const qint64 maximum = sb_vert->Maximum();
    // Without a scale (no sensor chosen yet) there is nothing to map the bar onto: the axis stays.
    if (maximum <= 0)
        return;
    const qint64 a = position * (maximum - pageSize) / maximum;
    const qint64 top = maximum - a;
    CH->yAxis->setRange(double(top - pageSize), double(top));
    sb_vert->update();
    CH->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::sb_horizPositionChanged(int position) {
    ApplyHorizontal(position, sb_horiz->PageSize());
}

void ChartView::sb_horizPageSizeChanged(int pageSize) {
    ApplyHorizontal(sb_horiz->Position(), pageSize);
}

void ChartView::ApplyHorizontal(qint64 position, qint64 pageSize) {
    if (FContext.CurveRunning() || !i_lock_h_scroll)
        return;
    const qint64 minimum = sb_horiz->Minimum();
    const qint64 span = qint64(sb_horiz->Maximum()) - minimum;
    // An empty time range has nothing to scroll through: the axis stays.
    if (span <= 0)
        return;
    const qint64 a =
        std::llround(double(position - minimum) * double(span - pageSize) / double(span)) + minimum;
    CH->xAxis->setRange(a / 1000.0, (a + pageSize) / 1000.0);
    sb_horiz->update();
    CH->replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::ResetHorizScroll() {
    i_lock_h_scroll = false;
    const QCPRange time = CH->xAxis->range();
    const int minimum = int(std::trunc(time.lower * 1000));
    const int maximum = int(std::trunc(time.upper * 1000));
    sb_horiz->setMinimum(minimum);
    sb_horiz->setMaximum(maximum);
    sb_horiz->setPosition(minimum);
    sb_horiz->setPageSize(maximum - minimum);
    QCoreApplication::processEvents();
    i_lock_h_scroll = true;
}

// --- pictures --------------------------------------------------------------------------------------

QString ChartView::ReportPicturePath(const QString& name) const {
    const QString folder = JoinPath(FSettings.ScreenshotFolder(), QStringLiteral("Report"));
    return JoinPath(folder, QStringLiteral("Report_") + name + QStringLiteral(".bmp"));
}

bool ChartView::SaveReportPicture(const QString& name) {
    const QString path = ReportPicturePath(name);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return false;
    const QImage picture = ChartBitmap(640, 360);
    if (picture.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        bytes.clear();
    return !bytes.isEmpty() && WriteUserFile(path, bytes);
}

QImage ChartView::ChartBitmap(int width, int height) {
    const QImage image = CH->toPixmap(width, height).toImage();
    // Rendering lays the chart out at the picture's size; lay it out for the screen again, or the
    // mouse would be mapped through the picture's geometry until the next repaint.
    CH->replot(QCustomPlot::rpQueuedRefresh);
    return image;
}

// --- the comparison chart ---------------------------------------------------------------------------

namespace {
const QColor HiddenEntry(0x9c, 0xa3, 0xaf);
}

ComparisonChart::ComparisonChart(QWidget* parent)
    : QObject(parent), FPlot(new QCustomPlot(parent)), FOwnsPlot(parent == nullptr) {
    FPlot->setObjectName(QStringLiteral("chCompare"));
    // Only the legend answers the mouse.
    FPlot->setInteractions(QCP::Interactions());
    // The legend in a row of its own below the plot, one entry beside the other, so it never covers a
    // curve.
    FPlot->legend->setVisible(true);
    FPlot->axisRect()->insetLayout()->take(FPlot->legend);
    FPlot->plotLayout()->addElement(1, 0, FPlot->legend);
    FPlot->plotLayout()->setRowStretchFactor(1, 0.001);
    FPlot->legend->setFillOrder(QCPLegend::foColumnsFirst);
    FPlot->legend->setBorderPen(Qt::NoPen);
    FPlot->legend->setBrush(Qt::NoBrush);
    FPlot->legend->setIconSize(24, 12);
    FPlot->legend->setMargins(QMargins(4, 2, 4, 2));
    FPlot->xAxis->setRange(0, 10);
    FPlot->yAxis->setRange(0, 10);
    connect(FPlot, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent* event) {
                if (event->button() != Qt::LeftButton)
                    return;
                for (int i = 0; i < FPlot->graphCount(); ++i) {
                    if (FPlot->legend->itemWithPlottable(FPlot->graph(i)) == item) {
                        SetCurveVisible(i, !CurveVisible(i));
                        Replot();
                        emit CurveToggled(i, CurveVisible(i));
                        return;
                    }
                }
            });
}

ComparisonChart::~ComparisonChart() {
    if (FOwnsPlot)
        delete FPlot;
}

QWidget* ComparisonChart::Widget() const {
    return FPlot;
}

void ComparisonChart::SetAxisTitles(const QString& time, const QString& value) {
    FPlot->xAxis->setLabel(time);
    FPlot->yAxis->setLabel(value);
}

void ComparisonChart::SetCurves(const QList<Curve>& curves) {
    FPlot->clearGraphs();
    double first = 0;
    double last = 0;
    double top = 0;
    bool any = false;
    for (const Curve& curve : curves) {
        QCPGraph* graph = FPlot->addGraph();
        graph->setName(curve.name);
        // A smooth one-pixel pen: six curves of thousands of samples in a wider smooth pen take the
        // painter tens of milliseconds (stroked as one polyline each, seconds), a hairline a few.
        QPen pen(curve.colour, 1);
        pen.setCosmetic(true);
        graph->setPen(pen);
        graph->setAntialiased(true);
        graph->setAdaptiveSampling(true);
        graph->setData(curve.keys, curve.values, true);
        if (curve.keys.isEmpty())
            continue;
        const double from = std::max(curve.keys.constFirst(), -LeadIn);
        first = any ? std::min(first, from) : from;
        last = any ? std::max(last, curve.keys.constLast()) : curve.keys.constLast();
        top = std::max(top, *std::max_element(curve.values.cbegin(), curve.values.cend()));
        any = true;
    }
    if (!any || last <= first) {
        first = any ? first : 0;
        last = first + 10;
    }
    FPlot->xAxis->setRange(first, last);
    FPlot->yAxis->setRange(0, top > 0 ? top * 1.1 : 10);
}

int ComparisonChart::CurveCount() const {
    return FPlot->graphCount();
}

bool ComparisonChart::CurveVisible(int index) const {
    const QCPGraph* graph = FPlot->graph(index);
    return graph && graph->visible();
}

void ComparisonChart::SetCurveVisible(int index, bool visible) {
    QCPGraph* graph = FPlot->graph(index);
    if (!graph)
        return;
    graph->setVisible(visible);
    if (QCPPlottableLegendItem* entry = FPlot->legend->itemWithPlottable(graph))
        entry->setTextColor(visible ? FPlot->legend->textColor() : HiddenEntry);
}

QString ComparisonChart::CurveName(int index) const {
    const QCPGraph* graph = FPlot->graph(index);
    return graph ? graph->name() : QString();
}

int ComparisonChart::PointCount(int index) const {
    const QCPGraph* graph = FPlot->graph(index);
    return graph ? graph->dataCount() : 0;
}

QRect ComparisonChart::LegendEntryRect(int index) const {
    QCPGraph* graph = FPlot->graph(index);
    QCPPlottableLegendItem* entry = graph ? FPlot->legend->itemWithPlottable(graph) : nullptr;
    return entry ? entry->outerRect() : QRect();
}

void ComparisonChart::Replot() {
    FPlot->replot(QCustomPlot::rpQueuedReplot);
}

void ComparisonChart::Draw() {
    FPlot->replot(QCustomPlot::rpImmediateRefresh);
}

QImage ComparisonChart::Picture(int width, int height, double scale) {
    scale = scale > 0 ? scale : 1.0;
    const QImage image =
        FPlot->toPixmap(int(std::lround(width / scale)), int(std::lround(height / scale)), scale).toImage();
    // Lay it out for the screen again, as after the main chart's pictures.
    FPlot->replot(QCustomPlot::rpQueuedRefresh);
    return image;
}
