// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VardoApplication.h"

#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a pipe; the event loop reads the other end.
int TerminationPipe[2] = {-1, -1};
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(TerminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

VardoApplication::VardoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

VardoApplication::~VardoApplication() {
    if (TerminationPipe[0] < 0)
        return;
    // The settings are written by now; a signal during the last steps ends the process as usual.
    for (int signal : TerminationSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnTerminationSignal)
            std::signal(signal, SIG_DFL);
    }
    delete FTermination;
    ::close(TerminationPipe[0]);
    ::close(TerminationPipe[1]);
    TerminationPipe[0] = TerminationPipe[1] = -1;
}

bool VardoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(tr("Неизвестная ошибка"));
    }
    return false;
}

void VardoApplication::ShowException(const QString& what) {
    // A nested failure inside the box itself must not recurse into another box.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    qWarning("%s", qPrintable(what));
    QMessageBox::critical(activeWindow(), tr("Ошибка"), what);
    showing = false;
}

void VardoApplication::CatchTermination() {
    if (TerminationPipe[0] >= 0)
        return;
    if (::pipe2(TerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        TerminationPipe[0] = TerminationPipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : TerminationSignals) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void VardoApplication::CloseOnTermination(QWidget* mainWindow) {
    FMainWindow = mainWindow;
    if (TerminationPipe[0] < 0 || FTermination)
        return;
    // Bytes already in the pipe make the notifier fire as soon as the loop runs.
    FTermination = new QSocketNotifier(TerminationPipe[0], QSocketNotifier::Read, this);
    connect(FTermination, &QSocketNotifier::activated, this, &VardoApplication::TerminationArrived);
}

void VardoApplication::TerminationArrived() {
    char bytes[16];
    while (::read(TerminationPipe[0], bytes, sizeof bytes) > 0) {
    }
    // A further signal while a job finishes changes nothing: the way out is already taken.
    CloseForTermination();
}

void VardoApplication::CloseForTermination() {
    // A modal dialog runs its own loop and would keep the program waiting for the user. One that refuses
    // runs a job that must not be cut off (the instrument would be left half written); it is asked again
    // until the job is over, and everything below it stays as it is meanwhile: a main window closed under
    // it would leave the process running without a window, holding the single-instance lock.
    while (QWidget* modal = activeModalWidget()) {
        if (!modal->close()) {
            if (!FTerminationRetry) {
                FTerminationRetry = new QTimer(this);
                FTerminationRetry->setInterval(100);
                connect(FTerminationRetry, &QTimer::timeout, this, &VardoApplication::CloseForTermination);
            }
            FTerminationRetry->start();
            return;
        }
    }
    if (FTerminationRetry)
        FTerminationRetry->stop();
    if (FMainWindow)
        FMainWindow->close();
    else
        quit();
}
