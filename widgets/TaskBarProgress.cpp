// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TaskBarProgress.h"

#include <algorithm>
#ifdef VX_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

TaskBarProgress::TaskBarProgress(QObject* parent) : QObject(parent) {}

TaskBarProgress::~TaskBarProgress() {
    // Hides the bar on the launcher when the object goes away while still showing progress.
    if (FState != None) {
        FState = None;
        Send();
    }
}

QString TaskBarProgress::DesktopEntry() {
    return QStringLiteral("vardo-vx1.desktop");
}

void TaskBarProgress::SetState(State state) {
    FState = state;
    Send();
}

void TaskBarProgress::SetMaximum(int maximum) {
    // Kept at 1 or more, so Send never divides by zero.
    FMaximum = std::max(1, maximum);
    Send();
}

void TaskBarProgress::SetValue(int value) {
    // Clamped against the maximum that is set at the time of the call.
    FValue = std::clamp(value, 0, FMaximum);
    Send();
}

void TaskBarProgress::Send() {
    const bool visible = FState != None;
    // A value of 250 with a maximum of 1000 gives 0.25.
    const double share = double(FValue) / FMaximum;
    // The bars refresh every few milliseconds; the launcher hears only of changes.
    if (visible == FLastVisible && (!visible || share == FLastShare))
        return;
    // Updated before any bus check, so a missing bus causes no retries for the same values.
    FLastVisible = visible;
    FLastShare = share;
#ifdef VX_HAVE_DBUS
    // Without a session bus nothing is sent, and FSent does not grow.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/vardovx1"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), share);
    properties.insert(QStringLiteral("progress-visible"), visible);
    update << QStringLiteral("application://") + DesktopEntry() << properties;
    if (bus.send(update))
        ++FSent;
#endif
}
