// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/LanguageDispatcher.h"
#include "device/DeviceLink.h"
#include "simulator/SimulatedBus.h"

#include <QtTest>
#include <memory>

// The program's windows on the simulated bus with the main window shown in Russian. The live poll is
// left to the test (driven by hand); the device thread has settled, or a warning says it did not.
inline TForm3& StartMainWindow(std::unique_ptr<ProgramWindows>& windows, SimulatedBus& bus) {
    windows = std::make_unique<ProgramWindows>(bus);
    windows->LoadSettings();
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    TForm3& form = windows->Form3();
    form.Timer2->stop();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("main window not exposed");
    form.Timer2->stop();
    if (!form.Link().WaitIdle(5000))
        qWarning("the device thread did not settle");
    return form;
}
