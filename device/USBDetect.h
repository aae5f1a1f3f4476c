// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/HidAccess.h"

#include <QObject>
#include <QPointer>
#include <functional>

enum TDeviceOperation { doInsert, doRemove };
using TDeviceChangeEvent = std::function<void(QObject* Sender, TDeviceOperation Operation)>;

// Tells its owner that some HID interface arrived or went away; which one is not said, the owner
// searches again. Notifications arrive on the thread the HID services live in (the main thread).
class TUSBDetector : public QObject {
    Q_OBJECT
public:
    explicit TUSBDetector(HidAccess& hid, QObject* parent = nullptr);
    ~TUSBDetector() override;

    TDeviceChangeEvent OnChange;

private:
    void Notify(TDeviceOperation operation);

    QPointer<HidAccess> FHid;
};
