// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashScrin.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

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
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, StepCount);
    FProgress->setValue(0);
    FProgress->setTextVisible(false);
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
    FProgress->setValue(step);
    // Only the bar changes, and painting it more often than a screen refreshes shows nothing more
    // while the quick steps would wait for it; the last step is always painted.
    if (isVisible() && (step >= StepCount || !FLastPaint.isValid() || FLastPaint.elapsed() >= 16)) {
        FProgress->repaint();
        FLastPaint.start();
    }
}

int TSplashScrin::Progress() const {
    return FProgress->value();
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
