// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export's reading path on any file, in both layouts: one line per sample after the title, the
// samples as the file holds them, times rising; a file that cannot be read leaves the output untouched.

#include "fuzz/FuzzSupport.h"
#include "logs/CsvExport.h"
#include "logs/WriteBinLog.h"

#include <QBuffer>
#include <QList>
#include <QtEndian>

#include <cmath>

namespace {

void Export(const QString& file, const uint8_t* data, std::size_t size, std::size_t header) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    try {
        ExportCsv(file, buffer);
    } catch (const BinLogError&) {
        FUZZ_CHECK(size < header);
        FUZZ_CHECK(out.isEmpty());
        return;
    }
    FUZZ_CHECK(size >= header);
    const QList<QByteArray> lines = out.split('\n');
    const std::size_t n = (size - header) / 2;
    // The title, one line per sample, and the empty rest after the last line end.
    FUZZ_CHECK(std::size_t(lines.size()) == n + 2);
    FUZZ_CHECK(lines.first() == "time_s,pressure" && lines.last().isEmpty());
    double previous = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const QList<QByteArray> fields = lines[qsizetype(k + 1)].split(',');
        FUZZ_CHECK(fields.size() == 2);
        bool timeOk = false, valueOk = false;
        const double time = fields[0].toDouble(&timeOk);
        const uint value = fields[1].toUInt(&valueOk);
        FUZZ_CHECK(timeOk && std::isfinite(time) && time >= previous);
        FUZZ_CHECK(valueOk && value == qFromLittleEndian<uint16_t>(data + header + 2 * k));
        previous = time;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString pres = fuzz::Path(QStringLiteral("export.cprs"));
    const QString bin = fuzz::Path(QStringLiteral("export.bin"));
    fuzz::WriteFile(pres, bytes);
    fuzz::WriteFile(bin, bytes);
    Export(pres, data, size, 6);
    Export(bin, data, size, 4);
    return 0;
}
