// SPDX-License-Identifier: GPL-3.0-or-later
// A main window holding one chart and nothing else; prints the monotonic clock at its first paint and
// ends, like the program does with --quit-when-shown.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <qcustomplot.h>

namespace {
class BareWindow : public QMainWindow {
public:
    BareWindow() {
        auto* plot = new QCustomPlot(this);
        plot->addGraph();
        plot->xAxis->setRange(0, 10);
        plot->yAxis->setRange(0, 100);
        setCentralWidget(plot);
        setMinimumSize(1024, 602);
    }

protected:
    bool event(QEvent* e) override {
        const bool result = QMainWindow::event(e);
        if ((e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint) && !FPainted && isVisible()) {
            FPainted = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return result;
    }

private:
    bool FPainted = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
