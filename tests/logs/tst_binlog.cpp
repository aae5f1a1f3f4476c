// SPDX-License-Identifier: GPL-3.0-or-later
// Binary log files: the byte layout the write channel leaves, the read channel in its calling order,
// reading whole files of both layouts and slices of the standard one, and the failures.
#include "logs/BinLog.h"
#include "logs/WriteBinLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <functional>

namespace {

// Writes v as four little-endian bytes, so 0x01020304 becomes 04 03 02 01, the order the header
// rows of writerLeavesTheLayout expect.
QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Writes v as two little-endian bytes, so 0xA0B1 becomes B1 A0.
QByteArray Le16(uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Each sample becomes two little-endian bytes in vector order, and an empty vector gives an empty
// array.
QByteArray Words(const QVector<uint16_t>& samples) {
    QByteArray b;
    for (uint16_t s : samples)
        b += Le16(s);
    return b;
}

// The standard layout the tests read and write: a 6-byte header of duration in milliseconds and
// maximum, then the samples. StandardFile(1000, 2, {1, 2}) is 10 bytes, with the samples at
// offsets 6 and 8.
QByteArray StandardFile(uint32_t durationMs, uint16_t maximum, const QVector<uint16_t>& samples) {
    return Le32(durationMs) + Le16(maximum) + Words(samples);
}

// Six 0xFF bytes stand where the header goes, so the duration reads 0xFFFFFFFF and the maximum
// 0xFFFF. The readers must report this as unfinished and space the samples 5 ms apart.
QByteArray Unfinished(const QVector<uint16_t>& samples) {
    return QByteArray(6, '\xFF') + Words(samples);
}

// Gives count consecutive values from `from`; the uint16_t cast wraps past 65535.
QVector<uint16_t> Range(uint16_t from, int count) {
    QVector<uint16_t> v;
    for (int i = 0; i < count; ++i)
        v << uint16_t(from + i);
    return v;
}

// A file that cannot be opened yields a marker rather than an empty array, so it never compares
// equal to an expected file.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only if the file opened, was truncated, and took every byte.
bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Steps of a writer, one letter each: "c" create, "w<hex>" word, "b<hex>" byte, "h<hex>:<hex>" header
// (duration, maximum), "x" close; separated by blanks.
void RunWriter(const QString& path, const QString& script) {
    // SkipEmptyParts drops the empty parts doubled blanks would make, so step.at(0) always has a
    // character to read.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The rest of the step is read as hex. With a null ok-pointer an unparsable number
        // silently becomes 0.
        const QString arg = step.mid(1);
        switch (step.at(0).toLatin1()) {
        case 'c':
            CreateBinLog(path);
            break;
        case 'w':
            WriteBinWord(uint16_t(arg.toUInt(nullptr, 16)));
            break;
        case 'b':
            WriteBinByte(uint8_t(arg.toUInt(nullptr, 16)));
            break;
        case 'h':
            // The argument is split at the colon, so "h01020304:A0B1" gives duration 0x01020304
            // and maximum 0xA0B1.
            WriteBinHeader(arg.section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16),
                           uint16_t(arg.section(QLatin1Char(':'), 1, 1).toUInt(nullptr, 16)));
            break;
        case 'x':
            CloseBinWrite();
            break;
        default:
            // QFAIL records the failure and returns from RunWriter only. The calling test then
            // goes on to its comparison, which fails as well.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// The reading algorithm step by step through the read channel: one seek, then one word per sample.
// The slice reader must agree with it everywhere.
struct Walked {
    // Stays -1 until some sample reaches tMin. If none does it becomes n, the count of samples.
    qint64 first = -1;
    QVector<uint16_t> samples;
    // Time in seconds of the index at which the walk stopped.
    double endTime = 0;
};

Walked WalkSlice(const QString& path, uint32_t tMin, uint32_t tMax) {
    Walked w;
    // The return value is the file size, as readChannelInCallingOrder shows: 13 for a 13-byte
    // file.
    const qint64 size = OpenBinRead(path);
    uint32_t duration = 0;
    uint16_t maximum = 0;
    ReadBinDWord(duration);
    ReadBinWord(maximum);
    // Only whole words after the 6-byte header count, so integer division drops an odd trailing
    // byte. A 27-byte file gives 10 samples.
    const qint64 n = (size - 6) / 2;
    // The duration is spread evenly over the samples in seconds. With zero samples dt is 0 rather
    // than a division by zero. For example, 1000 ms over 10 samples gives 0.1 s.
    const double dt = n == 0 ? 0.0 : (duration / 1000.0) / double(n);
    bool seeked = false;
    qint64 k = 0;
    for (; k < n; ++k) {
        // Times are compared as doubles in seconds, so rounding decides the edges. With 114 ms
        // over 6 samples, sample 3 lies at 0.056999999999999995 and is skipped for tMin 57.
        if (double(k) * dt < tMin / 1000.0)
            continue;
        // The walk seeks only once, at the first kept sample. Each later ReadBinWord continues
        // where the previous one ended.
        if (!seeked) {
            SeekBinRead(6 + 2 * k);
            seeked = true;
            w.first = k;
        }
        uint16_t s = 0;
        ReadBinWord(s);
        w.samples << s;
        // The sample that reaches tMax is kept before stopping. If tMin already lies past tMax,
        // the first kept sample ends the walk, so the slice holds exactly one sample.
        if (double(k) * dt >= tMax / 1000.0)
            break;
    }
    // k is the index of the sample that stopped the walk, or n when the loop ran out. In the
    // second case endTime is n * dt, the whole duration, for example 1.0 s for ten samples over
    // 1000 ms.
    w.endTime = double(k) * dt;
    if (w.first < 0)
        w.first = n;
    // The channel is closed so the next call of WalkSlice can open it again.
    CloseBinRead();
    return w;
}

} // namespace

class TestBinLog : public QObject {
    Q_OBJECT
private slots:
    // Qt runs init before every test function and every data row, so each row gets an empty folder
    // of its own.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
    }
    // Both channels are closed after every test, so a test that stops between open and close does
    // not leave a channel open for the next one.
    void cleanup() {
        CloseBinWrite();
        CloseBinRead();
    }

    void writerLeavesTheLayout_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("bytes");
        // Creating and closing with no header leaves exactly the provisional six 0xFF bytes.
        QTest::newRow("only created: provisional header") << QByteArray() << "c x" << QByteArray(6, '\xFF');
        // The header is written after the samples, yet it lands little-endian at offset 0 and the
        // samples stay from offset 6 on.
        QTest::newRow("samples, then the header at the start")
            << QByteArray() << "c w1234 wFFFF w0 h01020304:A0B1 x"
            << QByteArray::fromHex("04030201B1A0"
                                   "3412"
                                   "FFFF"
                                   "0000");
        QTest::newRow("device copy: header first, then bytes appended")
            << QByteArray() << "c h3E8:1F4 b11 b22 b33 x"
            << QByteArray::fromHex("E8030000F401"
                                   "112233");
        QTest::newRow("appends after the header go to the end, not over the samples")
            << QByteArray() << "c w1 h10:2 w3 x"
            << QByteArray::fromHex("100000000200"
                                   "0100"
                                   "0300");
        // Bytes and words follow each other with no padding: b7 wABCD b8 gives 07 CD AB 08.
        QTest::newRow("words and bytes mixed") << QByteArray() << "c b7 wABCD b8 h0:0 x"
                                               << QByteArray::fromHex("000000000000"
                                                                      "07CDAB08");
        // The 100 bytes of 'z' placed there first must be gone entirely.
        QTest::newRow("an existing file is replaced")
            << QByteArray(100, 'z') << "c w5 hFFFFFFFE:FFFF x" << QByteArray::fromHex("FEFFFFFFFFFF0500");
        // Both creates name the same path, so word 9, written before the second create, must not
        // appear in the result.
        QTest::newRow("a second create closes the first file") << QByteArray() << "c w9 c w2 h1:1 x"
                                                               << QByteArray::fromHex("010000000100"
                                                                                      "0200");
    }
    void writerLeavesTheLayout() {
        QFETCH(QByteArray, before);
        QFETCH(QString, script);
        QFETCH(QByteArray, bytes);
        const QString path = FDir->filePath("curve.pres");
        if (!before.isEmpty())
            QVERIFY(Put(path, before));
        RunWriter(path, script);
        // Hex strings are compared so that a mismatch prints readable bytes.
        QCOMPARE(Contents(path).toHex(), bytes.toHex());
    }

    // A device log is copied byte by byte, far beyond the channel's buffer; the header written after
    // the bytes must still land at the start and every byte in order after it.
    void byteWiseCopyBeyondTheBuffer_data() {
        QTest::addColumn<bool>("headerFirst");
        QTest::newRow("header first") << true;
        QTest::newRow("header last") << false;
    }
    void byteWiseCopyBeyondTheBuffer() {
        QFETCH(bool, headerFirst);
        const QString path = FDir->filePath("copy.pres");
        // An odd byte count. The pattern i * 31 alone would repeat every 256 bytes; adding i >> 8
        // shifts each block, so a byte lost, doubled or moved changes the result.
        QByteArray data(300001, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 31 + (i >> 8));
        CreateBinLog(path);
        if (headerFirst)
            WriteBinHeader(0x00ABCDEF, 0x1234);
        for (char c : data)
            WriteBinByte(uint8_t(c));
        if (!headerFirst)
            WriteBinHeader(0x00ABCDEF, 0x1234);
        CloseBinWrite();
        // Whichever order was used, the six header bytes sit at offset 0, followed by all 300001
        // bytes in order.
        QCOMPARE(Contents(path), Le32(0x00ABCDEF) + Le16(0x1234) + data);
    }

    // The header reaches the disk with everything written before it, before the channel closes, so
    // a reader of the finished curve sees it whole.
    void headerFlushesTheChannel() {
        const QString path = FDir->filePath("curve.cprs");
        CreateBinLog(path);
        WriteBinWord(0x0102);
        WriteBinWord(0x0304);
        WriteBinHeader(2000, 0x0304);
        // The contents are checked before CloseBinWrite, so WriteBinHeader itself must already
        // have written both words to the disk.
        QCOMPARE(Contents(path), StandardFile(2000, 0x0304, {0x0102, 0x0304}));
        CloseBinWrite();
    }

    void readChannelInCallingOrder() {
        const QString path = FDir->filePath("curve.pres");
        // 13 bytes: the 6-byte header, three samples and one stray byte.
        QVERIFY(Put(path, StandardFile(0x89ABCDEF, 0xFEDC, {10, 0xFFFF, 30}) + 'x'));
        QCOMPARE(OpenBinRead(path), qint64(13));
        uint32_t duration = 0;
        uint16_t word = 0;
        // Each read returns the file position after it: 4 after the duration and 6 after the
        // maximum.
        QCOMPARE(ReadBinDWord(duration), qint64(4));
        QCOMPARE(duration, 0x89ABCDEFu);
        QCOMPARE(ReadBinWord(word), qint64(6));
        QCOMPARE(word, uint16_t(0xFEDC));
        // Offset 8 is the second sample. 0xFFFF must come back as 65535, read unsigned.
        SeekBinRead(8);
        QCOMPARE(ReadBinWord(word), qint64(10));
        QCOMPARE(int(word), 65535);
        // Seeking backwards, to the first sample, is allowed as well.
        SeekBinRead(6);
        QCOMPARE(ReadBinWord(word), qint64(8));
        QCOMPARE(word, uint16_t(10));
        CloseBinRead();
    }

    // Every failure throws BinLogError naming the file; none gives a half result.
    void failuresThrow_data() {
        // failure indexes the actions array below. namesFile is false for the three rows with no
        // file open, since they have no path to name.
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("namesFile");
        QTest::newRow("open a missing file for reading") << 0 << true;
        QTest::newRow("create in a missing folder") << 1 << true;
        QTest::newRow("read a word past the end") << 2 << true;
        QTest::newRow("read the duration of a 3-byte file") << 3 << true;
        QTest::newRow("seek beyond the end") << 4 << true;
        QTest::newRow("write without a file") << 5 << false;
        QTest::newRow("header without a file") << 6 << false;
        QTest::newRow("read without a file") << 7 << false;
        QTest::newRow("whole file shorter than its header") << 8 << true;
        QTest::newRow("legacy file shorter than its duration") << 9 << true;
        QTest::newRow("slice of a file shorter than its header") << 10 << true;
        QTest::newRow("whole file that is missing") << 11 << true;
        QTest::newRow("write to a full disk") << 12 << true;
    }
    void failuresThrow() {
        QFETCH(int, failure);
        QFETCH(bool, namesFile);
        // Seven bytes: a full header plus one stray byte. The second ReadBinWord after the header
        // therefore needs byte 8 and runs past the end.
        const QString existing = FDir->filePath("short.pres");
        QVERIFY(Put(existing, QByteArray::fromHex("010203040506"
                                                  "07")));
        // Three bytes, too few for the 4-byte duration.
        const QString tiny = FDir->filePath("tiny.bin");
        QVERIFY(Put(tiny, QByteArray::fromHex("010203")));
        const QString missing = FDir->filePath("missing.pres");
        // Each action assigns named inside its call's argument, so it holds the path even though
        // the call throws.
        QString named;
        const std::function<void()> actions[] = {
            [&] { OpenBinRead(named = missing); },
            [&] { CreateBinLog(named = FDir->filePath("no/such/folder/curve.pres")); },
            [&] {
                OpenBinRead(named = existing);
                uint32_t d;
                uint16_t w;
                ReadBinDWord(d);
                ReadBinWord(w);
                ReadBinWord(w);
            },
            [&] {
                OpenBinRead(named = tiny);
                uint32_t d;
                ReadBinDWord(d);
            },
            [&] {
                OpenBinRead(named = existing);
                // Offset 8 lies beyond the 7-byte file.
                SeekBinRead(8);
            },
            [&] { WriteBinWord(1); },
            [&] { WriteBinHeader(1, 1); },
            [&] {
                uint16_t w;
                ReadBinWord(w);
            },
            [&] { ReadBinLog(named = FDir->filePath("five.pres")); },
            [&] { ReadLegacyBinLog(named = tiny); },
            [&] { ReadBinSlice(named = FDir->filePath("five.pres"), 0, 1000); },
            [&] { ReadBinLog(named = missing); },
            [&] {
                // Opening /dev/full succeeds, but writes to it fail for lack of space. Because the
                // header flushes the channel, the failure must surface by WriteBinHeader at the
                // latest.
                CreateBinLog(named = QStringLiteral("/dev/full"));
                WriteBinWord(1);
                WriteBinHeader(1, 1);
            },
        };
        // The lambdas capture by reference and only run below, so this file exists before any of
        // them reads it. Its five bytes are one short of a header.
        QVERIFY(Put(FDir->filePath("five.pres"), QByteArray(5, '\x01')));
        // /dev/full exists only on Linux-like systems.
        if (failure == 12 && !QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        try {
            actions[failure]();
            QFAIL("no exception");
        } catch (const BinLogError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(!message.isEmpty(), "empty message");
            if (namesFile)
                QVERIFY2(message.contains(named), qPrintable(message));
        }
        // The failed channel can be used again at once.
        const QString again = FDir->filePath("again.pres");
        CreateBinLog(again);
        WriteBinHeader(1, 2);
        CloseBinWrite();
        // A file holding only a header is 6 bytes long.
        QCOMPARE(OpenBinRead(again), qint64(6));
        CloseBinRead();
    }

    // The device thread copies a log through the write channel while the window reads another file
    // through the read channel.
    void deviceThreadWritesWhileWindowReads() {
        const QString written = FDir->filePath("copy.pres");
        const QString read = FDir->filePath("played.pres");
        // 5000 samples with values 1000 to 5999, so a sample read out of place shows up as a wrong
        // value.
        const QVector<uint16_t> played = Range(1000, 5000);
        QVERIFY(Put(read, StandardFile(5000, 5999, played)));
        constexpr int Bytes = 400000;
        // The lambda runs on the new thread once start is called. It uses only the write channel,
        // while this thread uses only the read channel.
        std::unique_ptr<QThread> device(QThread::create([&] {
            CreateBinLog(written);
            WriteBinHeader(777, 888);
            for (int i = 0; i < Bytes; ++i)
                WriteBinByte(uint8_t(i % 251));
            CloseBinWrite();
        }));
        device->start();
        int rounds = 0;
        do {
            QCOMPARE(OpenBinRead(read), qint64(6 + 2 * played.size()));
            SeekBinRead(6);
            for (uint16_t expected : played) {
                uint16_t s = 0;
                ReadBinWord(s);
                QCOMPARE(s, expected);
            }
            CloseBinRead();
        } while (++rounds < 3 || !device->isFinished());
        QVERIFY2(device->wait(30000), "the writing thread did not end within 30 s");
        // The file the thread wrote must be exactly its header followed by every byte in order.
        QByteArray expected = Le32(777) + Le16(888);
        for (int i = 0; i < Bytes; ++i)
            expected += char(i % 251);
        QCOMPARE(Contents(written), expected);
    }

    void readWholeFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("duration");
        QTest::addColumn<uint>("maximum");
        QTest::addColumn<bool>("unfinished");
        QTest::addColumn<QVector<uint16_t>>("samples");
        QTest::addColumn<double>("dt");
        // In these rows dt is the duration in seconds divided by the sample count: 900 ms over 3
        // samples gives 0.3, and 4000 ms over 4 gives 1.0.
        QTest::newRow("header only: no samples")
            << "a.pres" << StandardFile(1000, 5, {}) << 1000u << 5u << false << QVector<uint16_t>() << 0.0;
        QTest::newRow("two samples over one second") << "a.pres" << StandardFile(1000, 2, {1, 2}) << 1000u
                                                     << 2u << false << QVector<uint16_t>{1, 2} << 0.5;
        QTest::newRow("odd trailing byte ignored")
            << "a.cprs" << StandardFile(900, 3, {1, 2, 3}) + '\x7F' << 900u << 3u << false
            << QVector<uint16_t>{1, 2, 3} << 0.3;
        // Laid at the live rate of one sample every 5 ms, not spread over the 49 days of 0xFFFFFFFF ms.
        QTest::newRow("unfinished header") << "a.pres" << Unfinished({4, 5}) << 4294967295u << 65535u << true
                                           << QVector<uint16_t>{4, 5} << 0.005;
        // An all-ones maximum alone does not mark the file unfinished; the duration of 10 is used
        // as given.
        QTest::newRow("only the maximum all ones: finished")
            << "a.pres" << StandardFile(10, 0xFFFF, {0xFFFF}) << 10u << 65535u << false
            << QVector<uint16_t>{65535} << 0.01;
        QTest::newRow("unsigned samples")
            << "a.pres" << StandardFile(4000, 0xFFFF, {0xFFFF, 0x8000, 0x7FFF, 0}) << 4000u << 65535u << false
            << QVector<uint16_t>{65535, 32768, 32767, 0} << 1.0;
        // A zero duration gives dt 0 rather than an error.
        QTest::newRow("zero duration")
            << "a.pres" << StandardFile(0, 1, {1, 1}) << 0u << 1u << false << QVector<uint16_t>{1, 1} << 0.0;
        // The .bin layout has no maximum field: samples start right after the 4-byte duration, and
        // the maximum is reported as 0.
        QTest::newRow("legacy: the bytes at offset 4 are the first sample")
            << "a.bin" << Le32(2000) + Words({10, 11}) << 2000u << 0u << false << QVector<uint16_t>{10, 11}
            << 1.0;
        // The .BIN extension selects the legacy layout regardless of case.
        QTest::newRow("legacy, upper-case extension")
            << "A.BIN" << Le32(3000) + Words({7, 8, 9, 10}) << 3000u << 0u << false
            << QVector<uint16_t>{7, 8, 9, 10} << 0.75;
        QTest::newRow("legacy: duration only")
            << "a.bin" << Le32(2000) << 2000u << 0u << false << QVector<uint16_t>() << 0.0;
        QTest::newRow("legacy: odd trailing byte ignored")
            << "a.bin" << Le32(500) + Words({0xFFFF}) + '\x01' << 500u << 0u << false
            << QVector<uint16_t>{65535} << 0.5;
        QTest::newRow("legacy: zero duration")
            << "a.bin" << Le32(0) + Words({1, 2}) << 0u << 0u << false << QVector<uint16_t>{1, 2} << 0.0;
    }
    void readWholeFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(uint, duration);
        QFETCH(uint, maximum);
        QFETCH(bool, unfinished);
        QFETCH(QVector<uint16_t>, samples);
        QFETCH(double, dt);
        const QString path = FDir->filePath(name);
        QVERIFY(Put(path, bytes));
        // ReadAnyBinLog picks the layout from the extension, as the .bin rows show.
        const BinLogData log = ReadAnyBinLog(path);
        QCOMPARE(log.durationMs, duration);
        QCOMPARE(uint(log.maximum), maximum);
        QCOMPARE(log.unfinished, unfinished);
        QCOMPARE(log.samples, samples);
        // dt comes from a division, so it is compared with a relative tolerance of 1e-12, scaled
        // by at least 1.
        QVERIFY2(qAbs(log.dt - dt) <= 1e-12 * qMax(1.0, dt), qPrintable(QString::number(log.dt, 'g', 17)));
    }

    void sliceBoundaries_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("tMin");
        QTest::addColumn<uint>("tMax");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<QVector<uint16_t>>("samples");
        QTest::addColumn<double>("endTime");
        // Ten samples over one second: sample k at k * 0.1 s, value 100 + k.
        const QByteArray tenth = StandardFile(1000, 109, Range(100, 10));
        QTest::newRow("whole curve") << tenth << 0u << 0xFFFFFFFFu << qint64(0) << Range(100, 10) << 1.0;
        QTest::newRow("on sample times, the end sample drawn")
            << tenth << 300u << 700u << qint64(3) << Range(103, 5) << 0.7;
        // Sample 3 at 0.3 s is the first at or after 0.25 s. Sample 7 at 0.7 s is the first at or
        // after 0.65 s and is still included.
        QTest::newRow("between sample times") << tenth << 250u << 650u << qint64(3) << Range(103, 5) << 0.7;
        // The samples run out before 5000 ms, so endTime is the whole duration, 1.0 s.
        QTest::newRow("end beyond the last sample")
            << tenth << 800u << 5000u << qint64(8) << Range(108, 2) << 1.0;
        QTest::newRow("start at the last sample")
            << tenth << 900u << 900u << qint64(9) << Range(109, 1) << 0.9;
        // No sample lies at or after 0.95 s, since the last is at 0.9 s. first is then the count,
        // 10.
        QTest::newRow("start beyond the last sample: empty")
            << tenth << 950u << 0xFFFFFFFFu << qint64(10) << QVector<uint16_t>() << 1.0;
        QTest::newRow("start after the end: one sample")
            << tenth << 500u << 200u << qint64(5) << Range(105, 1) << 0.5;
        QTest::newRow("both zero: the first sample")
            << tenth << 0u << 0u << qint64(0) << Range(100, 1) << 0.0;
        // 114 ms over 6 samples: sample 3 lies at 0.056999999999999995 s, just before 57 ms.
        const QByteArray rounding = StandardFile(114, 5, Range(0, 6));
        // Sample 3 at 0.056999999999999995 s falls just short of 0.057 and is skipped. Sample 4 at
        // 0.076 s is taken, and it already reaches tMax.
        QTest::newRow("a sample just before tMin by rounding is skipped")
            << rounding << 57u << 57u << qint64(4) << Range(4, 1) << 4 * 0.019;
        // Sample 3 does not reach 0.057, so the slice goes on to sample 4, which ends it with five
        // samples.
        QTest::newRow("a sample just before tMax by rounding does not end the slice")
            << rounding << 0u << 57u << qint64(0) << Range(0, 5) << 4 * 0.019;
        QTest::newRow("no samples") << StandardFile(1000, 0, {}) << 0u << 0xFFFFFFFFu << qint64(0)
                                    << QVector<uint16_t>() << 0.0;
        // With dt 0 every sample lies at time 0. None reaches tMax of 1 s, so all three are read
        // and endTime is 0.
        QTest::newRow("zero duration, from 0: every sample")
            << StandardFile(0, 0, {1, 2, 3}) << 0u << 1000u << qint64(0) << QVector<uint16_t>{1, 2, 3} << 0.0;
        // Every sample lies at 0 ms, before tMin of 1 ms, so none is kept and first is 3.
        QTest::newRow("zero duration, from later: empty")
            << StandardFile(0, 0, {1, 2, 3}) << 1u << 1000u << qint64(3) << QVector<uint16_t>() << 0.0;
        // At the live rate of a sample every 5 ms, the three samples end at 15 ms.
        QTest::newRow("unfinished header, whole curve")
            << Unfinished({1, 2, 3}) << 0u << 0xFFFFFFFFu << qint64(0) << QVector<uint16_t>{1, 2, 3} << 0.015;
        // Sample 2 lies at 2 * 0.005 = 0.01 s, equal to tMin, so it is the first kept.
        QTest::newRow("unfinished header, from 10 ms")
            << Unfinished({1, 2, 3}) << 10u << 0xFFFFFFFFu << qint64(2) << QVector<uint16_t>{3} << 0.015;
        QTest::newRow("odd trailing byte is no sample")
            << tenth + '\x01' << 950u << 0xFFFFFFFFu << qint64(10) << QVector<uint16_t>() << 1.0;
    }
    void sliceBoundaries() {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, tMin);
        QFETCH(uint, tMax);
        QFETCH(qint64, first);
        QFETCH(QVector<uint16_t>, samples);
        QFETCH(double, endTime);
        const QString path = FDir->filePath("slice.pres");
        QVERIFY(Put(path, bytes));
        const BinLogSlice slice = ReadBinSlice(path, tMin, tMax);
        QCOMPARE(slice.first, first);
        QCOMPARE(slice.samples, samples);
        QVERIFY2(qAbs(slice.endTime - endTime) <= 1e-12 * qMax(1.0, endTime),
                 qPrintable(QString::number(slice.endTime, 'g', 17)));
        // count is the whole file's sample count, (size - 6) / 2, whatever the window.
        QCOMPARE(slice.count, qint64((bytes.size() - 6) / 2));
    }

    // Over awkward spacings and a grid of windows, the slice reader gives exactly what the
    // sample-by-sample walk of the read channel gives.
    void sliceAgreesWithTheWalk_data() {
        QTest::addColumn<uint>("duration");
        QTest::addColumn<int>("count");
        QTest::newRow("114 ms, 6 samples") << 114u << 6;
        QTest::newRow("12345 ms, 997 samples") << 12345u << 997;
        QTest::newRow("1000 ms, 3000 samples") << 1000u << 3000;
        QTest::newRow("7 ms, 1 sample") << 7u << 1;
    }
    void sliceAgreesWithTheWalk() {
        QFETCH(uint, duration);
        QFETCH(int, count);
        const QString path = FDir->filePath("walk.pres");
        QVERIFY(Put(path, StandardFile(duration, 0, Range(0, count))));
        // Roughly 37 steps per duration, at least 1 ms each. The outer loop runs one step past the
        // duration, so windows starting beyond the last sample are covered.
        const uint step = qMax(1u, duration / 37);
        for (uint tMin = 0; tMin <= duration + step; tMin += step) {
            // Each start is paired with an end equal to it, just after it, one step on, several
            // steps on, at the full duration, and at the largest value.
            for (uint tMax : {tMin, tMin + 1, tMin + step, tMin + 3 * step + 1, duration, 0xFFFFFFFFu}) {
                const Walked walked = WalkSlice(path, tMin, tMax);
                const BinLogSlice slice = ReadBinSlice(path, tMin, tMax);
                const QByteArray where = QByteArray::number(tMin) + ".." + QByteArray::number(tMax);
                QVERIFY2(slice.first == walked.first, where.constData());
                QVERIFY2(slice.samples == walked.samples, where.constData());
                // endTime is compared with == and no tolerance, so the slice reader must reach the
                // very same double as the walk.
                QVERIFY2(slice.endTime == walked.endTime, where.constData());
            }
        }
    }

private:
    // Replaced in init for every test. The previous folder goes when its QTemporaryDir is
    // destroyed.
    std::unique_ptr<QTemporaryDir> FDir;
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestBinLog)
#include "tst_binlog.moc"
