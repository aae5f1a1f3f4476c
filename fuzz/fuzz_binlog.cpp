// SPDX-License-Identifier: GPL-3.0-or-later
// The binary log readers on any file: the standard layout whole and by time slice, the legacy layout,
// and the choice by extension. The input is the whole file.

#include "fuzz/FuzzSupport.h"
#include "logs/BinLog.h"
#include "logs/WriteBinLog.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The samples are the file's bytes after the header, little-endian, none more and none left out.
bool SamplesAre(const QVector<uint16_t>& samples, const uint8_t* data, std::size_t size, std::size_t header) {
    if (size < header || std::size_t(samples.size()) != (size - header) / 2)
        return false;
    for (qsizetype k = 0; k < samples.size(); ++k)
        if (samples[k] != qFromLittleEndian<uint16_t>(data + header + 2 * k))
            return false;
    return true;
}

template <class Read> std::optional<BinLogData> Try(Read read) {
    try {
        return read();
    } catch (const BinLogError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString pres = fuzz::Path(QStringLiteral("log.pres"));
    const QString bin = fuzz::Path(QStringLiteral("LOG.BIN"));
    fuzz::WriteFile(pres, bytes);
    fuzz::WriteFile(bin, bytes);
    FUZZ_CHECK(IsLegacyBinLog(bin) && !IsLegacyBinLog(pres));

    // Standard layout: a file shorter than its header is an error, never an empty log.
    const std::optional<BinLogData> log = Try([&] { return ReadBinLog(pres); });
    FUZZ_CHECK(log.has_value() == (size >= 6));
    if (log) {
        FUZZ_CHECK(SamplesAre(log->samples, data, size, 6));
        FUZZ_CHECK(log->durationMs == qFromLittleEndian<uint32_t>(data));
        FUZZ_CHECK(log->maximum == qFromLittleEndian<uint16_t>(data + 4));
        FUZZ_CHECK(log->unfinished == (std::memcmp(data, "\xff\xff\xff\xff\xff\xff", 6) == 0));
        FUZZ_CHECK(std::isfinite(log->dt) && log->dt >= 0);
        const std::optional<BinLogData> any = Try([&] { return ReadAnyBinLog(pres); });
        FUZZ_CHECK(any && any->samples == log->samples);
    }

    const std::optional<BinLogData> legacy = Try([&] { return ReadLegacyBinLog(bin); });
    FUZZ_CHECK(legacy.has_value() == (size >= 4));
    if (legacy) {
        FUZZ_CHECK(SamplesAre(legacy->samples, data, size, 4));
        FUZZ_CHECK(legacy->maximum == 0 && !legacy->unfinished);
        FUZZ_CHECK(std::isfinite(legacy->dt) && legacy->dt >= 0);
        const std::optional<BinLogData> any = Try([&] { return ReadAnyBinLog(bin); });
        FUZZ_CHECK(any && any->samples == legacy->samples);
    }

    if (!log) {
        bool threw = false;
        try {
            ReadBinSlice(pres, 0, 0xFFFFFFFFu);
        } catch (const BinLogError&) {
            threw = true;
        }
        FUZZ_CHECK(threw);
        return 0;
    }
    // Slices: the whole curve, its middle third, and bounds taken from the file's last bytes in both
    // orders. Each is a run of the whole file's samples.
    const qint64 n = log->samples.size();
    const uint32_t d = log->durationMs;
    const uint32_t a = size >= 10 ? qFromLittleEndian<uint32_t>(data + size - 8) : 0;
    const uint32_t b = size >= 10 ? qFromLittleEndian<uint32_t>(data + size - 4) : 0;
    const uint32_t bounds[][2] = {{0, 0xFFFFFFFFu},
                                  {d / 3, d / 3 * 2},
                                  {a, b},
                                  {b, a},
                                  {uint32_t(a % (d + 1ull)), uint32_t(b % (d + 1ull))}};
    for (const auto& range : bounds) {
        const BinLogSlice slice = ReadBinSlice(pres, range[0], range[1]);
        FUZZ_CHECK(slice.count == n);
        FUZZ_CHECK(slice.durationMs == log->durationMs && slice.maximum == log->maximum);
        FUZZ_CHECK(slice.unfinished == log->unfinished && slice.dt == log->dt);
        FUZZ_CHECK(slice.first >= 0 && slice.first <= n);
        FUZZ_CHECK(slice.samples.size() <= n - slice.first);
        FUZZ_CHECK(slice.samples == log->samples.mid(slice.first, slice.samples.size()));
        FUZZ_CHECK(std::isfinite(slice.endTime) && slice.endTime >= 0);
        if (range[0] == 0 && range[1] == 0xFFFFFFFFu)
            FUZZ_CHECK(slice.first == 0 && slice.samples.size() == n);
    }
    return 0;
}
