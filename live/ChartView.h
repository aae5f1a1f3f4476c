// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

class ChartOverlay;
class CursorLayer;
class ProgramSettings;
class QCustomPlot;
class QMouseEvent;
class QPainter;
class QSpinBox;
class QToolButton;
class QWidget;
class ZoomScrollBar;

// The main window's pressure chart, and the one place that drives the chart library: six series
// addressed by index, the time window (the sweep, or the last sweep of a running curve), the pressure
// axis scaled to the sensor, the start-level and maximum lines with their captions and the start-level
// arrow drawn over the plot while an instrument is connected, dragging the start level with the mouse,
// the two bars that zoom and scroll the axes, and the chart as a picture.
class ChartView : public QObject {
    Q_OBJECT
public:
    // Series by index.
    enum Series { Curve = 0, Companion = 1, Spare = 2, StartLine = 3, MaxLine = 4, Spare2 = 5 };

    struct Context {
        std::function<bool()> Connected;           // the main firmware is connected
        std::function<bool()> CurveRunning;        // the live curve runs (the horizontal bar is ignored)
        std::function<int()> MeasuredMax;          // the highest value measured, for the maximum caption
        std::function<QString()> Unit;             // the pressure unit of the chosen sensor, for the cursors
    };

    // Lays out the six series and the title on an empty chart.
    ChartView(QCustomPlot* ch, ZoomScrollBar* sb_vert, ZoomScrollBar* sb_horiz, QSpinBox* SE_Range,
              Context context, const ProgramSettings& settings, QObject* parent = nullptr);
    ~ChartView() override;

    QCustomPlot* Chart() const { return CH; }
    ZoomScrollBar* VerticalBar() const { return sb_vert; }
    ZoomScrollBar* HorizontalBar() const { return sb_horiz; }

    double StartLevel = 0;       // the start level as drawn
    bool LevelDrag = false;      // a left-button drag of the start level is in progress
    bool i_lock_h_scroll = true; // false while the horizontal bar is being reset

    void DrawLevelLine(int index, double level);
    void ClearSeries(int index);
    void ResetHorizScroll();
    void SetTitle(const QString& title);
    // Series names in the current language.
    void Retranslate();

    // The axes change without a repaint: the caller repaints once when all is set (a repaint asked
    // for early would be drawn by any event processing in between, and then again).
    // The time axis from 0 to the sweep.
    void SetSweep(double seconds);
    // The pressure axis from 0 to the sensor's range with 20 % headroom above it.
    void ScaleToSensor(uint32_t range);
    // Back to the scale the sensor gave the bar before a stored curve was fitted; nothing when none was.
    void RestoreSensorScale();
    static int SensorScaleTop(uint32_t range) { return int(range + range * 20 / 100); }
    // A running curve past its first sweep: the window shows the last sweep up to end, and points
    // older than 1.2 sweeps before end are dropped.
    void SlideWindow(double end, double sweep);
    // Appends samples with ascending times to the curve.
    void AppendCurve(const QVector<double>& keys, const QVector<double>& values);
    int PointCount(int index) const;
    // Time of the series' last point; the lowest number when it has none.
    double LastKey(int index) const;
    // Repaints at the next frame; several calls before it make one repaint.
    void Replot();

    // A stored curve as the curve series: samples dt seconds apart from firstTime, kept as they are
    // (16 bits each, millions of them for a long log). The series holds at most the least and the
    // greatest sample behind each pixel column of the visible time range, worked out again whenever
    // the time axis moves. Live samples or clearing the curve end it.
    // source names the file the curve comes from, for the export.
    void ShowStoredCurve(QVector<uint16_t> samples, double firstTime, double dt,
                         const QString& source = QString());
    bool HasStoredCurve() const { return !FStored.isEmpty(); }
    // The file whose curve the chart shows now; empty while it shows none (a live curve, nothing). The
    // curve cleared, live samples or another stored curve change it.
    QString CurveSource() const { return FCurveSource; }
    // The curve just drawn is that of file (a live cylinder once its file is finished).
    void SetCurveSource(const QString& file) { FCurveSource = file; }

    // The pressure axis fitted to a stored curve whose highest value is highest (a tenth above it,
    // rounded up to a round number), through the vertical bar, so zooming works on the fitted scale.
    // The sensor's own scale comes back when the curve is cleared, live samples arrive or the sensor is
    // applied again.
    void FitValueAxis(double highest);
    // The same, to the highest of highest and the curve as drawn now.
    void FitValueAxisToCurve(double highest);
    bool ValueAxisFitted() const { return FFitted; }
    static int FittedTop(double highest);
    // The axis titles: seconds and the pressure unit of the chosen sensor.
    void ApplyAxisTitles();
    // Bytes the curve takes: the stored samples and the points the series draws.
    qint64 CurveBytes() const;
    // The time axis set to [lower, upper]; the lower bound is moved first when the range goes down,
    // the upper first when it goes up, so that the lower never exceeds the upper in between.
    void SetTimeRange(double lower, double upper);

    // The chart as a picture for the report: "Report_" + name + ".bmp", 640 x 360, in the folder
    // "Report" below the screenshot folder (created, one level, when missing). Returns false when the
    // picture could not be written.
    bool SaveReportPicture(const QString& name);
    QString ReportPicturePath(const QString& name) const;
    // The chart rendered at a given size, for screenshots (1280 x 720).
    QImage ChartBitmap(int width, int height);

    // Two vertical cursors for reading a curve that stands still (a played-back slice, an opened file,
    // a stopped live curve): the cursor button switches the mouse from the start level to them; a click
    // places one, a drag moves the nearer one. Each reads the time and the pressure of the curve there
    // (between two samples, on the line joining them), and the pair their differences. A new slice, a
    // cleared curve, a running curve or a mode change takes them away.
    bool CursorsAllowed() const;
    bool CursorsShown() const { return FCursor[0].has_value() || FCursor[1].has_value(); }
    bool CursorMode() const;
    void SetCursorMode(bool on);
    // Places cursor index (0 or 1) at time, clamped into the curve.
    void PlaceCursor(int index, double time);
    void ClearCursors();
    std::optional<double> CursorTime(int index) const { return index == 0 || index == 1 ? FCursor[index] : std::nullopt; }
    // The curve's value at time: the sample there, or the line between the two around it; nothing
    // outside the curve.
    std::optional<double> CurveValueAt(double time) const;
    // The two points and their differences as lines of text, as copied by Ctrl+C.
    QString CursorReadout() const;
    QToolButton* CursorButton() const { return FCursorButton; }

public slots:
    void CHMouseDown(QMouseEvent* event);
    void CHMouseMove(QMouseEvent* event);
    void CHMouseUp(QMouseEvent* event);
    void sb_vertPositionChanged(int position);
    void sb_vertPageSizeChanged(int pageSize);
    void sb_horizPositionChanged(int position);
    void sb_horizPageSizeChanged(int pageSize);

signals:
    // The mouse left one of the bars (the compression test keeps the cylinder's framing then).
    void BarLeft(Qt::Orientation orientation);
    void CursorsChanged();

private:
    friend class ChartOverlay;
    friend class CursorLayer;

    void DrawCursors(QPainter* painter);
    // The curve's time span, or nothing when it has no points.
    std::optional<std::pair<double, double>> CurveSpan() const;
    void CursorLayerReplot();
    void BufferCursorLayer(bool buffered);

    // The start level follows the time window: its line is laid before every repaint while connected.
    void CHBeforeReplot();
    // Painted over the plot after the series, while connected: captions and the start-level arrow.
    void CHAfterDraw(QPainter* painter);
    void DrawOffScaleMark(QPainter* painter);
    void DrawSeriesText(QPainter* painter, int index, int fontSize, const QString& text, double x, double y,
                        int shift = 0);
    void DrawMarker(QPainter* painter, int index, int direction, int dx, int dy, double x, double y);
    void ApplyVertical(qint64 position, qint64 pageSize);
    void ApplyHorizontal(qint64 position, qint64 pageSize);

    QCustomPlot* CH;
    ZoomScrollBar* sb_vert;
    ZoomScrollBar* sb_horiz;
    QSpinBox* SE_Range;
    Context FContext;
    const ProgramSettings& FSettings;
    QPointer<ChartOverlay> FOverlay;
    void RebuildStoredView();
    QVector<uint16_t> FStored;
    double FStoredFirst = 0;
    double FStoredDt = 0;
    bool FRebuilding = false;
    QString FCurveSource;
    // The vertical bar as the sensor set it, while a stored curve has the axis fitted.
    bool FFitted = false;
    int FSensorBarMax = 0;
    int FSensorBarPage = 0;
    int FSensorBarPos = 0;
    std::optional<double> FCursor[2];
    int FCursorDrag = -1;
    QToolButton* FCursorButton = nullptr;
    QPointer<CursorLayer> FCursorLayer;
};

// The chart of the cylinder comparison, beside the main one and driven here as well: any number of
// curves, each in its own colour and named in a legend below the plot; clicking an entry of the legend
// hides its curve or shows it again. It makes its own plot widget.
class ComparisonChart : public QObject {
    Q_OBJECT
public:
    struct Curve {
        QString name;
        QColor colour;
        QVector<double> keys; // seconds, ascending
        QVector<double> values;
    };
    // How far before t = 0 the time axis starts at most, seconds.
    static constexpr double LeadIn = 0.5;

    // The plot is a child of parent (none: a plot of its own, never shown, for pictures).
    explicit ComparisonChart(QWidget* parent = nullptr);
    ~ComparisonChart() override;

    QWidget* Widget() const;
    void SetAxisTitles(const QString& time, const QString& value);
    // Replaces the curves, all shown. The time axis runs from the earliest sample (at most LeadIn
    // before 0) to the latest, the pressure axis from 0 to the highest value with a tenth above it.
    void SetCurves(const QList<Curve>& curves);
    int CurveCount() const;
    bool CurveVisible(int index) const;
    // A hidden curve's legend entry is greyed.
    void SetCurveVisible(int index, bool visible);
    QString CurveName(int index) const;
    int PointCount(int index) const;
    // Where the legend entry of the curve lies in the plot widget, as last drawn.
    QRect LegendEntryRect(int index) const;

    // Repaints at the next frame.
    void Replot();
    // Draws now and shows the picture (a shown plot is repainted before this returns).
    void Draw();
    // The chart rendered at width x height device pixels, laid out as at width / scale x height / scale.
    QImage Picture(int width, int height, double scale = 1.0);

signals:
    // The user clicked a legend entry.
    void CurveToggled(int index, bool visible);

private:
    QCustomPlot* FPlot;
    bool FOwnsPlot;
};
