// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Playback.h"

#include "core/UserFile.h"
#include "live/ChartView.h"
#include "logs/BinLog.h"
#include "logs/CsvExport.h"
#include "logs/MeasurementRecovery.h"

#include "widgets/FindControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <qcustomplot.h>
#include <stdexcept>

namespace {

// A held paging button waits FirstRepeatMs before its first repeat, then repeats every RepeatMs.
constexpr int FirstRepeatMs = 500;
constexpr int RepeatMs = 100;

} // namespace

// fTime receives the file's span even when the slice is empty.
uint16_t BinToChart(ChartView& chart, const QString& patch, uint32_t& fTime, uint32_t tMin, uint32_t tMax) {
    const BinLogSlice slice = ReadBinSlice(patch, tMin, tMax);
    fTime = slice.spanMs;
    uint16_t maximum = slice.maximum;
    if (slice.samples.isEmpty()) {
        // Nothing to show: the axis stays as it is rather than collapse to a point.
        chart.ClearSeries(ChartView::Curve);
        return maximum;
    }
    // The axis starts at the first sample's index times dt. For example, index 250 with dt 4 gives
    // 1000. The end is never taken below the start.
    const double first = double(slice.first) * slice.dt;
    chart.ShowStoredCurve(slice.samples, first, slice.dt, patch);
    chart.SetTimeRange(first, std::max(slice.endTime, first));
    // An unfinished header holds no maximum (its 65535 is none): the highest sample shown stands for it.
    if (slice.unfinished) {
        // The maximum of the shown range is clamped to 0..65535, so the cast to uint16_t cannot
        // wrap.
        bool found = false;
        maximum = uint16_t(
            std::clamp(chart.Chart()->graph(ChartView::Curve)->getValueRange(found).upper, 0.0, 65535.0));
    }
    // A stored curve is drawn on a scale that fits it, whatever sensor is chosen: the whole curve's
    // maximum keeps the scale still while its slices are paged through.
    chart.FitValueAxisToCurve(slice.unfinished ? 0 : maximum);
    return maximum;
}

PressurePlayback::PressurePlayback(QWidget& window, LiveState& state, ChartView& chart, QObject* parent)
    : QObject(parent), FState(state), FChart(chart), FPanel(FindControl<QWidget>(window, "p_graf_pressure_scroll", "The playback")),
      FBack(FindControl<QAbstractButton>(window, "sSpeedButton6", "The playback")), FForward(FindControl<QAbstractButton>(window, "sSpeedButton7", "The playback")),
      FPrevTimer(FindControl<QTimer>(window, "t_page_prev", "The playback")), FNextTimer(FindControl<QTimer>(window, "t_page_next", "The playback")) {
    connect(FindControl<QAbstractButton>(window, "sSpeedButton9", "The playback"), &QAbstractButton::clicked, this,
            &PressurePlayback::sSpeedButton9Click);
    connect(FindControl<QAbstractButton>(window, "sSpeedButton8", "The playback"), &QAbstractButton::clicked, this,
            &PressurePlayback::sSpeedButton8Click);
    connect(FBack, &QAbstractButton::clicked, this, &PressurePlayback::sSpeedButton6Click);
    connect(FForward, &QAbstractButton::clicked, this, &PressurePlayback::sSpeedButton7Click);
    connect(FPrevTimer, &QTimer::timeout, this, &PressurePlayback::t_page_prevTimer);
    connect(FNextTimer, &QTimer::timeout, this, &PressurePlayback::t_page_nextTimer);
    // Holding a paging button repeats it: mouse down and up seen on the buttons themselves.
    FBack->installEventFilter(this);
    FForward->installEventFilter(this);
    // Both timers start stopped, so a repeat runs only while a button is held.
    FPrevTimer->stop();
    FNextTimer->stop();
}

bool PressurePlayback::eventFilter(QObject* watched, QEvent* event) {
    // Events from any other object pass through untouched.
    QTimer* timer = watched == FBack ? FPrevTimer : watched == FForward ? FNextTimer : nullptr;
    if (timer && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        timer->setInterval(FirstRepeatMs);
        timer->start();
    } else if (timer && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        timer->stop();
        // Releasing the button resets the step counter, so the next hold starts again with small
        // steps.
        i_pressure_next_time = 0;
        FChart.ResetHorizScroll();
    }
    // The base filter lets the event through, so the button still emits clicked. A release within
    // 500 ms stops the timer before its first tick, and a short click moves one step only.
    return QObject::eventFilter(watched, event);
}

void PressurePlayback::LogPressureToChart(const QString& patch) {
    const QString file = QDir(patch).filePath(QStringLiteral("Pressure.pres"));
    FState.MeasuredMax = 0;
    i_pressure_pos = 0;
    // The slice is one sweep long. A 10 s sweep gives 10000 ms, so the first read covers [0,
    // 10000].
    i_pressure_max = FState.SweepTime * 1000;
    if (QFileInfo::exists(file)) {
        i_pressure_patch = file;
        FState.MeasuredMax = BinToChart(FChart, file, i_bin_time, 0, uint32_t(i_pressure_max));
        FChart.ResetHorizScroll();
        // The warning appears only for an unfinished log, and only when Notice is set.
        if (!BinLogFinished(file) && Notice)
            Notice(tr("Журнал %1 не дописан: его запись прервалась. Отсчёты показаны с частотой записи, по "
                      "%2 мс.")
                       .arg(QDir::toNativeSeparators(file))
                       .arg(LiveSamplePeriodMs));
        FPanel->setVisible(true);
        FState.i_press_history_ok = true;
    } else {
        // When the file is missing, the panel's visibility and the curve on the chart are not
        // changed here.
        i_pressure_patch.clear();
        FState.i_press_history_ok = false;
    }
    FChart.Replot();
}

void PressurePlayback::LogPressureScroll(int pos, int max) {
    // A path that no longer exists, or an empty one after Forget, draws nothing. The returned
    // maximum is discarded, so MeasuredMax keeps the whole log's value while paging.
    if (!QFileInfo::exists(i_pressure_patch))
        return;
    BinToChart(FChart, i_pressure_patch, i_bin_time, uint32_t(pos), uint32_t(pos) + uint32_t(max));
}

void PressurePlayback::Redraw() {
    LogPressureScroll(i_pressure_pos, i_pressure_max);
    FChart.Replot();
}

void PressurePlayback::sSpeedButton9Click() {
    i_pressure_pos = 0;
    Redraw();
    FChart.ResetHorizScroll();
}

void PressurePlayback::sSpeedButton8Click() {
    // The window jumps so that it ends at the file's end. A 25000 ms file with a 10000 ms window
    // gives 15000; a file shorter than the window gives 0.
    i_pressure_pos = std::max<qint64>(0, qint64(i_bin_time) - i_pressure_max);
    Redraw();
    FChart.ResetHorizScroll();
}

void PressurePlayback::sSpeedButton6Click() {
    i_pressure_pos = std::max(0, i_pressure_pos - 100);
    Redraw();
}

void PressurePlayback::sSpeedButton7Click() {
    // A step is refused if the window would pass the file's end. For example, with 25000, 10000
    // and position 14950, the sum is 25050, so the position stays.
    if (qint64(i_pressure_pos) + 100 + i_pressure_max > qint64(i_bin_time))
        return;
    i_pressure_pos += 100;
    Redraw();
}

void PressurePlayback::t_page_nextTimer() {
    FNextTimer->setInterval(RepeatMs);
    const int old = i_pressure_pos;
    int step = 100;
    // Steps grow only while at least 1.2 windows of log lie beyond the position. Ticks at counts
    // 0..5 move 100, counts 6..10 move 500, counts 11..15 move 1000, and later counts move 1500.
    if (double(i_bin_time) >= 1.2 * i_pressure_max + i_pressure_pos && i_pressure_next_time > 5)
        step = i_pressure_next_time > 15 ? 1500 : i_pressure_next_time > 10 ? 1000 : 500;
    i_pressure_pos += step;
    ++i_pressure_next_time;
    if (qint64(i_pressure_pos) + i_pressure_max > qint64(i_bin_time))
        i_pressure_pos = old;
    Redraw();
}

void PressurePlayback::t_page_prevTimer() {
    FPrevTimer->setInterval(RepeatMs);
    int step = 100;
    // Paging back has no remaining-length check; the position is floored at 0 below.
    if (i_pressure_next_time > 5)
        step = i_pressure_next_time > 15 ? 1500 : i_pressure_next_time > 10 ? 1000 : 500;
    i_pressure_pos = std::max(0, i_pressure_pos - step);
    ++i_pressure_next_time;
    Redraw();
}

void PressurePlayback::open_binAccept(const QString& file) {
    const BinLogData log = ReadLegacyBinLog(file);
    FChart.ClearSeries(ChartView::Curve);
    FChart.ShowStoredCurve(log.samples, 0, log.dt, file);
    const double end = double(log.samples.size()) * log.dt;
    // The time axis is set only for a non-empty log with a positive length. The axis fit is
    // skipped for an empty log, and MeasuredMax is not touched.
    if (!log.samples.isEmpty() && end > 0)
        FChart.SetTimeRange(0, end);
    if (!log.samples.isEmpty())
        FChart.FitValueAxisToCurve(0);
    FChart.Replot();
}

QString PressurePlayback::ShownFile() const {
    return FChart.CurveSource();
}

void PressurePlayback::ExportShownCurve(const QString& target) const {
    const QString shown = ShownFile();
    if (shown.isEmpty())
        throw std::runtime_error(tr("На графике нет кривой из файла.").toStdString());
    // The file's identity is compared, not just its path text, so the shown log is never
    // overwritten.
    if (IsSameFile(shown, target))
        throw std::runtime_error(tr("Нельзя записать CSV в %1: это сам файл журнала. Файл оставлен как был.")
                                     .arg(QDir::toNativeSeparators(target))
                                     .toStdString());
    // A failed read leaves no half file behind.
    UserFileWriter out(target);
    if (!out.open())
        throw std::runtime_error(
            tr("Не удалось записать %1: %2").arg(QDir::toNativeSeparators(target), out.errorString()).toStdString());
    // If ExportCsv throws, commit is never reached.
    ExportCsv(shown, out.device());
    if (!out.commit())
        throw std::runtime_error(
            tr("Не удалось записать %1: %2").arg(QDir::toNativeSeparators(target), out.errorString()).toStdString());
}

void PressurePlayback::Forget() {
    // Only the path is cleared. The history flag and the panel stay as they are, and later
    // scrolling does nothing because an empty path does not exist.
    i_pressure_patch.clear();
}
