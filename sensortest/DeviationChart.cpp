// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/DeviationChart.h"

#include "sensortest/TestReport.h"

#include <QEvent>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {
const char* const TitleName = "deviationTitle";
// Room beside the first and last point for their labels, in setpoint steps.
constexpr double Margin = 0.4;
}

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
    FSeries = FPlot->addGraph();
    FSeries->setPen(QPen(QColor(0xdc, 0x26, 0x26), 2));
    FSeries->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QColor(0xdc, 0x26, 0x26), Qt::white, 7));
    for (QCPAxis* axis : {FPlot->xAxis, FPlot->yAxis}) {
        axis->grid()->setPen(QPen(QColor(0x94, 0xa3, 0xb8), 1, Qt::DashDotLine));
        axis->grid()->setSubGridVisible(false);
    }
    FPlot->xAxis->setTickLabelRotation(90);
    FPlot->xAxis->setRange(-Margin, FBottomMax + Margin);
    FPlot->yAxis->setRange(-5, 5);
    ApplyTicks();
    Retranslate();
}

void DeviationChart::ApplyTicks() {
    for (QCPAxis* axis : {FPlot->xAxis, FPlot->yAxis}) {
        QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
        // A step of 1; a wide range thins the labels to what can be read.
        const double span = axis->range().size();
        ticker->setTickStep(span > 12 ? std::ceil(span / 10) : 1.0);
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

void DeviationChart::SetToleranceAxis(int t) {
    FPlot->yAxis->setRange(-t, t);
    ApplyTicks();
    FPlot->replot();
}

void DeviationChart::SetBottomMax(double maximum) {
    // One setpoint (or none) would make a range of no width, which the chart cannot show.
    FBottomMax = std::max(maximum, 1.0);
    FPlot->xAxis->setRange(-Margin, FBottomMax + Margin);
    ApplyTicks();
    FPlot->replot();
}

void DeviationChart::Clear() {
    FSeries->data()->clear();
    FPoints.clear();
    FPlot->clearItems();
    FPlot->replot();
}

void DeviationChart::AddPoint(int index, int setpoint, int reading) {
    const double y = double(reading) - double(setpoint);
    const QString label = QString::asprintf("%d(%d)", setpoint, reading);
    FSeries->addData(index, y);
    FPoints.append({label, y});
    auto* text = new QCPItemText(FPlot);
    text->setClipToAxisRect(false);
    text->position->setCoords(index, y);
    text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    text->setText(label);
    text->setColor(QColor(0xdc, 0x26, 0x26));
    text->setPadding(QMargins(0, 0, 0, 6));
    FPlot->replot();
}

int DeviationChart::PointCount() const {
    return FPoints.size();
}

DeviationChartData DeviationChart::Data() const {
    DeviationChartData data;
    data.leftMin = FPlot->yAxis->range().lower;
    data.leftMax = FPlot->yAxis->range().upper;
    data.bottomMin = 0;
    data.bottomMax = FBottomMax;
    data.points = FPoints;
    data.title = tr("Отклонение");
    return data;
}
