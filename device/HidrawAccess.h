// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/HidAccess.h"

#include <QByteArray>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// HidAccess on Linux: hidraw nodes found through udev, feature reports through the hidraw ioctls, and
// arrival and removal from a udev monitor watched by the Qt event loop.
//
// Without udev (no library context, or a container where the monitor cannot be set up) enumeration
// finds nothing or what sysfs shows, and no arrival or removal is ever signalled; nothing fails louder
// than a qDebug line.
class HidrawAccess : public HidAccess {
    Q_OBJECT
public:
    explicit HidrawAccess(QObject* parent = nullptr);
    ~HidrawAccess() override;

    QList<HidDeviceInfo> Enumerate() override;
    Handle Open(const QString& path) override;
    void Close(Handle handle) override;
    bool SetFeature(Handle handle, const uint8_t* report, std::size_t length) override;
    bool GetFeature(Handle handle, uint8_t* report, std::size_t length) override;

    // True while a udev monitor delivers arrival and removal.
    bool Watching() const { return FNotifier != nullptr; }

    // Vendor and product from the HID_ID property of a "hid" device, "bus:vendor:product" in hex
    // (the kernel writes "0003:000003EB:00006301"). False when the text is not of that form.
    static bool ParseHidId(const QByteArray& hidId, uint16_t* vendorId, uint16_t* productId);
    // The feature report length of the hidraw class device at sysPath (its sysfs directory), from the
    // report descriptor in <sysPath>/device/report_descriptor. 0 when the descriptor cannot be read or
    // is malformed: such an interface would get no capabilities from Windows either.
    static int FeatureReportLengthAt(const QString& sysPath);

private:
    void OnMonitorReadable();

    udev* FUdev = nullptr;
    udev_monitor* FMonitor = nullptr;
    QSocketNotifier* FNotifier = nullptr;
};
