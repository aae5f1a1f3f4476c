// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CompareView.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Each cylinder slot is SlotHeight pixels tall. The name line runs from top+2 for 20 pixels, so it
// ends at 22, and the track starts below it at 26.
constexpr int SlotHeight = 48;
constexpr int TrackTop = 26;
constexpr int TrackHeight = 14;
constexpr int Swatch = 12;
const QColor TrackColour(0xee, 0xf2, 0xf7);
const QColor TrackBorder(0xcb, 0xd5, 0xe1);
const QColor MutedText(0x64, 0x74, 0x8b);
const QColor ThresholdMark(0x33, 0x41, 0x55);

// Returns the colour as a "#rrggbb" name, which the key's inline HTML style attributes need.
QString Html(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

} // namespace

CompareBars::CompareBars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CompareBars"));
    // The vertical policy is fixed, so the height is exactly what sizeHint gives: Count slots of
    // SlotHeight each.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The getters below read this stored copy at once, while update() only schedules a repaint from
// it.
void CompareBars::Show(const CylinderComparison& comparison) {
    FComparison = comparison;
    update();
}

QSize CompareBars::sizeHint() const {
    return {280, CylinderComparison::Count * SlotHeight};
}

QSize CompareBars::minimumSizeHint() const {
    return {200, CylinderComparison::Count * SlotHeight};
}

// The checks run in order. An unfinished cylinder shows no values at all. A finished one without a
// share shows only its maximum. Otherwise it shows maximum and share, with the below-threshold
// wording added when it is faulty.
QString CompareBars::SlotText(int number) const {
    const ComparedCylinder& c = FComparison.Cylinder(number);
    if (!c.finished)
        return tr("нет измерения");
    if (!c.share)
        return tr("%1 бар").arg(c.maximum);
    if (c.faulty)
        return tr("%1 бар · %2 % — ниже порога").arg(c.maximum).arg(*c.share);
    return tr("%1 бар · %2 %").arg(c.maximum).arg(*c.share);
}

QColor CompareBars::BarColour(int number) const {
    const ComparedCylinder& c = FComparison.Cylinder(number);
    // A default-constructed QColor is invalid, so callers can tell an empty slot by isValid().
    if (!c.finished)
        return {};
    return c.faulty ? clCilFaulty : clCilSound;
}

// number is 1-based, so slot n starts at (n-1)*SlotHeight. The track keeps a 4-pixel margin on
// each side and is never narrower than 10. For example, a widget 320 wide gives x 4 and width 312,
// at y (n-1)*48+26.
QRect CompareBars::TrackRect(int number) const {
    const int top = (number - 1) * SlotHeight;
    return QRect(4, top + TrackTop, std::max(10, width() - 8), TrackHeight);
}

QRect CompareBars::BarRect(int number) const {
    const ComparedCylinder& c = FComparison.Cylinder(number);
    if (!c.finished || !c.share)
        return {};
    const QRect track = TrackRect(number);
    // The share is clamped to 0..100, and the product is formed in 64 bits before the truncating
    // division. For example, track width 312 and share 75 give 312*75/100 = 234 pixels.
    const int filled = int(qint64(track.width()) * std::clamp(*c.share, 0, 100) / 100);
    // A share that rounds down to no pixels yields an empty rect rather than a zero-width one, so
    // paintEvent skips the fill.
    return filled > 0 ? QRect(track.left(), track.top(), filled, track.height()) : QRect();
}

void CompareBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont bold = font();
    bold.setBold(true);
    for (int n = 1; n <= CylinderComparison::Count; ++n) {
        const ComparedCylinder& c = FComparison.Cylinder(n);
        const int top = (n - 1) * SlotHeight;
        // The swatch is a Swatch-sized square 4 pixels in and 6 below the slot top. It is filled
        // in the cylinder's colour only once finished, but its outline is always drawn.
        const QRect swatch(4, top + 6, Swatch, Swatch);
        if (c.finished)
            painter.fillRect(swatch, CylinderComparison::Colour(n));
        painter.setPen(c.finished ? CylinderComparison::Colour(n).darker(130) : TrackBorder);
        painter.setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more to the right and bottom than
        // fillRect does. Shrinking by one keeps the outline on the swatch's own pixels.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));

        painter.setFont(bold);
        painter.setPen(c.finished ? palette().color(QPalette::WindowText) : MutedText);
        // The bold name (left-aligned) and the slot text (right-aligned) share one rect. It starts
        // 8 pixels right of the swatch and ends 4 pixels before the widget's right edge.
        const QRect line(swatch.right() + 8, top + 2, width() - swatch.right() - 12, 20);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, CylinderCompareView::CylinderName(n));
        painter.setFont(font());
        // The slot text pen is a darkened faulty colour for a faulty cylinder, normal text for a
        // finished one, and muted grey for an empty slot.
        painter.setPen(c.faulty     ? clCilFaulty.darker(120)
                       : c.finished ? palette().color(QPalette::WindowText)
                                    : MutedText);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, SlotText(n));

        const QRect track = TrackRect(n);
        if (!c.finished) {
            // An empty slot: the outline only, no bar of zero.
            painter.setPen(QPen(TrackBorder, 1, Qt::DashLine));
            painter.drawRect(track.adjusted(0, 0, -1, -1));
            continue;
        }
        // The background goes first and the bar over it; the border is drawn last so the bar never
        // covers it.
        painter.fillRect(track, TrackColour);
        if (const QRect bar = BarRect(n); !bar.isEmpty())
            painter.fillRect(bar, BarColour(n));
        painter.setPen(TrackBorder);
        painter.drawRect(track.adjusted(0, 0, -1, -1));
        // The threshold mark sits at the threshold's share of the track width, computed the same
        // way as BarRect's fill, so bar and mark share one scale. It reaches 3 pixels above and
        // below the track.
        const int mark =
            track.left() + int(qint64(track.width()) * std::clamp(FComparison.Threshold(), 0, 100) / 100);
        painter.setPen(QPen(ThresholdMark, 2));
        painter.drawLine(mark, track.top() - 3, mark, track.bottom() + 3);
    }
}

CylinderCompareView::CylinderCompareView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmCompare"));
    setSizeGripEnabled(true);
    // The chart takes the stretch on the left. The side column holds bars, key, threshold row and
    // note, with a stretch pushing them to the top.
    resize(1040, 560);
    auto* layout = new QHBoxLayout(this);
    FChart = std::make_unique<ComparisonChart>(this);
    FChart->Widget()->setMinimumSize(480, 320);
    layout->addWidget(FChart->Widget(), 1);

    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    FBars = new CompareBars(this);
    side->addWidget(FBars);
    FKey = new QLabel(this);
    FKey->setObjectName(QStringLiteral("lbCompareKey"));
    side->addWidget(FKey);
    auto* thresholdRow = new QHBoxLayout;
    FThresholdCaption = new QLabel(this);
    FThreshold = new QSpinBox(this);
    FThreshold->setObjectName(QStringLiteral("seFaultyShare"));
    // The share runs from 1 to 100 percent of the best cylinder, so the threshold can never be
    // zero.
    FThreshold->setRange(1, 100);
    FThreshold->setSuffix(QStringLiteral(" %"));
    FThresholdCaption->setBuddy(FThreshold);
    thresholdRow->addWidget(FThresholdCaption, 1);
    thresholdRow->addWidget(FThreshold);
    side->addLayout(thresholdRow);
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lbCompareNote"));
    FNote->setWordWrap(true);
    FNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FNote->setMaximumWidth(320);
    side->addWidget(FNote);
    side->addStretch(1);
    // The bars match the note's maximum width of 320, so the side column keeps one width.
    FBars->setFixedWidth(320);

    // A user change updates this dialog's copy and redraws the bars immediately, then tells the
    // owner through ThresholdChanged.
    connect(FThreshold, qOverload<int>(&QSpinBox::valueChanged), this, [this](int share) {
        FComparison.SetThreshold(share);
        FBars->Show(FComparison);
        emit ThresholdChanged(share);
    });
    // The chart reports toggles by curve index, and FCurveCylinder maps that index to a cylinder
    // number. An index outside the list gives 0 through QList::value, which matches no cylinder.
    connect(FChart.get(), &ComparisonChart::CurveToggled, this, [this](int index, bool visible) {
        const int number = FCurveCylinder.value(index);
        if (visible)
            FHidden.remove(number);
        else
            FHidden.insert(number);
    });
    // Retranslate ends by calling Show(FComparison), so construction also fills bars, chart and
    // note from the default comparison.
    Retranslate();
}

CylinderCompareView::~CylinderCompareView() = default;

QString CylinderCompareView::CylinderName(int number) {
    return tr("Цилиндр %1").arg(number);
}

// Only cylinders with a curve contribute, in Cylinders() order. Show relies on this order to map
// chart indices back to cylinder numbers.
QList<ComparisonChart::Curve> CylinderCompareView::Curves(const CylinderComparison& comparison) {
    QList<ComparisonChart::Curve> curves;
    for (const ComparedCylinder& c : comparison.Cylinders()) {
        if (c.curve)
            curves.append({CylinderName(c.number), CylinderComparison::Colour(c.number), c.curve->keys,
                           c.curve->values});
    }
    return curves;
}

void CylinderCompareView::SetAxisTitles(ComparisonChart& chart) {
    chart.SetAxisTitles(tr("Время от первого такта сжатия, с"), tr("Давление, бар"));
}

// The picture uses a separate chart, so curves hidden in the dialog never affect it.
QImage CylinderCompareView::Picture(const CylinderComparison& comparison, int width, int height,
                                    double scale) {
    ComparisonChart chart;
    SetAxisTitles(chart);
    chart.SetCurves(Curves(comparison));
    return chart.Picture(width, height, scale);
}

void CylinderCompareView::Show(const CylinderComparison& comparison) {
    FComparison = comparison;
    {
        // The blocker stops setValue from emitting valueChanged. Otherwise showing a comparison
        // would fire ThresholdChanged as if the user had picked the share.
        const QSignalBlocker quiet(FThreshold);
        FThreshold->setValue(comparison.Threshold());
    }
    FBars->Show(FComparison);
    // The curves are set before the loop so that SetCurveVisible indices refer to the new curves.
    // The loop skips exactly the cylinders Curves skips, keeping curve i paired with
    // FCurveCylinder[i].
    FChart->SetCurves(Curves(FComparison));
    FCurveCylinder.clear();
    // present collects the numbers that have a curve now. A hidden number survives only while
    // every Show finds its curve.
    QSet<int> present;
    for (const ComparedCylinder& c : FComparison.Cylinders()) {
        if (!c.curve)
            continue;
        FChart->SetCurveVisible(int(FCurveCylinder.size()), !FHidden.contains(c.number));
        FCurveCylinder.append(c.number);
        present.insert(c.number);
    }
    // A cylinder measured again comes back shown.
    FHidden.intersect(present);
    FChart->Replot();
    ShowNote();
}

QString CylinderCompareView::Note() const {
    return FNote->text();
}

// The first line either says nothing is finished or explains the alignment at the start level.
// Then each cylinder adds at most one line: its error if it has one, otherwise a remark when its
// curve never rose above the start level.
void CylinderCompareView::ShowNote() {
    QStringList lines;
    if (FComparison.FinishedCount() == 0)
        lines << tr("Нет законченных цилиндров: измерьте цилиндры или откройте измерение из истории.");
    else
        lines << tr("Кривые совмещены по первому такту сжатия: t = 0 — первый подъём выше уровня старта %1.")
                     .arg(FComparison.StartLevel());
    for (const ComparedCylinder& c : FComparison.Cylinders()) {
        if (!c.error.isEmpty())
            lines << CylinderName(c.number) + QStringLiteral(": ") + c.error;
        else if (c.curve && !c.curve->rose)
            lines << tr("%1: кривая не поднималась выше уровня старта, показана от начала.")
                         .arg(CylinderName(c.number));
    }
    // The lines are joined with newlines; the label word-wraps each line within its width.
    FNote->setText(lines.join(QLatin1Char('\n')));
}

void CylinderCompareView::Retranslate() {
    // This runs from the constructor and on every LanguageChange. Each translated text is
    // HTML-escaped before it goes into the key's rich text.
    setWindowTitle(tr("Сравнение цилиндров"));
    FThresholdCaption->setText(tr("Порог исправности, % от лучшего"));
    FThreshold->setToolTip(
        tr("Цилиндр, давление которого ниже этой доли от лучшего цилиндра, отмечается как неисправный"));
    // The key also says in words what the colours say.
    FKey->setText(
        QStringLiteral(
            "<span style=\"color:%1\">■</span> %2 &nbsp; <span style=\"color:%3\">■</span> %4 &nbsp; "
            "<span style=\"color:%5\">┃</span> %6")
            .arg(Html(clCilSound), tr("исправен").toHtmlEscaped(), Html(clCilFaulty),
                 tr("ниже порога").toHtmlEscaped(), Html(ThresholdMark), tr("порог").toHtmlEscaped()));
    // The axis titles are set on this dialog's own chart. Picture sets them on its temporary chart
    // the same way.
    SetAxisTitles(*FChart);
    // The names on the chart and the bars follow the language.
    Show(FComparison);
}

// The dialog retranslates before QDialog sees the event.
void CylinderCompareView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}
