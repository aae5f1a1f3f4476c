// SPDX-License-Identifier: GPL-3.0-or-later
// What the start finds of measurements a crash cut off: a recording's unfinished header completed from
// its samples, folders never listed, pieces of copies out of the instrument, unfinished compression
// channels that do not count, and a completion that fails leaving the file as it was.
#include "logs/MeasurementRecovery.h"
#include "logs/WriteBinLog.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using Files = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(Files)

namespace {

// Six 0xFF bytes in place of the six-byte header that Log writes (a 32-bit time, then a 16-bit
// maximum). The rows use it for a recording whose header was never completed; on completion it is
// replaced by the real values.
const QByteArray Unfinished(6, char(0xFF));

// Packs each word as two little-endian bytes, in order. For example, {100, 250} becomes 64 00 FA
// 00.
QByteArray Words(const QList<uint16_t>& words) {
    QByteArray bytes(2 * words.size(), Qt::Uninitialized);
    for (int i = 0; i < words.size(); ++i)
        qToLittleEndian<uint16_t>(words[i], bytes.data() + 2 * i);
    return bytes;
}

// A finished recording: a little-endian 32-bit time, a 16-bit maximum, then the samples. Its
// layout is the one the completed files must match byte for byte.
QByteArray Log(uint32_t time, uint16_t maximum, const QList<uint16_t>& words) {
    QByteArray header(6, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(time, header.data());
    qToLittleEndian<uint16_t>(maximum, header.data() + 4);
    return header + Words(words);
}

bool Write(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Takes a snapshot of the folder's files, hidden ones included, keyed by name. A missing folder
// gives an empty map, which the rows use to mean the folder is gone.
Files Read(const QString& folder) {
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// Flattens the cylinders into "cylinder=maximum" pairs joined by ';', for example "0=12;2=8", so a
// whole row can be compared as one string.
QString Cylinders(const LeftMeasurement& left) {
    QStringList parts;
    for (const auto& [cylinder, maximum] : left.cylinders)
        parts << QStringLiteral("%1=%2").arg(cylinder).arg(maximum);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new program folder, so no folder is left over from an earlier row.
    void init() { FFolder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { FFolder.reset(); }

    // One folder as a crash (or a run before it) left it, and what the start makes of it.
    void leftFolders_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<Files>("files");
        // Empty means no cylinder is reported. A folder is expected in the result only if this,
        // unfinished or pieces is non-zero.
        QTest::addColumn<QString>("cylinders"); // of a folder to list: "cylinder=maximum;..."
        QTest::addColumn<Files>("after");       // the folder's files afterwards; empty: the folder is gone
        QTest::addColumn<int>("unfinished");
        QTest::addColumn<int>("pieces");

        const QString stamp = QStringLiteral("01022024101500");
        const QList<uint16_t> samples{100, 250, 180, 90};
        // Four samples whose largest is 250. Completion writes time 15 (three steps of 5 ms
        // between four samples) and maximum 250.
        const QByteArray cut = Unfinished + Words(samples);
        // Four samples at one each 5 ms cover 15 ms.
        QTest::newRow("recording cut off")
            << int(ht_Presure) << stamp << false << Files{{"Pressure.pres", cut}} << "0=250"
            << Files{{"Pressure.pres", Log(15, 250, samples)}} << 0 << 0;
        // A trailing odd byte is half a sample. The completed file is the same as in the row
        // above, so the byte is dropped.
        QTest::newRow("recording cut off, odd byte")
            << int(ht_Presure) << stamp << false << Files{{"Pressure.pres", cut + "\x07"}} << "0=250"
            << Files{{"Pressure.pres", Log(15, 250, samples)}} << 0 << 0;
        // With no samples, the completion writes time 0 and maximum 0, and the cylinder is still
        // reported as "0=0".
        QTest::newRow("recording cut off before its first batch")
            << int(ht_Presure) << stamp << false << Files{{"Pressure.pres", Unfinished}} << "0=0"
            << Files{{"Pressure.pres", Log(0, 0, {})}} << 0 << 0;
        // A recording with a finished header is left unchanged. It is still reported, because its
        // folder is not in the listed set.
        QTest::newRow("recording closed, never listed")
            << int(ht_Presure) << stamp << false << Files{{"Pressure.pres", Log(40, 700, {500, 700})}}
            << "0=700" << Files{{"Pressure.pres", Log(40, 700, {500, 700})}} << 0 << 0;
        // A folder the history already lists is neither touched nor reported, even with an
        // unfinished header.
        QTest::newRow("recording listed") << int(ht_Presure) << stamp << true << Files{{"Pressure.pres", cut}}
                                          << "" << Files{{"Pressure.pres", cut}} << 0 << 0;
        // A folder not named as a stamp is not treated as a measurement. Its unfinished file stays
        // as it was.
        QTest::newRow("not a measurement folder")
            << int(ht_Presure) << "notes" << false << Files{{"Pressure.pres", cut}} << ""
            << Files{{"Pressure.pres", cut}} << 0 << 0;
        // The only file is a .part piece. It is removed and counted, and the folder, now empty, is
        // removed as well.
        QTest::newRow("copy cut off in its first channel")
            << int(ht_Compress) << stamp << false
            << Files{{"Compres_cil_0.cprs.part", Log(10000, 12, samples)}} << "" << Files{} << 0 << 1;
        QTest::newRow("copy cut off in a later channel")
            << int(ht_Compress) << stamp << true
            << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)},
                     {"Compres_cil_1.cprs.part", Log(10000, 9, {9})}}
            << "" << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)}} << 0 << 1;
        // Cylinders are keyed by the number in each channel's file name, with the maximum taken
        // from that file's header.
        QTest::newRow("copy whose name question was open")
            << int(ht_Compress) << stamp << false
            << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)},
                     {"Compres_cil_2.cprs", Log(10000, 8, {8})}}
            << "0=12;2=8"
            << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)},
                     {"Compres_cil_2.cprs", Log(10000, 8, {8})}}
            << 0 << 0;
        // A compression channel with an unfinished header is left as it is. It is counted as
        // unfinished, and its cylinder is not reported.
        QTest::newRow("unfinished compression channel")
            << int(ht_Compress) << stamp << false
            << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)}, {"Compres_cil_1.cprs", cut}} << "0=12"
            << Files{{"Compres_cil_0.cprs", Log(10000, 12, samples)}, {"Compres_cil_1.cprs", cut}} << 1 << 0;
        QTest::newRow("only unfinished channels")
            << int(ht_Compress) << stamp << false << Files{{"Compres_cil_0.cprs", cut}} << ""
            << Files{{"Compres_cil_0.cprs", cut}} << 1 << 0;
        // An empty folder is removed, because after is empty, and nothing is reported.
        QTest::newRow("empty folder")
            << int(ht_Presure) << stamp << false << Files{} << "" << Files{} << 0 << 0;
    }
    void leftFolders() {
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QFETCH(bool, listed);
        QFETCH(Files, files);
        QFETCH(QString, cylinders);
        QFETCH(Files, after);
        QFETCH(int, unfinished);
        QFETCH(int, pieces);
        const QString path = FFolder->filePath(
            QStringLiteral("files/logs/%1/%2").arg(kind == ht_Compress ? "compres" : "pressure", folder));
        QVERIFY(QDir().mkpath(path));
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(Write(QDir(path).filePath(it.key()), it.value()));

        const QList<LeftMeasurement> found =
            FindLeftMeasurements(THistoryMode(kind), listed ? QSet<QString>{folder} : QSet<QString>{});

        QCOMPARE(Read(path), after);
        // The folder has to exist exactly when files are expected in it, so emptied folders have
        // to be deleted.
        QCOMPARE(QDir(path).exists(), !after.isEmpty());
        const bool reported = !cylinders.isEmpty() || unfinished || pieces;
        QCOMPARE(found.size(), reported ? 1 : 0);
        if (!reported)
            return;
        const LeftMeasurement& left = found[0];
        QCOMPARE(left.kind, THistoryMode(kind));
        // The reported folder is compared in cleaned form, because path is built with "/" joins.
        QCOMPARE(left.folder, QDir::cleanPath(path));
        QCOMPARE(left.listed, listed);
        QCOMPARE(Cylinders(left), cylinders);
        QCOMPARE(left.unfinished.size(), unfinished);
        QCOMPARE(left.removedPieces.size(), pieces);
        QCOMPARE(left.failures, QStringList());
    }

    // Several folders come in the order the measurements were made, not in the order of their names.
    void foundInTheOrderTheyWereMade() {
        // Sorted by name these would come first to last. In the stamps' day-month-year order,
        // 31122023235959 is the earliest, so only reading the stamp as a time gives the expected
        // order.
        const QStringList stamps{"01022024101500", "02012024101500", "31122023235959"};
        for (const QString& stamp : stamps) {
            const QString path = FFolder->filePath("files/logs/pressure/" + stamp);
            QVERIFY(QDir().mkpath(path));
            QVERIFY(Write(path + "/Pressure.pres", Unfinished + Words({1})));
        }
        QStringList order;
        for (const LeftMeasurement& left : FindLeftMeasurements(ht_Presure, {}))
            order << QDir(left.folder).dirName();
        QCOMPARE(order, (QStringList{"31122023235959", "02012024101500", "01022024101500"}));
    }

    // A completion the disk refuses throws and leaves the file, and its folder, as they were; the
    // recording is then not listed.
    void failedCompletionKeepsTheFile() {
        const QString path = FFolder->filePath("files/logs/pressure/01022024101500");
        QVERIFY(QDir().mkpath(path));
        QList<uint16_t> samples;
        // 6000 samples take 12000 bytes plus the header, well above the 4096-byte limit set below.
        // Rewriting the file therefore cannot succeed.
        for (int i = 0; i < 6000; ++i)
            samples << uint16_t(i);
        const QByteArray bytes = Unfinished + Words(samples);
        QVERIFY(Write(path + "/Pressure.pres", bytes));

        // No file of this process may grow beyond 4 KiB for a while (root included).
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // Without ignoring SIGXFSZ, a write past the limit would kill the test process instead of
        // failing.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        bool threw = false;
        try {
            // The call is made directly first, to check that the refusal reaches the caller as a
            // BinLogError.
            CompleteUnfinishedLog(path + "/Pressure.pres", LiveSamplePeriodMs);
        } catch (const BinLogError&) {
            threw = true;
        }
        // The search runs while the limit is still in place. It meets the same refusal, so it has
        // to record a failure instead of throwing.
        const QList<LeftMeasurement> found = FindLeftMeasurements(ht_Presure, {});
        // The limit is restored before the handler. This way the signal stays ignored for as long
        // as the small limit is in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(threw);
        // The file must keep its original bytes, header of 0xFF included, after both failed
        // completions.
        QCOMPARE(Read(path), (Files{{"Pressure.pres", bytes}}));
        QCOMPARE(found.size(), 1);
        // Because the completion failed, no cylinder is reported. The failure message names the
        // file.
        QCOMPARE(found[0].cylinders.size(), 0);
        QCOMPARE(found[0].failures.size(), 1);
        QVERIFY2(found[0].failures[0].contains("Pressure.pres"), qPrintable(found[0].failures[0]));
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
