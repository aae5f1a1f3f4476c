// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/USBFiture.h"

#include <algorithm>
#include <cstring>

TUSBFiture::TUSBFiture(HidAccess& hid, uint16_t PID, uint16_t VID, uint16_t DID, TFunUSBState fConnect,
                       TFunUSBState fDisconnect)
    : usb_VID(VID), usb_PID(PID), usb_DID(DID), usb_detector(hid), usb_on_connect(std::move(fConnect)),
      usb_on_disconnect(std::move(fDisconnect)), FHid(hid) {
    // The detector is a member, so this handler and its captured this end together with the
    // transport.
    usb_detector.OnChange = [this](QObject* sender, TDeviceOperation operation) { DeviceChange(sender, operation); };
}

TUSBFiture::~TUSBFiture() {
    CloseHandle();
}

// A handle of 0 means no open interface; resetting it to 0 makes a second call, as from the
// destructor after a failed search, close nothing twice.
void TUSBFiture::CloseHandle() {
    if (usb_Handle != 0)
        FHid.Close(usb_Handle);
    usb_Handle = 0;
}

bool TUSBFiture::UsbOpen() {
    if (UsbFind()) {
        if (usb_on_connect)
            usb_on_connect();
        return true;
    }
    if (usb_on_disconnect)
        usb_on_disconnect();
    return false;
}

bool TUSBFiture::UsbFind() {
    // Cleared first, so any search that finds nothing leaves the transport reported as not
    // connected.
    usb_Connectet = false;
    // Every search starts from a closed device: a handle from an earlier search may belong to an
    // interface that has gone, and keeping rejected candidates open would leak one per search.
    CloseHandle();
    for (const HidDeviceInfo& device : FHid.Enumerate()) {
        if (device.vendorId != usb_VID || device.productId != usb_PID)
            continue;
        // Only interfaces whose feature report is exactly 65 bytes are probed; others with the
        // same ids are skipped unopened.
        if (device.featureReportLength != int(ReportLength))
            continue;
        const HidAccess::Handle handle = FHid.Open(device.path);
        if (handle == 0)
            continue;
        // The handle is stored before the probe because SetCmd and GetData send through
        // usb_Handle.
        usb_Handle = handle;
        uint8_t answer[2] = {};
        // The probe is command 1, sub-command 0, no payload; its two answer bytes are read
        // little-endian, so 0x11, 0x5A gives 0x5A11, which must equal usb_DID.
        if (SetCmd(1, 0, nullptr, 0) && GetData(answer, sizeof answer) &&
            uint16_t(answer[0] | answer[1] << 8) == usb_DID) {
            usb_Connectet = true;
            usb_Path = device.path;
            return true;
        }
        // Another firmware state of the instrument, or something else with its ids.
        CloseHandle();
    }
    return false;
}

// Every event repeats the whole search. An insert reports connect only when it finds the
// instrument, and a removal reports disconnect only when none is found any more, so removing some
// other HID interface reports nothing.
void TUSBFiture::DeviceChange(QObject*, TDeviceOperation Operation) {
    if (Operation == doInsert) {
        if (UsbFind() && usb_on_connect)
            usb_on_connect();
    } else {
        if (!UsbFind() && usb_on_disconnect)
            usb_on_disconnect();
    }
}

bool TUSBFiture::SendReport() {
    // The abort flag is checked before each report, so Abort stops a multi-piece transfer at its
    // next piece.
    return usb_Handle != 0 && !FAborted.load() && FHid.SetFeature(usb_Handle, Report, ReportLength);
}

bool TUSBFiture::SetCmd(uint8_t Cmd, uint8_t SubCmd, const void* pData, uint32_t Size) {
    // Bytes after the payload are cleared, so that nothing of an earlier transfer goes out again.
    std::memset(Report, 0, sizeof Report);
    // Byte 0 stays 0, the report ID.
    Report[1] = CommandMarker;
    Report[2] = Cmd;
    Report[3] = SubCmd;
    // A null pData or a size outside 1..61 sends the header alone.
    if (Size >= 1 && Size <= MaxCmdPayload && pData)
        std::memcpy(Report + 4, pData, Size);
    return SendReport();
}

bool TUSBFiture::SetCmdFull(uint8_t Cmd, const void* pData, uint32_t Size) {
    std::memset(Report, 0, sizeof Report);
    Report[1] = CommandMarker;
    Report[2] = Cmd;
    if (Size >= 1 && Size <= MaxCmdFullPayload && pData)
        std::memcpy(Report + 3, pData, Size);
    return SendReport();
}

bool TUSBFiture::GetData(void* OutBuff, uint32_t Size) {
    auto* out = static_cast<uint8_t*>(OutBuff);
    uint32_t remaining = Size;
    // ndx and pack_size are members, so after a failed read ndx still holds how many bytes were
    // copied.
    ndx = 0;
    for (;;) {
        Report[0] = 0;
        if (usb_Handle == 0 || FAborted.load() || !FHid.GetFeature(usb_Handle, Report, ReportLength))
            return false;
        // For Size 130 the loop reads three reports and copies 64, 64, then 2 bytes; remaining
        // goes 130, 66, 2, and the third pass returns true.
        pack_size = std::min<uint32_t>(remaining, PieceLength);
        if (pack_size > 0)
            std::memcpy(out + ndx, Report + 1, pack_size);
        ndx += pack_size;
        if (remaining <= PieceLength)
            return true;
        remaining -= PieceLength;
    }
}

bool TUSBFiture::SetData(const void* InBuff, uint32_t Size) {
    const auto* in = static_cast<const uint8_t*>(InBuff);
    uint32_t remaining = Size;
    ndx = 0;
    // A do-while, so a size of 0 still sends one all-zero report; Size 128 sends exactly two,
    // remaining going 64 then 0.
    do {
        pack_size = std::min<uint32_t>(remaining, PieceLength);
        // Clearing pads a last short piece with zeros.
        std::memset(Report, 0, sizeof Report);
        if (pack_size > 0)
            std::memcpy(Report + 1, in + ndx, pack_size);
        ndx += pack_size;
        remaining -= pack_size;
        if (!SendReport())
            return false;
    } while (remaining > 0);
    return true;
}
