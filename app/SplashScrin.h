// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

// The start-up window: a gradient card with a progress bar of the creation steps and a two-line
// "please wait" label.
class TSplashScrin : public QWidget {
    Q_OBJECT
public:
    static constexpr int StepCount = 13;

    explicit TSplashScrin(QWidget* parent = nullptr);

    // Moves the bar to step and paints at once: the event loop does not run during start-up.
    void SetProgress(int step);
    int Progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* FProgress; // the bar of the steps
    QLabel* Finfo;
    QElapsedTimer FLastPaint;
};
