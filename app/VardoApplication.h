// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>

class QSocketNotifier;
class QTimer;

// The application object. Its notify is the one place that catches an exception a handler let
// through: the user sees it in an error box and the program goes on.
class VardoApplication : public QApplication {
    Q_OBJECT
public:
    VardoApplication(int& argc, char** argv);
    ~VardoApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error box for an exception that escaped a handler (public for the entry point, which
    // reports failures outside the event loop the same way).
    static void ShowException(const QString& what);

    // From now on SIGTERM, SIGINT and SIGHUP (logout, shutdown, kill, Ctrl+C, a closed terminal) no
    // longer end the process on the spot; they are kept until CloseOnTermination names the window.
    void CatchTermination();
    // A caught signal, also one that came before this call, closes mainWindow on the event loop: the
    // same way out as the user closing it, settings saved after the loop. A modal window that may not be
    // closed yet (a firmware upload or a memory test in progress) keeps everything open until it may;
    // then the program closes as above.
    void CloseOnTermination(QWidget* mainWindow);

private:
    void TerminationArrived();
    void CloseForTermination();

    QSocketNotifier* FTermination = nullptr;
    QTimer* FTerminationRetry = nullptr;
    QPointer<QWidget> FMainWindow;
};
