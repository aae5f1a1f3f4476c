// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The progress of a long job on the program's launcher icon, on desktops that offer it (the launcher
// entry protocol on the session bus); elsewhere it only keeps its values. Values run 0..Maximum.
class TaskBarProgress : public QObject {
    Q_OBJECT
public:
    enum State { None, Normal, Paused };

    explicit TaskBarProgress(QObject* parent = nullptr);
    ~TaskBarProgress() override;

    void SetState(State state);
    void SetMaximum(int maximum);
    void SetValue(int value);
    State CurrentState() const { return FState; }
    int Value() const { return FValue; }
    int Maximum() const { return FMaximum; }
    // Updates sent to the desktop so far (only changes are sent).
    int Sent() const { return FSent; }

    // The desktop entry the launcher knows the program by.
    static QString DesktopEntry();

private:
    void Send();

    State FState = None;
    int FMaximum = 1000;
    int FValue = 0;
    int FSent = 0;
    double FLastShare = -1;
    bool FLastVisible = false;
};
