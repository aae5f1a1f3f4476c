// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/MeasurementRecovery.h"

#include "core/ProgramFolder.h"
#include "core/UserFile.h"
#include "logs/LogRead.h"
#include "logs/WriteBinLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// The header is a 4-byte duration followed by a 2-byte maximum, both little-endian. Samples are
// copied in 64 KiB chunks, so a large log is never held whole in memory. Six 0xFF bytes mark a
// header that was never written.
constexpr qint64 HeaderSize = 6;
constexpr qint64 ChunkBytes = 64 * 1024;
const char Unfinished[HeaderSize] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};

// What the first bytes of a log say.
enum class HeaderState { Missing, Unfinished, Finished };

// A file that opens but is shorter than six bytes without a read error, such as an empty file,
// counts as Unfinished; a read error counts as Missing. The header bytes are handed back even when
// short, but callers read offset 4 only for Finished, where all six bytes exist.
HeaderState ReadHeaderState(const QString& name, QByteArray* header = nullptr) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return HeaderState::Missing;
    const QByteArray bytes = file.read(HeaderSize);
    if (header)
        *header = bytes;
    if (bytes.size() < HeaderSize)
        return file.error() == QFileDevice::NoError ? HeaderState::Unfinished : HeaderState::Missing;
    return bytes == QByteArray(Unfinished, HeaderSize) ? HeaderState::Unfinished : HeaderState::Finished;
}

QString KindFolder(THistoryMode kind) {
    return JoinPath(ProgramFolder(), kind == ht_Compress ? QStringLiteral("files/logs/compres")
                                                         : QStringLiteral("files/logs/pressure"));
}

// Folder names are parsed as day, month, year, hour, minute and second. Fourteen digits that form
// no valid time give an invalid QDateTime.
QDateTime StampTime(const QString& name) {
    return QDateTime::fromString(name, QStringLiteral("ddMMyyyyhhmmss"));
}

} // namespace

CompletedHeader CompleteUnfinishedLog(const QString& name, uint32_t samplePeriodMs) {
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly))
        throw BinLogError(name, in.errorString());
    const qint64 size = in.size();
    CompletedHeader result;
    // An odd trailing byte is dropped. For example, a 2007-byte file holds (2007 - 6) / 2 = 1000
    // samples.
    result.samples = size > HeaderSize ? (size - HeaderSize) / 2 : 0;
    if (result.samples > 0 && !in.seek(HeaderSize))
        throw BinLogError(name, in.errorString());

    // Written whole beside the log and checked before it takes the log's place; the log stays otherwise.
    UserFileWriter writer(name);
    if (!writer.open())
        throw BinLogError(name, writer.errorString());
    QIODevice& out = writer.device();
    // The header goes in front once the samples have told the maximum.
    if (out.write(Unfinished, HeaderSize) != HeaderSize)
        throw BinLogError(name, out.errorString());
    qint64 left = result.samples * 2;
    // The buffer is sized to the smaller of the data and one chunk, so a log with no samples
    // allocates nothing and skips the loop.
    std::vector<char> chunk(std::size_t(std::min(left, ChunkBytes)));
    while (left > 0) {
        const qint64 want = std::min(left, ChunkBytes);
        const qint64 got = in.read(chunk.data(), want);
        // A short read throws before commit, so the original file stays untouched.
        if (got != want)
            throw BinLogError(name, got < 0 ? in.errorString() : QStringLiteral("the file became shorter"));
        // Both left and ChunkBytes are even, so every chunk holds whole 16-bit words.
        for (qint64 i = 0; i < got; i += 2)
            result.maximum = std::max(result.maximum, qFromLittleEndian<uint16_t>(chunk.data() + i));
        if (out.write(chunk.data(), got) != got)
            throw BinLogError(name, out.errorString());
        left -= got;
    }
    // The duration is n - 1 periods; for example, 1000 samples at 5 ms give 4995 ms. It is capped
    // at 0xFFFFFFFE, so the first four bytes can never all be 0xFF and the completed header never
    // matches the unfinished mark.
    const uint64_t duration = result.samples > 1 ? uint64_t(result.samples - 1) * samplePeriodMs : 0;
    result.durationMs = uint32_t(std::min<uint64_t>(duration, 0xFFFFFFFEu));
    char header[HeaderSize];
    qToLittleEndian(result.durationMs, header);
    qToLittleEndian(result.maximum, header + 4);
    // The real header replaces the placeholder before commit. The writer's error text is preferred
    // when it has one.
    if (!out.seek(0) || out.write(header, HeaderSize) != HeaderSize || !writer.commit())
        throw BinLogError(name, writer.errorString().isEmpty() ? out.errorString() : writer.errorString());
    return result;
}

QList<LeftMeasurement> FindLeftMeasurements(THistoryMode kind, const QSet<QString>& listed) {
    static const QRegularExpression stamp(QStringLiteral("^[0-9]{14}$"));
    QList<LeftMeasurement> found;
    const QDir base(KindFolder(kind));
    if (!base.exists())
        return found;
    QStringList names = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only folders whose names are exactly 14 digits are examined.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !stamp.match(n).hasMatch(); }),
                names.end());
    // In the order the measurements were made, so that their default numbers follow it.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QDateTime ta = StampTime(a), tb = StampTime(b);
        if (ta.isValid() != tb.isValid())
            return ta.isValid();
        return ta.isValid() && ta != tb ? ta < tb : a < b;
    });

    for (const QString& name : names) {
        LeftMeasurement left;
        left.kind = kind;
        left.folder = QDir::cleanPath(base.filePath(name));
        // The match is by folder name alone, not by the full path.
        left.listed = listed.contains(name);
        QDir dir(left.folder);

        // Pieces of copies cut off: the instrument still holds the log, the piece is no measurement.
        const QStringList pieces = dir.entryList({QStringLiteral("*") + QLatin1String(CopyUnderWaySuffix)},
                                                 QDir::Files | QDir::Hidden);
        // Pieces are removed from every folder, listed or not. A failed removal is recorded with
        // the native path and the file's error text.
        for (const QString& piece : pieces) {
            const QString path = dir.filePath(piece);
            if (QFile::remove(path))
                left.removedPieces << path;
            else
                left.failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                              QFile(path).errorString());
        }

        // Logs are examined only in folders that no history lists, so a listed folder's logs are
        // never rewritten.
        if (!left.listed) {
            if (kind == ht_Presure) {
                const QString log = dir.filePath(QStringLiteral("Pressure.pres"));
                QByteArray header;
                const HeaderState state = ReadHeaderState(log, &header);
                // A recording cut off is completed on the assumption of one sample per
                // LiveSamplePeriodMs. A completion failure is only reported, and the folder then
                // counts as nothing.
                if (state == HeaderState::Unfinished) {
                    try {
                        const CompletedHeader done = CompleteUnfinishedLog(log, LiveSamplePeriodMs);
                        left.completed << log;
                        left.cylinders.append({0, done.maximum});
                    } catch (const BinLogError& error) {
                        left.failures << QString::fromUtf8(error.what());
                    }
                } else if (state == HeaderState::Finished) {
                    // Closed, but the program ended before it was listed (the name question was open).
                    left.cylinders.append({0, qFromLittleEndian<uint16_t>(header.constData() + 4)});
                }
            } else {
                // Compression channels 0 to 5 are checked. A channel with an unfinished header is
                // reported but not completed, and it is not counted.
                for (int n = 0; n < 6; ++n) {
                    const QString log = dir.filePath(QStringLiteral("Compres_cil_%1.cprs").arg(n));
                    QByteArray header;
                    switch (ReadHeaderState(log, &header)) {
                    case HeaderState::Finished:
                        left.cylinders.append({n, qFromLittleEndian<uint16_t>(header.constData() + 4)});
                        break;
                    case HeaderState::Unfinished:
                        left.unfinished << log;
                        break;
                    case HeaderState::Missing:
                        break;
                    }
                }
            }
            // Nothing in it and nobody refers to it: an empty folder is no measurement.
            if (left.cylinders.isEmpty() &&
                dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                QDir().rmdir(left.folder);
        }
        // Cylinders and unfinished logs are filled only for unlisted folders, so a listed folder
        // is returned only for removed pieces or failures.
        if (!left.cylinders.isEmpty() || !left.unfinished.isEmpty() || !left.removedPieces.isEmpty() ||
            !left.failures.isEmpty())
            found << left;
    }
    return found;
}
