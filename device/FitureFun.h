// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/USBFiture.h"

#include <cstdint>
#include <optional>

// Everything the program says to the instrument: one wrapper per command, so that no other code
// builds a report. A command that answers is followed at once by one read of a fixed answer size.
//
// Wrappers never throw and never tell the user anything. Setters and buffer getters return whether
// every transfer succeeded. Value getters return the answer, or nothing when the exchange failed: a
// failed read is no new information, never a value to show, store or send back. Multi-byte values
// are little-endian on the wire.

// A block of a log the instrument sends after StartLogRead: 63 log bytes and a status byte; status 0
// means the transfer has ended and the block carries no data.
struct TRetortLog {
    uint8_t buffer[63];
    uint8_t status;
};
static_assert(sizeof(TRetortLog) == 64);

// Log modes of the instrument's own recording.
inline constexpr uint8_t LogModeCompression = 1;
inline constexpr uint8_t LogModePressure = 2;

// Identity and version.
std::optional<uint16_t> GetDeviceID(TUSBFiture& usb);
std::optional<uint32_t> GetVersion(TUSBFiture& usb);

// Live values.
std::optional<uint16_t> GetPressure(TUSBFiture& usb);
// 3 bytes: the held maximum pressure word, then a status byte; the word is valid only with status 0xF0.
bool GetPressureMax(TUSBFiture& usb, uint8_t (&buffer)[3]);
std::optional<uint8_t> GetSenseIndex(TUSBFiture& usb);
std::optional<uint8_t> GetBattery(TUSBFiture& usb);
std::optional<uint8_t> GetSenseMaker(TUSBFiture& usb);
bool SetPressureMax(TUSBFiture& usb, uint16_t value);
bool SetSenseIndex(TUSBFiture& usb, uint8_t index);
bool SetSenseMaker(TUSBFiture& usb, uint8_t maker);

// Chart samples (8 bytes each: value, then instrument time in ms).
std::optional<uint32_t> GetGraficSize(TUSBFiture& usb);
bool GetGraficData(TUSBFiture& usb, void* buffer, uint32_t size);
bool SetGraficRun(TUSBFiture& usb, uint8_t run);

// Sensor tables: count, then 4 bytes per sensor code.
std::optional<uint8_t> GetBoschCount(TUSBFiture& usb);
bool GetBoschList(TUSBFiture& usb, void* buffer, uint32_t size);
std::optional<uint8_t> GetDensoCount(TUSBFiture& usb);
bool GetDensoList(TUSBFiture& usb, void* buffer, uint32_t size);

// The instrument's own recording and its logs.
std::optional<uint32_t> GetLogSize(TUSBFiture& usb);
bool StartLogRead(TUSBFiture& usb);
bool ReadLogBlock(TUSBFiture& usb, TRetortLog& block);
std::optional<uint8_t> GetLogMode(TUSBFiture& usb);
std::optional<uint32_t> GetLogTime(TUSBFiture& usb, uint8_t mode);
std::optional<uint16_t> GetStartRange(TUSBFiture& usb);
std::optional<uint8_t> GetRecordState(TUSBFiture& usb);
std::optional<uint8_t> GetCilIndex(TUSBFiture& usb);
std::optional<uint16_t> GetLogPressureMax(TUSBFiture& usb, uint8_t mode);
std::optional<uint8_t> GetFlashState(TUSBFiture& usb);
bool SetLogChannel(TUSBFiture& usb, uint8_t channel);
bool SetStartRange(TUSBFiture& usb, uint16_t level);
bool SetLogTime(TUSBFiture& usb, uint32_t milliseconds);
bool SetRecord(TUSBFiture& usb, uint8_t value);
bool SetLogMode(TUSBFiture& usb, uint8_t mode);
bool SetCilIndex(TUSBFiture& usb, uint8_t cylinder);
bool ClearLog(TUSBFiture& usb);
bool SetRecordParam(TUSBFiture& usb, uint8_t value);

// Memory test: 7 bytes of state (running, operation, progress %, error count).
bool GetMemTestState(TUSBFiture& usb, uint8_t (&buffer)[7]);
std::optional<uint8_t> GetFlashType(TUSBFiture& usb);
bool StartMemTest(TUSBFiture& usb, bool shortTest);

// Firmware update: the main firmware restarts as boot loader; the boot loader takes the image length,
// then the image through SetData.
bool EnterLoader(TUSBFiture& usb);
bool StartFirmwareLoad(TUSBFiture& boot, uint32_t imageLength);
