// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <stdexcept>
#include <string>

// A control of the main window by its name, for a subsystem that takes its share of the window. A
// missing one is a fault of the program, not of the user: it throws, naming who needed what.
template <typename T>
T* FindControl(QObject& window, const char* name, const char* who) {
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control)
        throw std::logic_error(std::string(who) + " needs the control " + name + " of type " +
                               T::staticMetaObject.className() + " in the main window.");
    return control;
}
