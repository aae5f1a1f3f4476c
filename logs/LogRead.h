// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class DeviceLink;

// What a copy of the instrument's own log ends with.
enum TEvent {
    r_Size_Zero = 0,    // the instrument holds no data for this log or channel; no file was made
    r_Read_Ok = 1,      // the copy is complete
    r_Read_Failed = 2,  // the instrument stopped answering or the file could not be written; see ErrorText
    r_Read_Stopped = 3, // Stop() ended the copy
};
using TFunEvent = std::function<void(TEvent event)>;

// A copy under way is written under its file name with this ending and takes the name only once it is
// whole, so a copy cut off (by a failure, by the user or by the program's end) never looks like one.
inline constexpr char CopyUnderWaySuffix[] = ".part";

// Copies one log out of the instrument's memory into a binary log file, as a job on the device thread:
// the log's time and maximum into the header, then the byte stream exactly as it arrives in blocks of
// 63 bytes, written through without holding the log in memory. The job starts at construction; its
// end reaches i_fun_event on the window's thread, which the creator sets right after the constructor
// returns. While the job runs nothing else talks to the instrument: the device thread does one job
// at a time.
//
// Only a complete copy leaves a file. A transfer that fails ends the copy with r_Read_Failed, Stop()
// ends it at the next block with r_Read_Stopped; either way what was received is removed before the
// event comes. Destroying the object stops the copy the same way and delivers nothing.
class TLogRead : public QObject {
    Q_OBJECT
public:
    // The pressure log.
    TLogRead(DeviceLink& link, const QString& fName, QObject* parent = nullptr);
    // Channel chenal (cylinder 0..5) of the compression log.
    TLogRead(DeviceLink& link, const QString& fName, uint8_t chenal, QObject* parent = nullptr);
    ~TLogRead() override;

    TFunEvent i_fun_event;
    const QString i_file_name;
    const uint8_t i_chenal_read = 0;
    const uint8_t i_log_mode;      // 1 compression, 2 pressure
    // What the instrument reported for the log; valid once the event came.
    uint32_t i_log_time = 0;       // ms
    uint16_t i_pressure_max = 0;

    // Log bytes stored so far, and the size the instrument announced; read any time.
    uint32_t Stored() const { return FShared->progres.load(std::memory_order_relaxed); }
    uint32_t Announced() const { return FShared->announced.load(std::memory_order_relaxed); }
    // 0..1000: the share of the announced size stored so far.
    uint32_t ReadProgress() const { return ReadProgress(Stored(), Announced()); }
    static uint32_t ReadProgress(uint32_t stored, uint32_t announced);
    // Why the copy failed, for the user; empty otherwise.
    QString ErrorText() const { return FError; }
    // The job has not ended yet.
    bool Running() const { return FRunning; }

    void Stop();

private:
    struct Shared {
        std::atomic<uint32_t> progres{0};
        std::atomic<uint32_t> announced{0};
        std::atomic<bool> stop{false};
    };
    void Start(DeviceLink& link);

    std::shared_ptr<Shared> FShared = std::make_shared<Shared>();
    QString FError;
    bool FRunning = false;
};
