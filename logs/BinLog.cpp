// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/BinLog.h"

#include "logs/MeasurementRecovery.h"
#include "logs/WriteBinLog.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// Standard header: 4-byte duration, then 2-byte maximum, both little-endian. The legacy header has
// only the duration.
constexpr qint64 HeaderSize = 6;
constexpr qint64 LegacyHeaderSize = 4;

struct Opened {
    QFile file;
    qint64 size = 0;
};

void Open(Opened& f, const QString& name) {
    f.file.setFileName(name);
    // Unbuffered, since each reader reads its data in a single call.
    if (!f.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw BinLogError(name, f.file.errorString());
    f.size = f.file.size();
}

void ReadExactly(QFile& file, char* data, qint64 size) {
    // A zero size never calls read, so an empty file reads as zero samples. A short read throws
    // instead of leaving part of the buffer unset.
    const qint64 got = size == 0 ? 0 : file.read(data, size);
    if (got < 0)
        throw BinLogError(file.fileName(), file.errorString());
    if (got != size)
        throw BinLogError(file.fileName(), QStringLiteral("read past the end of the file"));
}

void CheckHeader(const Opened& f, qint64 headerSize) {
    if (f.size < headerSize)
        throw BinLogError(f.file.fileName(),
                          QStringLiteral("the file of %1 bytes is shorter than its header of %2 bytes")
                              .arg(f.size)
                              .arg(headerSize));
}

struct Header {
    uint32_t durationMs = 0;
    uint16_t maximum = 0;
};

// Throws before reading when the file is shorter than the header, so the six bytes are always
// there.
Header ReadHeader(Opened& f) {
    CheckHeader(f, HeaderSize);
    char bytes[HeaderSize];
    ReadExactly(f.file, bytes, HeaderSize);
    return {qFromLittleEndian<uint32_t>(bytes), qFromLittleEndian<uint16_t>(bytes + 4)};
}

// Both fields must be all ones. A real duration of 0xFFFFFFFF ms with any other maximum counts as
// finished.
bool Unfinished(const Header& h) {
    return h.durationMs == 0xFFFFFFFFu && h.maximum == 0xFFFFu;
}

// Example: a duration of 2000 ms over 1000 samples gives 0.002 s per sample.
double StandardDt(const Header& h, qint64 n) {
    if (n == 0)
        return 0.0;
    if (Unfinished(h))
        return LiveSamplePeriodMs / 1000.0;
    return (h.durationMs / 1000.0) / double(n);
}

uint32_t SpanMs(const Header& h, qint64 n) {
    if (!Unfinished(h))
        return h.durationMs;
    // Example: 500 samples at the live period give 500 * LiveSamplePeriodMs ms. The cap keeps the
    // result below 0xFFFFFFFF.
    return uint32_t(std::min<qint64>(n * LiveSamplePeriodMs, 0xFFFFFFFE));
}

// Count samples from the current position, in one read.
QVector<uint16_t> ReadSamples(QFile& file, qint64 count) {
    QVector<uint16_t> samples(count);
    ReadExactly(file, reinterpret_cast<char*>(samples.data()), count * 2);
    // The swap runs only on big-endian hosts. On little-endian hosts the bytes are already in
    // place.
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        qFromLittleEndian<uint16_t>(samples.data(), count, samples.data());
    return samples;
}

// The first k in [from, n] with k * dt >= t, n when there is none. The products are compared exactly
// as a sample-by-sample walk would, so both agree at the boundaries; the division only finds the place.
qint64 FirstAtOrAfter(double t, double dt, qint64 from, qint64 n) {
    // Example: t = 0.005 and dt = 0.002 give the guess ceil(2.5) = 3. Then 2 * 0.002 < t, so no
    // step back, and 3 * 0.002 >= t, so 3 is returned.
    if (from >= n)
        return n;
    if (!(dt > 0))
        return double(from) * dt >= t ? from : n;
    const double guess = std::ceil(t / dt);
    qint64 k = guess <= double(from) ? from : guess >= double(n) ? n : qint64(guess);
    while (k > from && double(k - 1) * dt >= t)
        --k;
    while (k < n && double(k) * dt < t)
        ++k;
    return k;
}

} // namespace

// Never throws. Every failure reads as not finished.
bool BinLogFinished(const QString& name) {
    QFile file(name);
    char bytes[HeaderSize];
    if (!file.open(QIODevice::ReadOnly) || file.read(bytes, HeaderSize) != HeaderSize)
        return false;
    return !Unfinished({qFromLittleEndian<uint32_t>(bytes), qFromLittleEndian<uint16_t>(bytes + 4)});
}

BinLogData ReadBinLog(const QString& name) {
    Opened f;
    Open(f, name);
    const Header h = ReadHeader(f);
    // An odd trailing byte is dropped. For example, an 11-byte file holds (11 - 6) / 2 = 2
    // samples.
    const qint64 n = (f.size - HeaderSize) / 2;
    BinLogData data;
    data.durationMs = h.durationMs;
    data.maximum = h.maximum;
    data.unfinished = Unfinished(h);
    data.dt = StandardDt(h, n);
    data.spanMs = SpanMs(h, n);
    data.samples = ReadSamples(f.file, n);
    return data;
}

BinLogData ReadLegacyBinLog(const QString& name) {
    Opened f;
    Open(f, name);
    CheckHeader(f, LegacyHeaderSize);
    char bytes[LegacyHeaderSize];
    ReadExactly(f.file, bytes, LegacyHeaderSize);
    const qint64 n = (f.size - LegacyHeaderSize) / 2;
    BinLogData data;
    data.durationMs = qFromLittleEndian<uint32_t>(bytes);
    data.spanMs = data.durationMs;
    // The older program's own arithmetic, kept so that its times come out the same.
    data.dt = n == 0 ? 0.0 : 1.0 / (double(n) / (data.durationMs / 1000.0));
    if (!std::isfinite(data.dt))
        data.dt = 0;
    data.samples = ReadSamples(f.file, n);
    return data;
}

bool IsLegacyBinLog(const QString& name) {
    // The match ignores case, so ".BIN" is also read in the legacy layout.
    return name.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive);
}

BinLogData ReadAnyBinLog(const QString& name) {
    return IsLegacyBinLog(name) ? ReadLegacyBinLog(name) : ReadBinLog(name);
}

BinLogSlice ReadBinSlice(const QString& name, uint32_t tMinMs, uint32_t tMaxMs) {
    Opened f;
    Open(f, name);
    const Header h = ReadHeader(f);
    BinLogSlice slice;
    slice.durationMs = h.durationMs;
    slice.maximum = h.maximum;
    slice.unfinished = Unfinished(h);
    slice.count = (f.size - HeaderSize) / 2;
    slice.dt = StandardDt(h, slice.count);
    slice.spanMs = SpanMs(h, slice.count);

    const qint64 n = slice.count;
    // The search for last starts at first, so last >= first and the count below is never negative.
    const qint64 first = FirstAtOrAfter(tMinMs / 1000.0, slice.dt, 0, n);
    // The sample that ends the slice is drawn; when none does, the slice runs to the end of the file.
    const qint64 last = FirstAtOrAfter(tMaxMs / 1000.0, slice.dt, first, n);
    slice.first = first;
    slice.endTime = double(last) * slice.dt;
    // The ending sample is included, and the count is capped at n. Example: n = 10, first = 2,
    // last = 10 (none at or after tMax) gives 8 samples.
    const qint64 count = std::min(last + 1, n) - first;
    if (count > 0) {
        // Each sample is 2 bytes after the 6-byte header.
        if (!f.file.seek(HeaderSize + 2 * first))
            throw BinLogError(name, f.file.errorString());
        slice.samples = ReadSamples(f.file, count);
    }
    return slice;
}
