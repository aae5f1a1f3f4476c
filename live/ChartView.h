// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ChartOverlay;
class QCustomPlot;
class QMouseEvent;
class QPainter;
class QSpinBox;
class ZoomScrollBar;

// The main window's pressure chart: six series addressed by index, the start-level and maximum lines
// with their captions and the start-level arrow drawn over the plot while an instrument is connected,
// dragging the start level with the mouse, and the two bars that zoom and scroll the axes.
class ChartView : public QObject {
    Q_OBJECT
public:
    // Series by index.
    enum Series { Curve = 0, Companion = 1, Spare = 2, StartLine = 3, MaxLine = 4, Spare2 = 5 };

    struct Context {
        std::function<bool()> Connected;           // the main firmware is connected
        std::function<bool()> CurveRunning;        // the live curve runs (the horizontal bar is ignored)
        std::function<int()> MeasuredMax;          // the highest value measured, for the maximum caption
        std::function<QString()> ScreenshotFolder; // the settings dialog's screenshot folder
    };

    ChartView(QCustomPlot* ch, ZoomScrollBar* sb_vert, ZoomScrollBar* sb_horiz, QSpinBox* SE_Range,
              Context context, QObject* parent = nullptr);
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

    // The chart as a picture for the report: "Report_" + name + ".bmp", 640 x 360, in the folder
    // "Report" below the screenshot folder (created, one level, when missing). Returns false when the
    // picture could not be written.
    bool SaveReportPicture(const QString& name);
    QString ReportPicturePath(const QString& name) const;
    // The chart rendered at a given size, for screenshots (1280 x 720).
    QImage ChartBitmap(int width, int height);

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

private:
    friend class ChartOverlay;

    // The start level follows the time window: its line is laid before every repaint while connected.
    void CHBeforeReplot();
    // Painted over the plot after the series, while connected: captions and the start-level arrow.
    void CHAfterDraw(QPainter* painter);
    void DrawSeriesText(QPainter* painter, int index, int fontSize, const QString& text, double x, double y);
    void DrawMarker(QPainter* painter, int index, int direction, int dx, int dy, double x, double y);
    void ApplyVertical(qint64 position, qint64 pageSize);
    void ApplyHorizontal(qint64 position, qint64 pageSize);

    QCustomPlot* CH;
    ZoomScrollBar* sb_vert;
    ZoomScrollBar* sb_horiz;
    QSpinBox* SE_Range;
    Context FContext;
    QPointer<ChartOverlay> FOverlay;
};
