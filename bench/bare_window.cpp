// SPDX-License-Identifier: GPL-3.0-or-later
// A main window holding one chart and nothing else; ends after its first paint, like the program
// does with --quit-when-shown.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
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
