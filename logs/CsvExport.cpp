// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/CsvExport.h"

#include "logs/BinLog.h"
#include "logs/WriteBinLog.h"

#include <QFile>
#include <QFileDevice>

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One write per MiB. The buffer is flushed once it reaches this size.
constexpr std::size_t ChunkSize = 1 << 20;
// The longest line: a time below 2^32 / 1000 s with 6 decimals, a comma, 5 digits and the line end.
constexpr std::size_t LongestLine = 64;

// File devices are named by their file name, and any other device by a fixed label, for the error
// text.
QString DeviceName(const QIODevice& out) {
    if (const auto* file = qobject_cast<const QFileDevice*>(&out))
        return file->fileName();
    return QStringLiteral("CSV output");
}

void Write(QIODevice& out, const std::vector<char>& chunk) {
    // A short or failed write throws with the device's own error text.
    if (out.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
        throw BinLogError(DeviceName(out), out.errorString());
}

} // namespace

void ExportCsv(const QString& logFile, QIODevice& out) {
    const BinLogData log = ReadAnyBinLog(logFile);

    // std::to_chars ignores the locale and is far cheaper than streams or QString::number.
    std::vector<char> chunk;
    // The buffer is flushed as soon as it reaches ChunkSize, so one more line always fits without
    // growing it.
    chunk.reserve(ChunkSize + LongestLine);
    static constexpr char Title[] = "time_s,pressure\n";
    // sizeof counts the terminating zero, which is left out.
    chunk.insert(chunk.end(), Title, Title + sizeof Title - 1);
    char line[LongestLine];
    const qsizetype n = log.samples.size();
    for (qsizetype k = 0; k < n; ++k) {
        // Each field's limit leaves room for the character after it.
        char* p = std::to_chars(line, line + 48, double(k) * log.dt, std::chars_format::fixed, 6).ptr;
        *p++ = ',';
        // The last byte of line stays free for the newline.
        p = std::to_chars(p, line + sizeof line - 1, unsigned(log.samples[k])).ptr;
        *p++ = '\n';
        chunk.insert(chunk.end(), line, p);
        if (chunk.size() >= ChunkSize) {
            Write(out, chunk);
            chunk.clear();
        }
    }
    // Writes the remainder. For a log without samples, this is just the title line.
    Write(out, chunk);
}

void ExportColumnsCsv(const QList<CsvColumn>& columns, QIODevice& out) {
    QList<BinLogData> logs;
    double step = 0;
    double end = 0;
    for (const CsvColumn& column : columns) {
        logs.append(ReadBinLog(column.file));
        const BinLogData& log = logs.back();
        // Only curves with a positive dt and samples set the step and the end. Others give empty
        // fields on every row.
        if (log.dt > 0 && !log.samples.isEmpty()) {
            step = step > 0 ? std::min(step, log.dt) : log.dt;
            end = std::max(end, double(log.samples.size()) * log.dt);
        }
    }
    std::vector<char> chunk;
    // Each row holds up to LongestLine bytes per column plus the time, so one full row fits after
    // ChunkSize.
    chunk.reserve(ChunkSize + LongestLine * std::size_t(columns.size() + 1));
    std::string title = "time_s";
    for (const CsvColumn& column : columns)
        title += ',' + column.title.toStdString();
    title += '\n';
    chunk.insert(chunk.end(), title.cbegin(), title.cend());
    // Example: an end of 1.0 s with a step of 0.002 s gives 500 rows. The 1e-9 stops rounding
    // error such as 500.0000001 from adding a 501st row.
    const qint64 rows = step > 0 ? qint64(std::ceil(end / step - 1e-9)) : 0;
    char line[LongestLine];
    for (qint64 r = 0; r < rows; ++r) {
        const double t = double(r) * step;
        char* p = std::to_chars(line, line + 48, t, std::chars_format::fixed, 6).ptr;
        chunk.insert(chunk.end(), line, p);
        for (const BinLogData& log : std::as_const(logs)) {
            chunk.push_back(',');
            if (!(log.dt > 0))
                continue;
            // The nearest sample is chosen. For example, t = 0.003 with dt = 0.002 gives 1.5,
            // rounded to 2. An index past the curve's end leaves the field empty.
            const qint64 k = qint64(std::llround(t / log.dt));
            if (k < 0 || k >= log.samples.size())
                continue;
            p = std::to_chars(line, line + sizeof line, unsigned(log.samples[k])).ptr;
            chunk.insert(chunk.end(), line, p);
        }
        chunk.push_back('\n');
        if (chunk.size() >= ChunkSize) {
            Write(out, chunk);
            chunk.clear();
        }
    }
    Write(out, chunk);
}

bool IsSameFile(const QString& a, const QString& b) {
    // stat follows links; device and inode name the file itself.
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    // A match needs both the same device and the same inode, since inode numbers repeat across
    // devices.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
