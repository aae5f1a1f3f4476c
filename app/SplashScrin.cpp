// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashScrin.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The splash's bar: flat, and painting all of itself, so that a step repaints only the bar. The style's
// progress bar draws shaded, rounded parts over the card's gradient, which cost the start more than a
// window it stands for.
class SplashBar : public QWidget {
public:
    explicit SplashBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    int Value() const { return FValue; }
    void SetValue(int value) {
        FValue = std::clamp(value, 0, TSplashScrin::StepCount);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x33, 0x41, 0x55));
        const int done = width() * FValue / TSplashScrin::StepCount;
        painter.fillRect(QRect(0, 0, done, height()), QColor(0x25, 0x63, 0xeb));
    }

private:
    int FValue = 0;
};

} // namespace

TSplashScrin::TSplashScrin(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashScrin"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedSize(440, 200);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    auto* title = new QLabel(QStringLiteral("Vardo VX1"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The language is chosen before the splash is made, so it speaks it.
    auto* wait = new QLabel(tr("Пожалуйста, подождите,\nпрограмма запускается"), this);
    wait->setObjectName(QStringLiteral("wait"));
    Finfo = new QLabel(QString(), this);
    Finfo->setObjectName(QStringLiteral("info"));
    auto* bar = new SplashBar(this);
    FProgress = bar;
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setFixedHeight(10);
    for (QLabel* label : {title, wait, Finfo})
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    layout->addWidget(title);
    layout->addWidget(wait);
    layout->addStretch(1);
    layout->addWidget(Finfo);
    layout->addWidget(FProgress);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashScrin::SetProgress(int step) {
    static_cast<SplashBar*>(FProgress)->SetValue(step);
    // Only the bar changes, and painting it more often than a screen refreshes shows nothing more
    // while the quick steps would wait for it; the last step is always painted.
    if (isVisible() && (step >= StepCount || !FLastPaint.isValid() || FLastPaint.elapsed() >= 16)) {
        FProgress->repaint();
        FLastPaint.start();
    }
}

int TSplashScrin::Progress() const {
    return static_cast<SplashBar*>(FProgress)->Value();
}

void TSplashScrin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x1e, 0x3a, 0x8a));
    gradient.setColorAt(1, QColor(0x0f, 0x17, 0x2a));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x33, 0x41, 0x55));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
