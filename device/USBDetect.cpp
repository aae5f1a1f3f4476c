// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/USBDetect.h"

TUSBDetector::TUSBDetector(HidAccess& hid, QObject* parent) : QObject(parent), FHid(&hid) {
    connect(&hid, &HidAccess::DeviceArrived, this, [this] { Notify(doInsert); });
    connect(&hid, &HidAccess::DeviceRemoved, this, [this] { Notify(doRemove); });
}

TUSBDetector::~TUSBDetector() = default;

// With no OnChange handler set, arrivals and removals are dropped, not queued, so the owner sets
// it before the first event.
void TUSBDetector::Notify(TDeviceOperation operation) {
    if (OnChange)
        OnChange(this, operation);
}
