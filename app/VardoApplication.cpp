// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VardoApplication.h"

#include <QMessageBox>
#include <exception>

VardoApplication::VardoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
