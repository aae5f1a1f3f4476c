// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The instrument's identity and command table as the simulated instrument knows them. Deliberately not
// taken from device/define.h: the simulator is the program's test peer, and a wrong constant in the program
// must show up as a disagreement with it rather than be shared by both sides.
namespace SimProtocol {

// On the USB: one vendor and product for both guises, told apart by the device id the probe answers.
inline constexpr uint16_t VendorId = 0x03EB;
inline constexpr uint16_t ProductId = 0x6301;
inline constexpr uint16_t MainDeviceId = 0x5A11;
inline constexpr uint16_t LoaderDeviceId = 0x5A12;

// One feature report, no report IDs: byte 0 is the (absent) report ID 0, then 64 data bytes.
inline constexpr int ReportDataBytes = 64;
inline constexpr int ReportLength = ReportDataBytes + 1;

// A command report: Marker, Cmd, Sub and the payload in bytes 1..64.
inline constexpr uint8_t Marker = 0x55;
// A log stream block: 63 log bytes and a status byte.
inline constexpr int LogBlockData = 63;
// The boot loader programs the uploaded image in blocks of this many bytes.
inline constexpr int FirmwareBlock = 512;
// Sensor makers, as the sensor codes and SetSenseMaker carry them.
inline constexpr uint8_t MakerBosch = 1;
inline constexpr uint8_t MakerDenso = 2;

enum Cmd : uint8_t {
    CmdDeviceId = 1, // Sub 0: the probe
    CmdGet = 2,      // Sub: a Get below
    CmdSet = 3,      // Sub: a Set below
    CmdEnterLoader = 4,
    CmdFirmwareLoad = 5, // boot loader; no Sub, the image length follows the command byte
    CmdVersion = 6,
};

enum Get : uint8_t {
    GetPressure = 1,
    GetPressureMax = 2,
    GetSenseIndex = 3,
    GetBattery = 8,
    GetSenseMaker = 9,
    GetGraficSize = 10,
    GetGraficData = 11,
    GetLogSize = 12,
    StartLogRead = 13,
    GetLogMode = 14,
    GetBoschList = 15,
    GetBoschCount = 16,
    GetDensoList = 17,
    GetDensoCount = 18,
    GetLogTime = 19,
    GetStartRange = 20,
    GetRecordState = 21,
    GetCilIndex = 22,
    GetLogPressureMax = 23,
    GetFlashState = 25,
    GetMemTestState = 26,
    GetFlashType = 28,
};

enum Set : uint8_t {
    SetPressureMax = 2,
    SetSenseIndex = 3,
    SetSenseMaker = 6,
    SetGraficRun = 7,
    SetLogChannel = 8,
    SetStartRange = 9,
    SetLogTime = 10,
    SetRecord = 11,
    SetLogMode = 12,
    SetCilIndex = 13,
    ClearLog = 14,
    SetRecordParam = 15,
    StartMemTest = 17,
};

} // namespace SimProtocol
