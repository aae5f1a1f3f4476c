// SPDX-License-Identifier: GPL-3.0-or-later
// The compression report as the user meets it: six measured cylinders, each with its 640 x 360 chart
// picture, and the workshop's logo. Exporting it to PDF, prepared and written whole (goal: at most
// 500 ms), and opening the preview window with it until the page is painted (goal: at most 300 ms). The
// window is made once, as the program makes it at start.
#include "reports/CompressionReport.h"
#include "reports/ReportPrewiew.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <cmath>

namespace {

// A chart picture like those the chart saves: grid, scale labels and a compression curve.
QImage ChartPicture(int cylinder) {
    // The picture is 640 x 360 pixels on white; the grid and curve below stay inside 40..630
    // across and 10..330 down, leaving room on the left for the scale labels.
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(220, 220, 220));
    for (int x = 40; x < 640; x += 40)
        p.drawLine(x, 10, x, 330);
    // Horizontal lines run every 32 px from y = 10 to 298, which gives ten bands above the 330
    // baseline.
    for (int y = 10; y < 330; y += 32)
        p.drawLine(40, y, 630, y);
    p.setPen(Qt::black);
    // The eleven labels 0, 2, ... 20 sit at y = 334 - 32 i, from 334 at the baseline up to 14 at
    // the top line.
    for (int i = 0; i <= 10; ++i)
        p.drawText(4, 334 - i * 32, QString::number(i * 2));
    QPainterPath curve(QPointF(40, 330));
    // t runs from 0 to about 10 over the 590 px, so sin(t·π)^8 gives about ten narrow peaks at t =
    // 0.5, 1.5 and so on. The factor 1 - exp(-t) keeps the early peaks lower. At t = 0.5 for
    // cylinder 0 the height is 120 · 1 · 0.39 ≈ 47 px, so y ≈ 283.
    for (int x = 40; x < 630; ++x) {
        const double t = (x - 40) / 59.0;
        const double stroke = std::pow(std::sin(t * 3.14159), 8);
        // The peak height grows by 20 px per cylinder, from 120 for cylinder 0 to 220 for cylinder
        // 5, so the six pictures differ.
        curve.lineTo(x, 330 - (120 + 20 * cylinder) * std::abs(stroke) * (1 - std::exp(-t)));
    }
    p.setPen(QPen(QColor(0, 90, 200), 2));
    p.drawPath(curve);
    return image;
}

// Make must return true before input is read: every picture and the logo are files inside folder.
struct Fixture {
    QTemporaryDir folder;
    CompressionReportInput input;

    bool Make() {
        // Fails when the temporary folder could not be created or its Report subfolder cannot be
        // made.
        if (!folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("Report")))
            return false;
        input.workshop = {QStringLiteral("Автосервис «Гараж»"), QStringLiteral("ул. Лесная, 5, Тверь"),
                          QStringLiteral("garage@example.org"), QStringLiteral("+7 900 123-45-67")};
        input.executor = {QStringLiteral("Иванов"), QStringLiteral("Пётр"), QStringLiteral("Сергеевич")};
        input.autoName = QStringLiteral("Lada Vesta 1.6");
        input.comment = QStringLiteral("Исправен");
        input.logoPath = folder.filePath(QStringLiteral("logo.png"));
        QImage logo(200, 150, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        {
            QPainter p(&logo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0, 64, 128));
            p.drawEllipse(10, 10, 180, 130);
        }
        if (!logo.save(input.logoPath))
            return false;
        for (int k = 0; k < 6; ++k) {
            // Maxima 11 to 16 for cylinders 0 to 5, all marked finished.
            input.maxima[k] = 11 + k;
            input.finished[k] = true;
            // File numbers start at 1: Report_pressure_1.bmp to Report_pressure_6.bmp.
            input.pictures[k] = folder.filePath(QStringLiteral("Report/Report_pressure_%1.bmp").arg(k + 1));
            if (!ChartPicture(k).save(input.pictures[k]))
                return false;
        }
        return true;
    }
};

void BM_ExportPdf(benchmark::State& state) {
    Fixture fixture;
    if (!fixture.Make()) {
        state.SkipWithError("cannot write the pictures");
        return;
    }
    CompressionReport report;
    report.Source = [&] { return fixture.input; };
    const QString out = fixture.folder.filePath(QStringLiteral("05-11-2016_14-07-09.pdf"));
    // Each iteration both prepares and writes the report, so the time covers the whole export.
    for (auto _ : state) {
        QString error;
        if (!report.Prepare() || !report.ExportPdf(out, &error)) {
            state.SkipWithError(qPrintable(QStringLiteral("export failed: ") + error));
            return;
        }
    }
    // The size of the file written by the last iteration.
    state.counters["pdf_kib"] = QFileInfo(out).size() / 1024.0;
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(10);

// Notes the paints of the preview's page view.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Returning false lets every paint reach the view, so watching never suppresses drawing.
        return false;
    }
};

void BM_OpenPreview(benchmark::State& state) {
    Fixture fixture;
    if (!fixture.Make()) {
        state.SkipWithError("cannot write the pictures");
        return;
    }
    CompressionReport report;
    report.Source = [&] { return fixture.input; };
    // The window is made once, outside the timed loop; only showing it is timed.
    TFReportPrew window;
    window.Render = [&](QPrinter& printer) { report.Print(printer); };
    auto* view = window.frxPreview->findChild<QGraphicsView*>();
    if (!view) {
        state.SkipWithError("the preview has no page view");
        return;
    }
    PaintWatch watch;
    // The filter goes on the viewport because that is the widget that receives the page view's
    // paint events.
    view->viewport()->installEventFilter(&watch);

    for (auto _ : state) {
        if (!report.Prepare()) {
            state.SkipWithError("the report was not prepared");
            return;
        }
        window.show();
        QElapsedTimer limit;
        limit.start();
        // Events are handled in slices of up to 10 ms until the first paint, with a 5 s limit.
        while (!watch.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            if (limit.elapsed() > 5000) {
                state.SkipWithError("the preview was not painted within 5 s");
                return;
            }
        }
        // Hiding and resetting the flag are left out of the timing, so each iteration measures
        // only showing until painted.
        state.PauseTiming();
        window.hide();
        // Lets the hide take effect before the flag is cleared, so that a late paint does not
        // count for the next iteration.
        QApplication::processEvents();
        watch.painted = false;
        state.ResumeTiming();
    }
    if (window.frxPreview->pageCount() != 1)
        state.SkipWithError("the preview does not show one page");
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when neither a platform nor a display is set, so a
    // real display is used when one exists.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
