// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The binary log files (".pres", ".cprs"): a 6-byte header, the duration of the curve in ms (32 bits)
// and its maximum (16 bits), then 16-bit samples, all little-endian. While a file is written its
// header holds six 0xFF bytes; the writer puts the real values in place when it finishes.
//
// The process has one write channel and one read channel, each bound to at most one file; binding a
// channel to a new file closes the old one. Each channel has its own lock, so the device thread may
// copy a log while the window's thread reads another; two writers at once are not meant to happen.
// Positions and sizes are in bytes.
//
// Every failing file operation throws BinLogError; nothing is retried or rolled back, so a file that
// failed half-way stays as far as it was written.

class BinLogError : public std::runtime_error {
public:
    // The message names the file and the system's reason.
    BinLogError(const QString& fileName, const QString& reason);
};

// Write channel. Writes are buffered (a device log is copied byte by byte) and reach the file when
// the header is written, the channel is flushed or closed, or 64 KiB have gathered.

// Creates the file or truncates it, and writes the provisional header of six 0xFF bytes.
void CreateBinLog(const QString& name);
// Appends 2 bytes, little-endian.
void WriteBinWord(uint16_t value);
// Appends 1 byte.
void WriteBinByte(uint8_t value);
// Puts the duration and the maximum into the 6 header bytes. Appends after it still go to the end of
// the file, which right after CreateBinLog is position 6.
void WriteBinHeader(uint32_t durationMs, uint16_t maximum);
// Hands what is buffered to the file; with toDisk also waits until the system has it on the disk, so
// that a power cut keeps it. Does nothing when no file is open.
void FlushBinWrite(bool toDisk = false);
// Writes what is buffered and closes the file; does nothing when no file is open.
void CloseBinWrite();

// Read channel.

// Opens the file for reading at position 0; returns its size.
qint64 OpenBinRead(const QString& name);
// Read 4 or 2 bytes, little-endian; return the position after them.
qint64 ReadBinDWord(uint32_t& value);
qint64 ReadBinWord(uint16_t& value);
// Sets the read position, from 0 to the size of the file.
void SeekBinRead(qint64 position);
// Closes the file; does nothing when no file is open.
void CloseBinRead();
