// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HidrawAccess.h"
#include "device/HidDescriptor.h"

#include <QDebug>
#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>
#include <linux/hidraw.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The hidraw ioctls carry the buffer length in the request number's size field.
constexpr std::size_t MaxReportLength = _IOC_SIZEMASK;

// Handles are the descriptor plus one, so that 0 stays "no device" even for descriptor 0.
int descriptorOf(HidAccess::Handle handle) {
    // Handle 4 gives descriptor 3. Every caller rejects handle 0 before calling this, because 0 -
    // 1 has no descriptor.
    return static_cast<int>(handle - 1);
}

template <typename Call> int retryOnInterrupt(Call call) {
    // Repeats the call only while it fails with EINTR, meaning a signal cut it short. Success, or
    // any other failure, returns at once and leaves errno for the caller to report.
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

HidrawAccess::HidrawAccess(QObject* parent) : HidAccess(parent) {
    FUdev = udev_new();
    // Without a context FUdev stays null, so Enumerate returns an empty list and FNotifier stays
    // null, which makes Watching false.
    if (FUdev == nullptr) {
        qDebug("hidraw: no udev context, so no devices and no arrival or removal");
        return;
    }
    // udevd announces a node once its rules (access rights among them) have run. Where no udevd runs,
    // nobody will: the kernel's own announcement is then the only one, and devtmpfs has made the node
    // before sending it.
    const bool udevRunning = access("/run/udev/control", F_OK) == 0;
    // The monitor listens to one of two sources: udevd's announcements when udevd runs, otherwise
    // the kernel's.
    FMonitor = udev_monitor_new_from_netlink(FUdev, udevRunning ? "udev" : "kernel");
    if (FMonitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(FMonitor) < 0) {
        qDebug("hidraw: no udev monitor, so no arrival or removal will be noticed");
        // Each failed setup step ends here. The half-made monitor is released and FNotifier stays
        // null, so OnMonitorReadable is never connected.
        if (FMonitor != nullptr)
            udev_monitor_unref(FMonitor);
        FMonitor = nullptr;
        return;
    }
    // The notifier has this object as parent, so it fires on this object's thread, as HidAccess
    // promises for arrival and removal signals.
    FNotifier = new QSocketNotifier(udev_monitor_get_fd(FMonitor), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &HidrawAccess::OnMonitorReadable);
}

HidrawAccess::~HidrawAccess() {
    delete FNotifier; // stops watching the monitor's socket before it is closed
    if (FMonitor != nullptr)
        udev_monitor_unref(FMonitor);
    if (FUdev != nullptr)
        udev_unref(FUdev);
}

void HidrawAccess::OnMonitorReadable() {
    // Each activation takes one device from the monitor. A null result, with nothing pending or a
    // failed receive, is ignored.
    udev_device* device = udev_monitor_receive_device(FMonitor);
    if (device == nullptr)
        return;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    const QString path = node != nullptr ? QString::fromLocal8Bit(node) : QString();
    const bool added = action != nullptr && std::strcmp(action, "add") == 0;
    const bool removed = action != nullptr && std::strcmp(action, "remove") == 0;
    // The action and node strings belong to the device, so they are copied into path and the two
    // flags before it is released.
    udev_device_unref(device);
    // Events without a node are dropped, and an action other than "add" or "remove", such as
    // "change", emits nothing.
    if (path.isEmpty())
        return;
    if (added)
        emit DeviceArrived(path);
    else if (removed)
        emit DeviceRemoved(path);
}

QList<HidDeviceInfo> HidrawAccess::Enumerate() {
    QList<HidDeviceInfo> list;
    if (FUdev == nullptr)
        return list;
    udev_enumerate* enumerate = udev_enumerate_new(FUdev);
    if (enumerate == nullptr)
        return list;
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    // A failed scan (no /sys/class/hidraw at all) leaves the list empty.
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        const char* sysPath = udev_list_entry_get_name(entry);
        udev_device* device = udev_device_new_from_syspath(FUdev, sysPath);
        if (device == nullptr)
            continue;
        // Entries with no device node are skipped and never listed.
        if (const char* node = udev_device_get_devnode(device)) {
            HidDeviceInfo info;
            info.path = QString::fromLocal8Bit(node);
            // Parents belong to the child device and are freed with it.
            udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
            const char* hidId = hid != nullptr ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
            // When HID_ID is missing or malformed, the ids come from the USB parent's idVendor and
            // idProduct attributes. If those are missing too, both ids stay 0.
            if (hidId == nullptr || !ParseHidId(hidId, &info.vendorId, &info.productId)) {
                udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
                const char* vendor =
                    usb != nullptr ? udev_device_get_sysattr_value(usb, "idVendor") : nullptr;
                const char* product =
                    usb != nullptr ? udev_device_get_sysattr_value(usb, "idProduct") : nullptr;
                if (vendor != nullptr && product != nullptr) {
                    // toUInt yields 0 for text that is not hex, so a garbled attribute reads as id
                    // 0.
                    info.vendorId = static_cast<uint16_t>(QByteArray(vendor).trimmed().toUInt(nullptr, 16));
                    info.productId = static_cast<uint16_t>(QByteArray(product).trimmed().toUInt(nullptr, 16));
                }
            }
            // The length is read through the sysfs path, not the /dev node, because the report
            // descriptor lives under sysfs.
            info.featureReportLength = FeatureReportLengthAt(QString::fromLocal8Bit(sysPath));
            list.append(info);
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return list;
}

bool HidrawAccess::ParseHidId(const QByteArray& hidId, uint16_t* vendorId, uint16_t* productId) {
    // "0003:000003EB:00006301" splits into three fields: vendor 0x3EB, product 0x6301. The bus
    // field is only checked for being hex, and its value is dropped.
    const QList<QByteArray> fields = hidId.split(':');
    if (fields.size() != 3)
        return false;
    bool busOk = false, vendorOk = false, productOk = false;
    fields[0].toUInt(&busOk, 16);
    const uint vendor = fields[1].toUInt(&vendorOk, 16);
    const uint product = fields[2].toUInt(&productOk, 16);
    if (!busOk || !vendorOk || !productOk || vendor > 0xFFFF || product > 0xFFFF)
        return false;
    *vendorId = static_cast<uint16_t>(vendor);
    *productId = static_cast<uint16_t>(product);
    return true;
}

int HidrawAccess::FeatureReportLengthAt(const QString& sysPath) {
    QFile file(sysPath + QStringLiteral("/device/report_descriptor"));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "hidraw: cannot read" << file.fileName() << file.errorString();
        return 0;
    }
    const HidReportLengths lengths = ParseHidReportDescriptor(file.readAll());
    if (!lengths.error.isEmpty()) {
        qDebug() << "hidraw: report descriptor of" << sysPath << "malformed:" << lengths.error;
        return 0;
    }
    // Includes the report-ID byte: 64 data bytes without report IDs give 65.
    return lengths.feature;
}

HidAccess::Handle HidrawAccess::Open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor from passing to child processes started later.
    const int fd = retryOnInterrupt([&] { return ::open(name.constData(), O_RDWR | O_CLOEXEC); });
    if (fd < 0) {
        qDebug("hidraw: cannot open %s: %s", name.constData(), std::strerror(errno));
        return 0;
    }
    // Whatever opens read-write (a regular file, another character device) is not an interface.
    hidraw_devinfo info{};
    // Only a hidraw node answers this ioctl, so any other file that opens read-write is closed and
    // refused.
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) {
        qDebug("hidraw: %s is not a hidraw node", name.constData());
        ::close(fd);
        return 0;
    }
    // Adding one maps descriptor 0 to handle 1.
    return static_cast<Handle>(fd) + 1;
}

void HidrawAccess::Close(Handle handle) {
    if (handle != 0)
        ::close(descriptorOf(handle));
}

bool HidrawAccess::SetFeature(Handle handle, const uint8_t* report, std::size_t length) {
    // A length above MaxReportLength cannot be encoded in the request's size field, and a zero
    // length carries no report ID byte, so both are refused before any ioctl.
    if (handle == 0 || report == nullptr || length == 0 || length > MaxReportLength)
        return false;
    const int sent = retryOnInterrupt(
        [&] { return ::ioctl(descriptorOf(handle), HIDIOCSFEATURE(length), const_cast<uint8_t*>(report)); });
    return sent == static_cast<int>(length);
}

bool HidrawAccess::GetFeature(Handle handle, uint8_t* report, std::size_t length) {
    if (handle == 0 || report == nullptr || length == 0 || length > MaxReportLength)
        return false;
    const int received =
        retryOnInterrupt([&] { return ::ioctl(descriptorOf(handle), HIDIOCGFEATURE(length), report); });
    // A negative result is an error. Zero bytes carry not even the report ID, so both fail.
    if (received <= 0)
        return false;
    // A device may answer with fewer bytes than asked for; what it did not send must not pass for data.
    std::memset(report + received, 0, length - static_cast<std::size_t>(received));
    return true;
}
