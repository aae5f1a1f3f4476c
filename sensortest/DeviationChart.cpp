// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/DeviationChart.h"

#include <QEvent>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {
const char* const TitleName = "deviationTitle";
// Room beside the first and last point for their labels, in setpoint steps.
constexpr double Margin = 0.4;
const QColor SeriesColour(0xdc, 0x26, 0x26);
const QColor WithinColour(0x16, 0xa3, 0x4a);
const QColor OutsideColour(0xb9, 0x1c, 0x1c);
constexpr qsizetype ThinLineFrom = 40; // points

// A step of 1, or the next of 2, 5, 10, 20, 50 … that keeps about ten grid lines on the range.
double GridStep(double span) {
    double step = 1;
    for (int k = 0; span / step > 12; ++k)
        step *= k % 3 == 1 ? 2.5 : 2;
    return step;
}
} // namespace

DeviationChart::DeviationChart(QWidget* parent) : QWidget(parent), FPlot(new QCustomPlot(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPlot);
    FPlot->setObjectName(QStringLiteral("CH_GrafPlot"));
    FPlot->setInteractions(QCP::Interactions());
    FPlot->legend->setVisible(false);
    FPlot->plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(FPlot, QString(), QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    title->setObjectName(QLatin1String(TitleName));
    FPlot->plotLayout()->addElement(0, 0, title);

    // The band lies under the grid and the points.
    FPlot->addLayer(QStringLiteral("band"), FPlot->layer(QStringLiteral("grid")), QCustomPlot::limBelow);
    FBand = new QCPItemRect(FPlot);
    FBand->setLayer(QStringLiteral("band"));
    FBand->setPen(QPen(WithinColour, 1, Qt::DashLine));
    FBand->setBrush(QColor(WithinColour.red(), WithinColour.green(), WithinColour.blue(), 36));
    for (QCPItemPosition* corner : {FBand->topLeft, FBand->bottomRight}) {
        corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
        corner->setTypeY(QCPItemPosition::ptPlotCoords);
    }

    FSeries = FPlot->addGraph();
    FSeries->setPen(QPen(SeriesColour, 2));
    FWithin = FPlot->addGraph();
    FWithin->setLineStyle(QCPGraph::lsNone);
    FWithin->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, WithinColour, Qt::white, 8));
    FOutside = FPlot->addGraph();
    FOutside->setLineStyle(QCPGraph::lsNone);
    FOutside->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, OutsideColour, OutsideColour, 10));
    for (QCPAxis* axis : {FPlot->xAxis, FPlot->yAxis}) {
        axis->grid()->setPen(QPen(QColor(0x94, 0xa3, 0xb8), 1, Qt::DashDotLine));
        axis->grid()->setSubGridVisible(false);
    }
    FPlot->xAxis->setTickLabelRotation(90);
    FPlot->xAxis->setRange(-Margin, FBottomMax + Margin);
    ApplyRange();
    Retranslate();
}

void DeviationChart::ApplyTicks() {
    for (QCPAxis* axis : {FPlot->xAxis, FPlot->yAxis}) {
        QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
        // A step of 1; a wide range thins the labels to what can be read.
        ticker->setTickStep(GridStep(axis->range().size()));
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        axis->setTicker(ticker);
    }
}

void DeviationChart::Retranslate() {
    if (auto* title = FPlot->findChild<QCPTextElement*>(QLatin1String(TitleName)))
        title->setText(tr("Отклонение"));
    FSeries->setName(tr("Давление"));
    FPlot->replot();
}

void DeviationChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}

double DeviationChart::VerticalRange(double tolerance, const QList<DeviationPoint>& points) {
    double worst = 0;
    for (const DeviationPoint& point : points)
        worst = std::max(worst, std::abs(point.y));
    if (worst <= tolerance)
        return tolerance;
    // Beyond the band: room above the farthest point for its label.
    return std::ceil(worst + std::max(1.0, worst * 0.1));
}

void DeviationChart::ApplyRange() {
    const double range = VerticalRange(FTolerance, FPoints);
    FPlot->yAxis->setRange(-range, range);
    FBand->topLeft->setCoords(0, FTolerance);
    FBand->bottomRight->setCoords(1, -FTolerance);
    ApplyTicks();
}

void DeviationChart::SetToleranceAxis(int t) {
    FTolerance = t;
    ApplyRange();
    FPlot->replot();
}

void DeviationChart::SetBottomMax(double maximum) {
    // One setpoint (or none) would make a range of no width, which the chart cannot show.
    FBottomMax = std::max(maximum, 1.0);
    FPlot->xAxis->setRange(-Margin, FBottomMax + Margin);
    ApplyTicks();
    ApplyLabels();
    FPlot->replot();
}

void DeviationChart::Clear() {
    SetPoints({});
}

void DeviationChart::SetPoints(const QList<DeviationPoint>& points) {
    FPoints = points;
    QVector<double> x, y, withinX, withinY, outsideX, outsideY;
    for (const DeviationPoint& point : points) {
        x << point.x;
        y << point.y;
        (point.outside ? outsideX : withinX) << point.x;
        (point.outside ? outsideY : withinY) << point.y;
    }
    FSeries->setData(x, y, true);
    // A wide smoothed line is stroked anew at every redraw, which many points close together make slow;
    // they read as well joined by a thin one.
    FSeries->setPen(QPen(SeriesColour, points.size() > ThinLineFrom ? 1 : 2));
    FWithin->setData(withinX, withinY, true);
    FOutside->setData(outsideX, outsideY, true);

    while (FLabels.size() > points.size())
        FPlot->removeItem(FLabels.takeLast());
    while (FLabels.size() < points.size()) {
        auto* text = new QCPItemText(FPlot);
        text->setClipToAxisRect(false);
        text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        text->setPadding(QMargins(0, 0, 0, 6));
        FLabels << text;
    }
    const QFont font = FPlot->font();
    QFont bold = font;
    bold.setBold(true);
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCPItemText* text = FLabels[i];
        text->position->setCoords(points[i].x, points[i].y);
        text->setText(points[i].label);
        text->setColor(points[i].outside ? OutsideColour : SeriesColour);
        text->setFont(points[i].outside ? bold : font);
    }
    ApplyRange();
    ApplyLabels();
    FPlot->replot();
}

void DeviationChart::ApplyLabels() {
    // Labels closer together than their width would cover each other: then only the points outside the
    // band, the ones to look at, keep theirs.
    const QFontMetrics metrics(FPlot->font());
    int widest = 0;
    for (const DeviationPoint& point : FPoints)
        widest = std::max(widest, metrics.horizontalAdvance(point.label));
    const double width = FPlot->axisRect()->width() > 0 ? FPlot->axisRect()->width() : FPlot->width();
    const bool crowded = width / std::max(1.0, FPlot->xAxis->range().size()) < widest + 4;
    for (qsizetype i = 0; i < FLabels.size() && i < FPoints.size(); ++i)
        FLabels[i]->setVisible(!crowded || FPoints[i].outside);
}

void DeviationChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyLabels();
}

int DeviationChart::PointCount() const {
    return int(FPoints.size());
}

DeviationChartData DeviationChart::Data() const {
    DeviationChartData data;
    data.leftMin = FPlot->yAxis->range().lower;
    data.leftMax = FPlot->yAxis->range().upper;
    data.bottomMin = 0;
    data.bottomMax = FBottomMax;
    data.tolerance = FTolerance;
    data.points = FPoints;
    data.title = tr("Отклонение");
    return data;
}
