// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/WriteBinLog.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

BinLogError::BinLogError(const QString& fileName, const QString& reason)
    : std::runtime_error((fileName.isEmpty()
                              ? reason
                              : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), reason))
                             .toStdString()) {}

namespace {

constexpr qint64 HeaderSize = 6;
constexpr std::size_t WriteBufferSize = 64 * 1024;

const QString NoFileOpen = QStringLiteral("no log file is open");

// Unbuffered underneath: the channel's own buffer decides when bytes reach the file, so a write error
// shows at a known call instead of in a destructor.
struct WriteChannel {
    std::mutex lock;
    QFile file;
    std::vector<char> buffer;

    void Fail() { throw BinLogError(file.fileName(), file.errorString()); }

    void Flush() {
        if (buffer.empty())
            return;
        const bool written = file.write(buffer.data(), qint64(buffer.size())) == qint64(buffer.size());
        // What did not fit is lost; keeping it would fail every later call on the channel again.
        buffer.clear();
        if (!written)
            Fail();
    }

    void Append(const char* data, std::size_t size) {
        if (!file.isOpen())
            throw BinLogError(QString(), NoFileOpen);
        buffer.insert(buffer.end(), data, data + size);
        if (buffer.size() >= WriteBufferSize)
            Flush();
    }

    // Closes whatever happens, so that a failed flush does not leave the channel bound.
    void Close() {
        if (!file.isOpen())
            return;
        struct Closer {
            WriteChannel& c;
            ~Closer() {
                c.buffer.clear();
                c.file.close();
            }
        } closer{*this};
        Flush();
    }
};

struct ReadChannel {
    std::mutex lock;
    QFile file;

    void Require() const {
        if (!file.isOpen())
            throw BinLogError(QString(), NoFileOpen);
    }

    qint64 Read(char* data, qint64 size) {
        Require();
        const qint64 got = file.read(data, size);
        if (got < 0)
            throw BinLogError(file.fileName(), file.errorString());
        if (got != size)
            throw BinLogError(file.fileName(), QStringLiteral("read past the end of the file"));
        return file.pos();
    }
};

WriteChannel& Writer() {
    static WriteChannel channel;
    return channel;
}

ReadChannel& Reader() {
    static ReadChannel channel;
    return channel;
}

} // namespace

void CreateBinLog(const QString& name) {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    w.Close();
    w.file.setFileName(name);
    if (!w.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        w.Fail();
    w.buffer.reserve(WriteBufferSize);
    const char unfinished[HeaderSize] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
    w.Append(unfinished, sizeof unfinished);
    // On disk at once: a curve whose writer never finishes (the program killed mid-measurement) is
    // then known as unfinished by its header, not an empty file.
    w.Flush();
}

void WriteBinWord(uint16_t value) {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    char bytes[2];
    qToLittleEndian(value, bytes);
    w.Append(bytes, sizeof bytes);
}

void WriteBinByte(uint8_t value) {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    const char byte = char(value);
    w.Append(&byte, 1);
}

void WriteBinHeader(uint32_t durationMs, uint16_t maximum) {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    if (!w.file.isOpen())
        throw BinLogError(QString(), NoFileOpen);
    w.Flush();
    char header[HeaderSize];
    qToLittleEndian(durationMs, header);
    qToLittleEndian(maximum, header + 4);
    if (!w.file.seek(0) || w.file.write(header, HeaderSize) != HeaderSize)
        w.Fail();
    // Samples written before the header must not be overwritten by those written after it.
    if (!w.file.seek(w.file.size()))
        w.Fail();
}

void FlushBinWrite(bool toDisk) {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    if (!w.file.isOpen())
        return;
    w.Flush();
#ifdef Q_OS_WIN
    if (toDisk && ::_commit(w.file.handle()) != 0)
#else
    if (toDisk && ::fdatasync(w.file.handle()) != 0)
#endif
        throw BinLogError(w.file.fileName(), QString::fromLocal8Bit(strerror(errno)));
}

void CloseBinWrite() {
    WriteChannel& w = Writer();
    std::lock_guard guard(w.lock);
    w.Close();
}

qint64 OpenBinRead(const QString& name) {
    ReadChannel& r = Reader();
    std::lock_guard guard(r.lock);
    r.file.close();
    r.file.setFileName(name);
    if (!r.file.open(QIODevice::ReadOnly))
        throw BinLogError(name, r.file.errorString());
    return r.file.size();
}

namespace {

// One little-endian value from the read channel; the position after it.
template <typename T>
qint64 ReadValue(T& value) {
    ReadChannel& r = Reader();
    std::lock_guard guard(r.lock);
    char bytes[sizeof(T)];
    const qint64 position = r.Read(bytes, sizeof bytes);
    value = qFromLittleEndian<T>(bytes);
    return position;
}

} // namespace

qint64 ReadBinDWord(uint32_t& value) {
    return ReadValue(value);
}

qint64 ReadBinWord(uint16_t& value) {
    return ReadValue(value);
}

void SeekBinRead(qint64 position) {
    ReadChannel& r = Reader();
    std::lock_guard guard(r.lock);
    r.Require();
    if (position < 0 || position > r.file.size())
        throw BinLogError(
            r.file.fileName(),
            QStringLiteral("position %1 lies outside the file of %2 bytes").arg(position).arg(r.file.size()));
    if (!r.file.seek(position))
        throw BinLogError(r.file.fileName(), r.file.errorString());
}

void CloseBinRead() {
    ReadChannel& r = Reader();
    std::lock_guard guard(r.lock);
    r.file.close();
}
