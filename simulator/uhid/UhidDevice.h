// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One virtual HID device made by the kernel's uhid driver: the kernel gives it a hidraw node and passes
// every feature transfer on that node to us as a request that we answer.
class UhidDevice {
public:
    struct Identity {
        std::string name;
        std::string phys;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        uint16_t version = 0;
        std::vector<uint8_t> reportDescriptor;
    };

    // What the kernel asks of the device.
    struct Request {
        enum Kind { None, Start, Stop, Open, Close, SetFeature, GetFeature, Other };
        Kind kind = None;
        uint32_t id = 0;           // to be given back in the reply
        uint8_t reportNumber = 0;  // the report ID the caller put in byte 0
        bool feature = false;      // a feature report (not input or output)
        std::vector<uint8_t> data; // SetFeature: the whole report, byte 0 the report ID
    };

    UhidDevice() = default;
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Opens /dev/uhid and asks for the device; false with error() set when that fails.
    bool Create(const Identity& identity);
    // The kernel removes the device, and with it the hidraw node.
    void Destroy();
    bool Created() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; } // readable when a request waits
    const std::string& Error() const { return error_; }

    // The next request; kind None when nothing could be read.
    Request Read();
    // errorCode 0 accepts the transfer, anything else (EIO) fails the caller's ioctl with it.
    bool ReplySet(uint32_t id, int errorCode);
    bool ReplyGet(uint32_t id, int errorCode, const uint8_t* report, std::size_t length);

private:
    bool Write(const void* event);

    int fd_ = -1;
    std::string error_;
};

// A vendor-defined collection with one feature report of dataBytes bytes and no report IDs: hidraw
// callers then pass dataBytes + 1 bytes, byte 0 being the (absent) report ID 0.
std::vector<uint8_t> FeatureOnlyDescriptor(uint8_t dataBytes);
