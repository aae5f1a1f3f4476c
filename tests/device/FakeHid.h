// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/HidAccess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <cstring>

// A scripted set of HID interfaces for transport tests: each answers the probe with its own device id
// and otherwise hands out the reports queued for it. Every report in and out is recorded.
class FakeHid : public HidAccess {
public:
    // One scripted interface. deviceId is what it answers the probe with, and openable set to
    // false makes Open refuse its path.
    struct Device {
        HidDeviceInfo info;
        uint16_t deviceId = 0;
        bool openable = true;
        QList<QByteArray> replies; // answers of the next reads, 65 bytes each
    };
    struct Transfer {
        bool set;
        QString path;
        QByteArray report;
    };

    // Every accepted transfer, in order, with set true for SetFeature and false for GetFeature.
    // Refused transfers are not recorded.
    QList<Device> devices;
    QList<Transfer> traffic;
    // The handles currently open. Close removes one, and later transfers on it fail in Find.
    QSet<Handle> open;
    int failAfter = -1; // transfers left before every transfer fails; -1 never

    // Returns the device's index, which Open later packs into the low byte of a handle.
    int Add(uint16_t vid, uint16_t pid, int length, uint16_t deviceId, const QString& path) {
        devices.append(Device{HidDeviceInfo{path, vid, pid, length}, deviceId, true, {}});
        return int(devices.size()) - 1;
    }

    QList<HidDeviceInfo> Enumerate() override {
        QList<HidDeviceInfo> list;
        for (const Device& d : devices)
            list << d.info;
        return list;
    }
    Handle Open(const QString& path) override {
        for (int i = 0; i < devices.size(); ++i) {
            if (devices[i].info.path == path && devices[i].openable) {
                // The counter in the upper bits keeps handles distinct across reopens of the same
                // device. The offset of 100 keeps every handle nonzero, because 0 means Open
                // failed.
                const Handle h = Handle(100 + FNextHandle++) << 8 | Handle(i);
                open.insert(h);
                return h;
            }
        }
        return 0;
    }
    void Close(Handle handle) override { open.remove(handle); }
    bool SetFeature(Handle handle, const uint8_t* report, std::size_t length) override {
        Device* d = Find(handle);
        // Only 65-byte reports pass, report ID byte included, and only while Allowed agrees.
        if (!d || length != 65 || !Allowed())
            return false;
        traffic.append({true, d->info.path, QByteArray(reinterpret_cast<const char*>(report), int(length))});
        // A report with bytes 55 01 00 after the report ID is the probe. Its answer carries the
        // device id little-endian in bytes 1 and 2.
        if (report[1] == 0x55 && report[2] == 1 && report[3] == 0) {
            QByteArray answer(65, 0);
            answer[1] = char(d->deviceId & 0xFF);
            answer[2] = char(d->deviceId >> 8);
            // Prepended so the next read returns the probe answer ahead of any replies already
            // queued.
            d->replies.prepend(answer);
        }
        return true;
    }
    bool GetFeature(Handle handle, uint8_t* report, std::size_t length) override {
        Device* d = Find(handle);
        if (!d || length != 65 || !Allowed())
            return false;
        // With nothing queued, a read returns 65 zero bytes and still succeeds.
        const QByteArray answer = d->replies.isEmpty() ? QByteArray(65, 0) : d->replies.takeFirst();
        std::memcpy(report, answer.constData(), 65);
        traffic.append({false, d->info.path, answer});
        return true;
    }

    // Emits the arrival as if the device had been plugged in, so transport code can react without
    // a real hotplug.
    void Arrive(const QString& path) { emit DeviceArrived(path); }
    void Remove(const QString& path) { emit DeviceRemoved(path); }

private:
    Device* Find(Handle handle) {
        if (!open.contains(handle))
            return nullptr;
        // The low byte of the handle is the device's index, as packed by Open.
        const int index = int(handle & 0xFF);
        return index < devices.size() ? &devices[index] : nullptr;
    }
    // Each allowed transfer counts failAfter down. Once it reaches 0, every later transfer fails
    // until a test changes it.
    bool Allowed() {
        if (failAfter < 0)
            return true;
        if (failAfter == 0)
            return false;
        --failAfter;
        return true;
    }
    int FNextHandle = 0;
};
