// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogRead.h"

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "logs/WriteBinLog.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Which stage ended the copy; the window-thread part turns it into the text of FError. None also
// covers a complete copy, an empty log and a stopped one.
enum class Failure { None, Queries, Stream, File };

// What the device-thread job hands back to the window thread. event starts as r_Read_Failed, so
// any return that does not set it reports a failure; stopped is checked before event is looked at.
struct CopyResult {
    TEvent event = r_Read_Failed;
    Failure failure = Failure::None;
    QString fileError;
    uint32_t time = 0;
    uint16_t maximum = 0;
    uint32_t stored = 0;
    uint32_t announced = 0;
    bool stopped = false;
};

} // namespace

// A share in thousandths, for example 5,000,000 of 10,000,000 bytes gives 500. The intermediate
// 5,000,000 × 1000 would overflow 32 bits. Before the size is known, or for an empty log,
// announced is 0 and the result is 0 rather than a division by zero.
uint32_t TLogRead::ReadProgress(uint32_t stored, uint32_t announced) {
    if (announced == 0)
        return 0;
    // A log may hold up to several MiB: the product needs more than 32 bits.
    return uint32_t(uint64_t(stored) * 1000u / announced);
}

TLogRead::TLogRead(DeviceLink& link, const QString& fName, QObject* parent)
    : QObject(parent), i_file_name(fName), i_log_mode(LogModePressure) {
    Start(link);
}

TLogRead::TLogRead(DeviceLink& link, const QString& fName, uint8_t chenal, QObject* parent)
    : QObject(parent), i_file_name(fName), i_chenal_read(chenal), i_log_mode(LogModeCompression) {
    Start(link);
}

// The job holds its own copy of FShared, so the stop flag it polls stays valid after this object
// is gone. Clearing the handler first keeps a finish already on its way from reporting to the
// creator.
TLogRead::~TLogRead() {
    i_fun_event = nullptr;
    FShared->stop = true;
}

void TLogRead::Stop() {
    FShared->stop = true;
}

// The job lambda runs on the device thread and captures only copies (the shared state, file name,
// mode and channel), never this. The second lambda runs on the window thread with the job's
// result.
void TLogRead::Start(DeviceLink& link) {
    FRunning = true;
    const std::shared_ptr<Shared> shared = FShared;
    const QString file = i_file_name;
    const uint8_t mode = i_log_mode;
    const uint8_t channel = i_chenal_read;
    link.Run<CopyResult>(
        this,
        [shared, file, mode, channel](TUSBFiture& usb) {
            CopyResult result;
            // Stop came before the device thread took up the job: nothing is queried or written.
            if (shared->stop) {
                result.stopped = true;
                return result;
            }
            // A failed query leaves nothing to put into the header, or no size to copy: the copy ends
            // there. Only a size the instrument said is 0 makes an empty log.
            const std::optional<uint32_t> time = GetLogTime(usb, mode);
            // The channel is set only for the compression log; in pressure mode the short-circuit
            // skips SetLogChannel.
            if (!time || (mode == LogModeCompression && !SetLogChannel(usb, channel))) {
                result.failure = Failure::Queries;
                return result;
            }
            const std::optional<uint16_t> maximum = GetLogPressureMax(usb, mode);
            if (!maximum) {
                result.failure = Failure::Queries;
                return result;
            }
            result.time = *time;
            result.maximum = *maximum;
            // Progress is reset before the size query, so ReadProgress reads 0 until the announced
            // size is published.
            shared->progres = 0;
            const std::optional<uint32_t> announced = GetLogSize(usb);
            if (!announced) {
                result.failure = Failure::Queries;
                return result;
            }
            const uint32_t size = *announced;
            shared->announced = size;
            result.announced = size;
            if (size == 0) {
                result.event = r_Size_Zero;
                return result;
            }
            uint32_t left = size;
            uint32_t stored = 0;
            const QString part = file + QLatin1String(CopyUnderWaySuffix);
            try {
                // The file is written as the .part name in a fixed order: create, header, bytes,
                // close. Any of these steps may throw BinLogError, which the catch below turns
                // into a File failure.
                CreateBinLog(part);
                WriteBinHeader(*time, *maximum);
                // If the stream cannot be started, streaming is false from the outset. The loop is
                // skipped and the copy ends as a Stream failure with the part file removed.
                bool streaming = StartLogRead(usb);
                TRetortLog block{};
                while (streaming) {
                    if (shared->stop) {
                        result.stopped = true;
                        break;
                    }
                    if (!ReadLogBlock(usb, block)) {
                        streaming = false;
                        break;
                    }
                    // The data of the closing block is not part of the log.
                    if (block.status == 0) {
                        result.event = r_Read_Ok;
                        break;
                    }
                    // Bytes beyond the announced size are dropped.
                    for (int i = 0; i < int(sizeof block.buffer) && left > 0; ++i) {
                        WriteBinByte(block.buffer[i]);
                        --left;
                        ++stored;
                    }
                    // Relaxed order is enough: the value is only a progress counter read by
                    // Stored().
                    shared->progres.store(stored, std::memory_order_relaxed);
                }
                // Closed in every case, including a stop, so the part file can be renamed or
                // removed below.
                CloseBinWrite();
                if (!streaming)
                    result.failure = Failure::Stream;
                // A stop that came with the last block still counts.
                if (shared->stop)
                    result.stopped = true;
                // Whole: it takes its name, in place of an older file of that name.
                if (result.event == r_Read_Ok && !result.stopped) {
                    // The older file is removed first because QFile::rename does not overwrite an
                    // existing target.
                    QFile::remove(file);
                    QFile whole(part);
                    if (!whole.rename(file))
                        throw BinLogError(file, whole.errorString());
                }
            } catch (const BinLogError& error) {
                result.failure = Failure::File;
                result.fileError = QString::fromUtf8(error.what());
                try {
                    // The failure may have come while the file was still open. An error from this
                    // second close is ignored, since the first one is the one reported.
                    CloseBinWrite();
                } catch (const BinLogError&) {
                }
            }
            // Covers every failure and stop, including a failed rename, so that only a whole copy
            // keeps a file.
            if (result.failure != Failure::None || result.stopped)
                QFile::remove(part);
            result.stored = stored;
            // A failure overrides an r_Read_Ok that was set before it, for example when the rename
            // failed.
            if (result.failure != Failure::None)
                result.event = r_Read_Failed;
            return result;
        },
        [this](CopyResult result) {
            FRunning = false;
            // Stopped: whatever else happened on the way (the instrument gone meanwhile) no longer matters.
            if (result.stopped || FShared->stop) {
                if (const TFunEvent handler = i_fun_event)
                    handler(r_Read_Stopped);
                return;
            }
            // Both values stay 0 when a query failed before they were read.
            i_log_time = result.time;
            i_pressure_max = result.maximum;
            switch (result.failure) {
            case Failure::None:
                break;
            case Failure::Queries:
                FError = QCoreApplication::translate("TLogRead", "Прибор не ответил на запрос о записи.");
                break;
            case Failure::Stream:
                FError = QCoreApplication::translate(
                             "TLogRead", "Прибор перестал отвечать во время чтения: получено %1 из %2 байт, "
                                         "неполная копия не сохранена.")
                             .arg(result.stored)
                             .arg(result.announced);
                break;
            case Failure::File:
                FError = QCoreApplication::translate("TLogRead", "Ошибка записи файла: %1").arg(result.fileError);
                break;
            }
            // The handler may drop this object: nothing of it is used after the call.
            const TFunEvent handler = i_fun_event;
            if (handler)
                handler(result.event);
        });
}
