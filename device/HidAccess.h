// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>

// One HID interface present on the system.
struct HidDeviceInfo {
    QString path;               // what Open takes
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // Length of the longest feature report including the report-ID byte, counted as Windows counts
    // it: a device without report IDs still gets one byte for the (absent) ID. The instrument's is 65.
    int featureReportLength = 0;
};

// The operating system's HID services as the transport needs them: list the HID interfaces, open and
// close one, set and get feature reports, and hear about interfaces coming and going.
//
// Set/GetFeature take the whole report: byte 0 is the report ID (always 0 for the instrument), the
// rest the report's data. They are safe to call from any thread, though not concurrently on one
// handle. Arrival and removal are signalled on the thread the object lives in (the main thread).
class HidAccess : public QObject {
    Q_OBJECT
public:
    using Handle = quintptr; // 0 is no device

    explicit HidAccess(QObject* parent = nullptr) : QObject(parent) {}
    ~HidAccess() override = default;

    virtual QList<HidDeviceInfo> Enumerate() = 0;
    // 0 when the interface cannot be opened (gone, or the user may not open it).
    virtual Handle Open(const QString& path) = 0;
    virtual void Close(Handle handle) = 0;
    virtual bool SetFeature(Handle handle, const uint8_t* report, std::size_t length) = 0;
    virtual bool GetFeature(Handle handle, uint8_t* report, std::size_t length) = 0;

signals:
    void DeviceArrived(const QString& path);
    void DeviceRemoved(const QString& path);
};
