// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/HidAccess.h"
#include "device/USBDetect.h"

#include <atomic>
#include <cstdint>
#include <functional>

using TFunUSBState = std::function<void()>;

// The transport to one firmware state of the instrument. It finds the instrument among the HID
// interfaces by vendor, product, feature report length and the device id its probe answers, frames
// commands into 65-byte feature reports and splits longer transfers into 64-byte pieces, and turns
// the arrival and removal of HID interfaces into connect and disconnect events.
//
// There is no lock and one report buffer: transfers on one transport must not interleave. In the
// program one thread, the device thread, does all of a transport's searches and transfers.
class TUSBFiture {
public:
    static constexpr std::size_t ReportLength = 65; // report ID byte + 64 data bytes
    static constexpr std::size_t PieceLength = 64;
    static constexpr uint8_t CommandMarker = 0x55;
    static constexpr uint32_t MaxCmdPayload = 61;     // bytes 4..64
    static constexpr uint32_t MaxCmdFullPayload = 62; // bytes 3..64

    TUSBFiture(HidAccess& hid, uint16_t PID, uint16_t VID, uint16_t DID, TFunUSBState fConnect = {},
               TFunUSBState fDisconnect = {});
    ~TUSBFiture();
    TUSBFiture(const TUSBFiture&) = delete;
    TUSBFiture& operator=(const TUSBFiture&) = delete;

    bool Connectet() const { return usb_Connectet; }
    void SetOnConnect(TFunUSBState handler) { usb_on_connect = std::move(handler); }
    void SetOnDisconnect(TFunUSBState handler) { usb_on_disconnect = std::move(handler); }

    // Searches, then reports the outcome through exactly one of the two handlers.
    bool UsbOpen();
    // From any thread: every transfer from now on fails at once, so that a long job ends quickly when
    // the program closes. For good.
    void Abort() { FAborted = true; }

    // One command report: marker, command, sub-command and 1..61 payload bytes. A size of 0 or above
    // 61 sends the header alone. True when the driver accepted the report.
    bool SetCmd(uint8_t Cmd, uint8_t SubCmd, const void* pData, uint32_t Size);
    // The same without a sub-command: 1..62 payload bytes from byte 3.
    bool SetCmdFull(uint8_t Cmd, const void* pData, uint32_t Size);
    // Reads Size answer bytes, 64 per feature read; a size of 0 still reads once. On a failed read
    // OutBuff holds the pieces read so far.
    bool GetData(void* OutBuff, uint32_t Size);
    // Sends Size bulk bytes, 64 per feature report, without a marker; a size of 0 still sends once.
    bool SetData(const void* InBuff, uint32_t Size);

    bool usb_Connectet = false;
    const uint16_t usb_VID;
    const uint16_t usb_PID;
    const uint16_t usb_DID;
    HidAccess::Handle usb_Handle = 0;
    QString usb_Path; // the interface found last
    TUSBDetector usb_detector;
    TFunUSBState usb_on_connect;
    TFunUSBState usb_on_disconnect;
    uint8_t Report[ReportLength] = {};
    uint32_t pack_size = 0;
    uint32_t ndx = 0;

private:
    bool UsbFind();
    void DeviceChange(QObject* Sender, TDeviceOperation Operation);
    bool SendReport();
    void CloseHandle();

    HidAccess& FHid;
    std::atomic<bool> FAborted{false};
};
