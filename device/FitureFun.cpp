// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/FitureFun.h"

#include <QtEndian>
#include <cstring>

namespace {

// Command bytes: 2 read a value, 3 write a value or start an action.
constexpr uint8_t CmdProbe = 1;
// Sub codes are numbered separately under CmdGet and CmdSet, and a value read and written back
// shares one: the pressure maximum is sub 2 and the sense index sub 3 under both.
constexpr uint8_t CmdGet = 2;
constexpr uint8_t CmdSet = 3;
constexpr uint8_t CmdEnterLoader = 4;
// Only StartFirmwareLoad uses this command, and it sends it to the boot loader's transport through
// SetCmdFull, which takes no sub byte.
constexpr uint8_t CmdFirmwareLoad = 5;
constexpr uint8_t CmdVersion = 6;

// Command, then the fixed-size answer; the answer is read only when the command went out.
bool Exchange(TUSBFiture& usb, uint8_t cmd, uint8_t sub, const void* payload, uint32_t payloadSize, void* answer,
              uint32_t answerSize) {
    // When SetCmd fails, GetData is not called and this function writes nothing into answer, so a
    // caller that passed its own buffer must check the result before reading it.
    return usb.SetCmd(cmd, sub, payload, payloadSize) && usb.GetData(answer, answerSize);
}

template <typename T>
std::optional<T> GetValue(TUSBFiture& usb, uint8_t cmd, uint8_t sub) {
    // The answer is exactly sizeof(T) bytes and starts zeroed. For uint16_t, answer bytes {0x34,
    // 0x12} come back as 0x1234.
    uint8_t answer[sizeof(T)] = {};
    if (!Exchange(usb, cmd, sub, nullptr, 0, answer, sizeof answer))
        return std::nullopt;
    return qFromLittleEndian<T>(answer);
}

template <typename T>
std::optional<T> GetValueFor(TUSBFiture& usb, uint8_t sub, uint8_t parameter) {
    uint8_t answer[sizeof(T)] = {};
    // Sends the single parameter byte as payload under CmdGet. GetLogTime and GetLogPressureMax
    // pass a log mode here, so one call answers for one mode.
    if (!Exchange(usb, CmdGet, sub, &parameter, 1, answer, sizeof answer))
        return std::nullopt;
    return qFromLittleEndian<T>(answer);
}

template <typename T>
bool SetValue(TUSBFiture& usb, uint8_t sub, T value) {
    uint8_t payload[sizeof(T)];
    // The wire width follows T, so each setter's parameter type fixes how many bytes go out:
    // SetLogTime sends 4, SetStartRange 2, SetRecord 1. A uint16_t 0x1234 goes out as {0x34,
    // 0x12}. No answer is read.
    qToLittleEndian(value, payload);
    return usb.SetCmd(CmdSet, sub, payload, sizeof payload);
}

} // namespace

std::optional<uint16_t> GetDeviceID(TUSBFiture& usb) {
    // DeviceLink uses this id to tell the main firmware from the boot loader on one instrument.
    return GetValue<uint16_t>(usb, CmdProbe, 0);
}

std::optional<uint32_t> GetVersion(TUSBFiture& usb) {
    return GetValue<uint32_t>(usb, CmdVersion, 0);
}

std::optional<uint16_t> GetPressure(TUSBFiture& usb) {
    return GetValue<uint16_t>(usb, CmdGet, 1);
}

bool GetPressureMax(TUSBFiture& usb, uint8_t (&buffer)[3]) {
    // The three bytes are copied as received, with no byte-order conversion; the caller splits off
    // the word and the status byte.
    return Exchange(usb, CmdGet, 2, nullptr, 0, buffer, sizeof buffer);
}

std::optional<uint8_t> GetSenseIndex(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 3);
}

std::optional<uint8_t> GetBattery(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 8);
}

std::optional<uint8_t> GetSenseMaker(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 9);
}

std::optional<uint32_t> GetGraficSize(TUSBFiture& usb) {
    return GetValue<uint32_t>(usb, CmdGet, 10);
}

bool GetGraficData(TUSBFiture& usb, void* buffer, uint32_t size) {
    // The answer is read in one GetData of exactly size bytes, so the caller decides how much
    // chart data one exchange fetches.
    return Exchange(usb, CmdGet, 11, nullptr, 0, buffer, size);
}

std::optional<uint32_t> GetLogSize(TUSBFiture& usb) {
    return GetValue<uint32_t>(usb, CmdGet, 12);
}

bool StartLogRead(TUSBFiture& usb) {
    // This only starts the transfer and reads no answer. The log then arrives through repeated
    // ReadLogBlock calls.
    return usb.SetCmd(CmdGet, 13, nullptr, 0);
}

bool ReadLogBlock(TUSBFiture& usb, TRetortLog& block) {
    // Copies one 64-byte block straight into the struct; the status byte is not checked here, so
    // the caller stops once it reads status 0.
    return usb.GetData(&block, sizeof block);
}

std::optional<uint8_t> GetLogMode(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 14);
}

bool GetBoschList(TUSBFiture& usb, void* buffer, uint32_t size) {
    return Exchange(usb, CmdGet, 15, nullptr, 0, buffer, size);
}

std::optional<uint8_t> GetBoschCount(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 16);
}

bool GetDensoList(TUSBFiture& usb, void* buffer, uint32_t size) {
    return Exchange(usb, CmdGet, 17, nullptr, 0, buffer, size);
}

std::optional<uint8_t> GetDensoCount(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 18);
}

std::optional<uint32_t> GetLogTime(TUSBFiture& usb, uint8_t mode) {
    // mode is the parameter byte, for example LogModePressure (2).
    return GetValueFor<uint32_t>(usb, 19, mode);
}

std::optional<uint16_t> GetStartRange(TUSBFiture& usb) {
    return GetValue<uint16_t>(usb, CmdGet, 20);
}

std::optional<uint8_t> GetRecordState(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 21);
}

std::optional<uint8_t> GetCilIndex(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 22);
}

std::optional<uint16_t> GetLogPressureMax(TUSBFiture& usb, uint8_t mode) {
    return GetValueFor<uint16_t>(usb, 23, mode);
}

std::optional<uint8_t> GetFlashState(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 25);
}

bool GetMemTestState(TUSBFiture& usb, uint8_t (&buffer)[7]) {
    return Exchange(usb, CmdGet, 26, nullptr, 0, buffer, sizeof buffer);
}

std::optional<uint8_t> GetFlashType(TUSBFiture& usb) {
    return GetValue<uint8_t>(usb, CmdGet, 28);
}

bool SetPressureMax(TUSBFiture& usb, uint16_t value) {
    return SetValue(usb, 2, value);
}

bool SetSenseIndex(TUSBFiture& usb, uint8_t index) {
    return SetValue(usb, 3, index);
}

bool SetSenseMaker(TUSBFiture& usb, uint8_t maker) {
    return SetValue(usb, 6, maker);
}

bool SetGraficRun(TUSBFiture& usb, uint8_t run) {
    return SetValue(usb, 7, run);
}

bool SetLogChannel(TUSBFiture& usb, uint8_t channel) {
    return SetValue(usb, 8, channel);
}

bool SetStartRange(TUSBFiture& usb, uint16_t level) {
    return SetValue(usb, 9, level);
}

bool SetLogTime(TUSBFiture& usb, uint32_t milliseconds) {
    return SetValue(usb, 10, milliseconds);
}

bool SetRecord(TUSBFiture& usb, uint8_t value) {
    return SetValue(usb, 11, value);
}

bool SetLogMode(TUSBFiture& usb, uint8_t mode) {
    return SetValue(usb, 12, mode);
}

bool SetCilIndex(TUSBFiture& usb, uint8_t cylinder) {
    return SetValue(usb, 13, cylinder);
}

bool ClearLog(TUSBFiture& usb) {
    return usb.SetCmd(CmdSet, 14, nullptr, 0);
}

bool SetRecordParam(TUSBFiture& usb, uint8_t value) {
    return SetValue(usb, 15, value);
}

bool StartMemTest(TUSBFiture& usb, bool shortTest) {
    // The first byte is 1 for a short test and 0 otherwise; the second is always 1. A full test
    // therefore sends {0, 1}.
    const uint8_t payload[2] = {uint8_t(shortTest ? 1 : 0), 1};
    return usb.SetCmd(CmdSet, 17, payload, sizeof payload);
}

bool EnterLoader(TUSBFiture& usb) {
    return usb.SetCmd(CmdEnterLoader, 0, nullptr, 0);
}

// Valid only on the boot loader's transport. A length of 0x00012345 goes out as {0x45, 0x23, 0x01,
// 0x00}.
bool StartFirmwareLoad(TUSBFiture& boot, uint32_t imageLength) {
    uint8_t payload[4];
    qToLittleEndian(imageLength, payload);
    return boot.SetCmdFull(CmdFirmwareLoad, payload, sizeof payload);
}
