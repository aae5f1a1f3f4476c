// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object. Its notify is the one place that catches an exception a handler let
// through: the user sees it in an error box and the program goes on.
class VardoApplication : public QApplication {
    Q_OBJECT
public:
    VardoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error box for an exception that escaped a handler (public for the entry point, which
    // reports failures outside the event loop the same way).
    static void ShowException(const QString& what);
};
