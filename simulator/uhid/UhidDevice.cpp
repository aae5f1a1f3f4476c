// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/uhid/UhidDevice.h"

#include <linux/input.h>
#include <linux/uhid.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// uhid events are large (a 4 KiB report buffer each), so one lives outside the stack.
uhid_event& Scratch() {
    // One buffer for every UhidDevice and every call; each Scratch() zeroes it, so an event must
    // be finished with before the next call.
    static uhid_event event;
    std::memset(&event, 0, sizeof event);
    return event;
}

void CopyText(uint8_t* to, std::size_t size, const std::string& text) {
    // Truncates and always terminates: size 128 and a 200-character name copy 127 characters and a
    // 0; size must be at least 1.
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

} // namespace

UhidDevice::~UhidDevice() {
    Destroy();
}

bool UhidDevice::Create(const Identity& identity) {
    // A second Create first removes the device made by the previous one.
    Destroy();
    // Checked before opening, so the copy into rd_data below fits and rd_size cannot overflow.
    if (identity.reportDescriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        error_ = "report descriptor too long";
        return false;
    }
    do {
        // open may be interrupted by a signal; retry until it either succeeds or fails for another
        // reason.
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
        return false;
    }
    uhid_event& event = Scratch();
    event.type = UHID_CREATE2;
    uhid_create2_req& create = event.u.create2;
    CopyText(create.name, sizeof create.name, identity.name);
    CopyText(create.phys, sizeof create.phys, identity.phys);
    create.rd_size = static_cast<uint16_t>(identity.reportDescriptor.size());
    std::memcpy(create.rd_data, identity.reportDescriptor.data(), identity.reportDescriptor.size());
    create.bus = BUS_USB;
    create.vendor = identity.vendorId;
    create.product = identity.productId;
    create.version = identity.version;
    // Write has already set error_; closing leaves the object unopened, as it was before Create.
    if (!Write(&event)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void UhidDevice::Destroy() {
    if (fd_ < 0)
        return;
    uhid_event& event = Scratch();
    event.type = UHID_DESTROY;
    Write(&event);
    // Closing would destroy it too; the explicit request makes the removal independent of other
    // holders of the descriptor.
    ::close(fd_);
    fd_ = -1;
}

bool UhidDevice::Write(const void* event) {
    ssize_t written;
    do {
        // Every uhid event is written at the full struct size, whatever its type; anything less
        // counts as failure.
        written = ::write(fd_, event, sizeof(uhid_event));
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(sizeof(uhid_event))) {
        error_ = std::string("writing to /dev/uhid: ") + (written < 0 ? std::strerror(errno) : "short write");
        return false;
    }
    return true;
}

UhidDevice::Request UhidDevice::Read() {
    Request request;
    if (fd_ < 0)
        return request;
    uhid_event& event = Scratch();
    ssize_t got;
    do {
        // The descriptor is opened without O_NONBLOCK, so this waits until the kernel has an
        // event; on failure the default request is returned and error_ says why.
        got = ::read(fd_, &event, sizeof event);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        error_ = std::string("reading /dev/uhid: ") + (got < 0 ? std::strerror(errno) : "end of file");
        return request;
    }
    switch (event.type) {
    case UHID_START:
        request.kind = Request::Start;
        break;
    case UHID_STOP:
        request.kind = Request::Stop;
        break;
    case UHID_OPEN:
        request.kind = Request::Open;
        break;
    case UHID_CLOSE:
        request.kind = Request::Close;
        break;
    case UHID_SET_REPORT: {
        const uhid_set_report_req& set = event.u.set_report;
        request.kind = Request::SetFeature;
        request.id = set.id;
        request.reportNumber = set.rnum;
        request.feature = set.rtype == UHID_FEATURE_REPORT;
        // The size comes from the kernel event; clamping to UHID_DATA_MAX keeps the copy inside
        // set.data.
        const std::size_t size = std::min<std::size_t>(set.size, UHID_DATA_MAX);
        request.data.assign(set.data, set.data + size);
        break;
    }
    case UHID_GET_REPORT: {
        const uhid_get_report_req& get = event.u.get_report;
        request.kind = Request::GetFeature;
        request.id = get.id;
        request.reportNumber = get.rnum;
        request.feature = get.rtype == UHID_FEATURE_REPORT;
        break;
    }
    default:
        request.kind = Request::Other; // output reports: the instrument has none
        break;
    }
    return request;
}

bool UhidDevice::ReplySet(uint32_t id, int errorCode) {
    if (fd_ < 0)
        return false;
    uhid_event& event = Scratch();
    event.type = UHID_SET_REPORT_REPLY;
    // The id must be that of the request being answered, so the kernel can pair the reply with it.
    event.u.set_report_reply.id = id;
    event.u.set_report_reply.err = static_cast<uint16_t>(errorCode);
    return Write(&event);
}

bool UhidDevice::ReplyGet(uint32_t id, int errorCode, const uint8_t* report, std::size_t length) {
    if (fd_ < 0)
        return false;
    uhid_event& event = Scratch();
    event.type = UHID_GET_REPORT_REPLY;
    event.u.get_report_reply.id = id;
    event.u.get_report_reply.err = static_cast<uint16_t>(errorCode);
    // Data goes only with a success and a buffer; otherwise size stays 0 from Scratch and only the
    // error is returned.
    if (errorCode == 0 && report != nullptr) {
        // The kernel hands these bytes to the hidraw caller as they are, so byte 0 is the report ID,
        // as a USB device without report IDs gets it from usbhid.
        const std::size_t n = std::min<std::size_t>(length, UHID_DATA_MAX);
        std::memcpy(event.u.get_report_reply.data, report, n);
        event.u.get_report_reply.size = static_cast<uint16_t>(n);
    }
    return Write(&event);
}

std::vector<uint8_t> FeatureOnlyDescriptor(uint8_t dataBytes) {
    // No Report ID item, so the feature report is unnumbered: with dataBytes 64, hidraw callers
    // pass 65 bytes with byte 0 as report ID 0.
    return {
        0x06, 0x00,      0xFF, // Usage Page (vendor 0xFF00)
        0x09, 0x01,            // Usage (1)
        0xA1, 0x01,            // Collection (Application)
        0x09, 0x02,            //   Usage (2)
        0x15, 0x00,            //   Logical Minimum (0)
        0x26, 0xFF,      0x00, //   Logical Maximum (255)
        0x75, 0x08,            //   Report Size (8)
        0x95, dataBytes,       //   Report Count
        0xB1, 0x02,            //   Feature (Data, Variable, Absolute)
        0xC0,                  // End Collection
    };
}
