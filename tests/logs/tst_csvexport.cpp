// SPDX-License-Identifier: GPL-3.0-or-later
// CSV export of binary log files, as a function and as the program's --export-csv command. The
// program is copied into a temporary folder, which then is its program folder, and runs without a
// display.
#include "logs/CsvExport.h"
#include "logs/WriteBinLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <clocale>
#include <locale>
#include <unistd.h>

namespace {

QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Words(const QVector<uint16_t>& samples) {
    QByteArray b;
    for (uint16_t s : samples) {
        char w[2];
        qToLittleEndian(s, w);
        b.append(w, 2);
    }
    return b;
}

// The maximum is written as one little-endian word between the duration and the samples.
QByteArray StandardFile(uint32_t durationMs, uint16_t maximum, const QVector<uint16_t>& samples) {
    return Le32(durationMs) + Words({maximum}) + Words(samples);
}

bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every exported CSV starts with this line, including one with no samples.
const QByteArray Title = "time_s,pressure\n";

// A standard log and its CSV, used by the command's tests.
const QByteArray SmallLog = StandardFile(1000, 65535, {0, 65535, 7, 12});
// 1000 ms over 4 samples gives 0.25 s between times, printed with six decimals. Samples print
// unsigned, so 65535 stays 65535.
const QByteArray SmallCsv = Title + "0.000000,0\n0.250000,65535\n0.500000,7\n0.750000,12\n";

} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
    }

    void csvOfEachLayout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("pressure log") << "Pressure.pres" << SmallLog << SmallCsv;
        QTest::newRow("cylinder curve, odd trailing byte")
            << "Compres_cil_0.cprs" << StandardFile(900, 3, {1, 2, 3}) + '\x05'
            << Title + "0.000000,1\n0.300000,2\n0.600000,3\n";
        // 1000 ms over 3 samples gives times of 1/3 and 2/3 s, rounded to 0.333333 and 0.666667.
        QTest::newRow("times rounded to 6 decimals")
            << "a.pres" << StandardFile(1000, 9, {9, 8, 7}) << Title + "0.000000,9\n0.333333,8\n0.666667,7\n";
        // A recording cut off: its samples at the live rate of one every 5 ms, not over 49 days.
        QTest::newRow("unfinished header: the live rate")
            << "a.pres" << QByteArray(6, '\xFF') + Words({5, 6}) << Title + "0.000000,5\n0.005000,6\n";
        QTest::newRow("legacy: the first sample right after the duration")
            << "old.bin" << Le32(3000) + Words({10, 20, 30})
            << Title + "0.000000,10\n1.000000,20\n2.000000,30\n";
        QTest::newRow("legacy, upper-case extension")
            << "OLD.BIN" << Le32(500) + Words({65535, 1}) << Title + "0.000000,65535\n0.250000,1\n";
        // The .bin extension alone selects the legacy layout. The maximum word, 4, is therefore
        // read as the first sample, and 2000 ms over 2 samples puts the second at 1.0 s.
        QTest::newRow("a standard file named .bin is read as legacy")
            << "std.bin" << StandardFile(2000, 4, {1}) << Title + "0.000000,4\n1.000000,1\n";
        QTest::newRow("empty standard") << "e.pres" << StandardFile(1000, 0, {}) << Title;
        QTest::newRow("empty legacy") << "e.bin" << Le32(1000) << Title;
        // A zero duration puts every sample at time 0.
        QTest::newRow("zero duration")
            << "z.pres" << StandardFile(0, 0, {3, 4}) << Title + "0.000000,3\n0.000000,4\n";
    }
    void csvOfEachLayout() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, csv);
        const QString path = FDir->filePath(name);
        QVERIFY(Put(path, bytes));
        // An in-memory QBuffer serves as the output device, so the exact bytes written can be
        // compared.
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        ExportCsv(path, out);
        QCOMPARE(out.data(), csv);
    }

    // Several output chunks: every sample once, in order, with its own time.
    void largeLogInOrder() {
        // Each sample is 2 ms apart, since the duration is Count * 2 ms over Count samples. The
        // values i * 13 wrap at 65536.
        constexpr int Count = 200000;
        QVector<uint16_t> samples(Count);
        for (int i = 0; i < Count; ++i)
            samples[i] = uint16_t(i * 13);
        const QString path = FDir->filePath("big.pres");
        QVERIFY(Put(path, StandardFile(Count * 2, 0, samples)));
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        ExportCsv(path, out);
        const QList<QByteArray> lines = out.data().split('\n');
        // The title line, one line per sample, and an empty piece after the final newline.
        QCOMPARE(lines.size(), Count + 2);
        QCOMPARE(lines.last(), QByteArray());
        // The indices are spread from the first sample to the last. Each expected line is
        // formatted with six fixed decimals, as the export does.
        for (int i : {0, 1, 4097, 65535, 150001, Count - 1}) {
            const QByteArray expected =
                QByteArray::number(i * 0.002, 'f', 6) + ',' + QByteArray::number(samples[i]);
            QCOMPARE(lines.at(i + 1), expected);
        }
    }

    // A decimal comma in the program's, the C++ or (where one is installed) the C locale must not
    // reach the file.
    void csvIgnoresTheLocale() {
        // A numpunct facet that makes the global C++ locale use a decimal comma.
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        // The name is copied, since a later setlocale call may overwrite the string it returns.
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new Comma));
        // If neither locale is installed, the C locale keeps its decimal point, and only the C++
        // and Qt locales are tested.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian));
        const QString path = FDir->filePath("a.pres");
        QVERIFY(Put(path, SmallLog));
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        ExportCsv(path, out);
        // All three locales are restored before the comparison, because a failing QCOMPARE returns
        // at once and would otherwise leave them changed for later tests.
        std::setlocale(LC_NUMERIC, saved.constData());
        std::locale::global(savedGlobal);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(out.data(), SmallCsv);
    }

    // A log that cannot be read leaves the output untouched.
    void unreadableLogWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // An empty byte array means no file is created, so the log is missing.
        QTest::newRow("missing") << "missing.pres" << QByteArray();
        QTest::newRow("shorter than its header") << "short.pres" << QByteArray(5, '\x01');
        QTest::newRow("legacy shorter than its duration") << "short.bin" << QByteArray(3, '\x01');
    }
    void unreadableLogWritesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = FDir->filePath(name);
        if (!bytes.isEmpty())
            QVERIFY(Put(path, bytes));
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The export must throw before writing anything, so out stays empty.
        QVERIFY_THROWS_EXCEPTION(BinLogError, ExportCsv(path, out));
        QCOMPARE(out.data(), QByteArray());
    }

    void commandWritesTheCsv_data() {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("to a file") << true;
        QTest::newRow("to standard output") << false;
    }
    void commandWritesTheCsv() {
        QFETCH(bool, toFile);
        const QString log = FDir->filePath("Pressure.pres");
        QVERIFY(Put(log, SmallLog));
        const QString csv = FDir->filePath("out.csv");
        // Without a third argument the CSV goes to standard output.
        QStringList args{"--export-csv", log};
        if (toFile)
            args << csv;
        const Run run = RunProgram(args);
        // If the run did not finish, err holds RunProgram's own reason.
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        if (toFile) {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(Contents(csv), SmallCsv);
        } else {
            QCOMPARE(run.out, SmallCsv);
            QVERIFY(!QFile::exists(csv));
        }
        // Nothing else was started: no program folder, no single-instance lock.
        QVERIFY(!QFile::exists(FProgram->filePath("files")));
        QVERIFY(!QFile::exists(FRuntime->filePath("VardoVX1.lock")));
    }

    void commandFailures_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("existingOutput");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("reason");
        // On failure the exit code is 1, and the error output must name the log and give the
        // reason.
        QTest::newRow("missing log") << "missing.pres" << QByteArray() << QByteArray() << 1
                                     << QByteArray("No such file");
        QTest::newRow("log shorter than its header") << "short.pres" << QByteArray(3, '\x01') << QByteArray()
                                                     << 1 << QByteArray("shorter than its header");
        QTest::newRow("an existing output file is kept")
            << "missing.pres" << QByteArray() << QByteArray("old,csv\n") << 1 << QByteArray("No such file");
    }
    void commandFailures() {
        QFETCH(QString, log);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, existingOutput);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, reason);
        const QString logPath = FDir->filePath(log);
        if (!bytes.isEmpty())
            QVERIFY(Put(logPath, bytes));
        const QString csv = FDir->filePath("out.csv");
        if (!existingOutput.isEmpty())
            QVERIFY(Put(csv, existingOutput));
        const Run run = RunProgram({"--export-csv", logPath, csv});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(logPath.toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains(reason), run.err.constData());
        QCOMPARE(run.out, QByteArray());
        if (existingOutput.isEmpty())
            QVERIFY(!QFile::exists(csv));
        else
            QCOMPARE(Contents(csv), existingOutput);
        // No temporary file of the output is left behind either.
        QCOMPARE(QDir(FDir->path()).entryList({"out.csv*"}, QDir::Files).size(),
                 existingOutput.isEmpty() ? 0 : 1);
    }

    // An output that is the log itself, under its own name, through a link or as another name of the
    // same file, is refused: the log stays as it was and nothing else appears beside it.
    void commandRefusesTheLogAsItsOutput_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("the same name") << "same";
        QTest::newRow("the same file by another path") << "dotted";
        QTest::newRow("a symbolic link to the log") << "symlink";
        QTest::newRow("the log is a symbolic link to the output") << "reverse";
        QTest::newRow("a hard link of the log") << "hardlink";
    }
    void commandRefusesTheLogAsItsOutput() {
        QFETCH(QString, output);
        const QString log = FDir->filePath("t.pres");
        QVERIFY(Put(log, SmallLog));
        QString input = log;
        QString csv = log;
        // "sub" must exist so that the path sub/../t.pres leads back to the log.
        if (output == "dotted") {
            QVERIFY(QDir().mkpath(FDir->filePath("sub")));
            csv = FDir->filePath("sub/../t.pres");
        } else if (output == "symlink") {
            csv = FDir->filePath("t.csv");
            QVERIFY(QFile::link(log, csv));
        } else if (output == "reverse") {
            input = FDir->filePath("link.pres");
            QVERIFY(QFile::link(log, input));
        } else if (output == "hardlink") {
            csv = FDir->filePath("t.csv");
            // The POSIX link call makes a second name for the same file and returns 0 on success.
            QCOMPARE(::link(QFile::encodeName(log).constData(), QFile::encodeName(csv).constData()), 0);
        }
        // The listing includes links and special entries, so any file the program left behind
        // shows up as a difference.
        const QStringList before =
            QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const Run run = RunProgram({"--export-csv", input, csv});
        QVERIFY2(run.finished, run.err.constData());
        // A refused output exits with code 2, the code of a usage error, not 1 as for a log that
        // cannot be read.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(csv.toUtf8()), run.err.constData());
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(Contents(log), SmallLog);
        QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 before);
        // Where the output is a separate link name, reading it must still give the untouched log.
        if (output != "same" && output != "dotted" && output != "reverse")
            QCOMPARE(Contents(csv), SmallLog);
    }

    void commandUsage() {
        const QString log = FDir->filePath("Pressure.pres");
        QVERIFY(Put(log, SmallLog));
        // A second output path is one argument too many: the program exits with code 2, names the
        // option and writes nothing.
        const Run run = RunProgram({"--export-csv", log, FDir->filePath("a.csv"), FDir->filePath("b.csv")});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("--export-csv"));
        QVERIFY(!QFile::exists(FDir->filePath("a.csv")));
    }

private:
    // finished stays false when the folders could not be set up or the program timed out. exitCode
    // is -2 when the program did not exit normally.
    struct Run {
        bool finished = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // Without a display, so that anything reaching for the window system fails.
    Run RunProgram(const QStringList& args) {
        Run run;
        // Fresh folders for each run, so the program folder holds only the copied executable and
        // the runtime folder starts empty for the lock check.
        FProgram = std::make_unique<QTemporaryDir>();
        FRuntime = std::make_unique<QTemporaryDir>();
        const QString exe = FProgram->filePath("VardoVX1");
        if (!FProgram->isValid() || !FRuntime->isValid() ||
            !QFile::copy(QStringLiteral(VX_EXECUTABLE), exe)) {
            run.err = "could not set up the program folder";
            return run;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these variables removed, the program finds no display to connect to.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        // HOME and XDG_RUNTIME_DIR point to the runtime folder, which is where commandWritesTheCsv
        // looks for the lock file.
        env.insert("XDG_RUNTIME_DIR", FRuntime->path());
        env.insert("HOME", FRuntime->path());
        QProcess vx;
        vx.setProcessEnvironment(env);
        vx.start(exe, args);
        // On a timeout the process is killed and waited for, so it does not outlive the test.
        if (!vx.waitForFinished(30000)) {
            vx.kill();
            vx.waitForFinished();
            run.err = "the program did not end within 30 s";
            return run;
        }
        run.finished = true;
        // A crash gives -2, a value distinct from any exit code the tests expect.
        run.exitCode = vx.exitStatus() == QProcess::NormalExit ? vx.exitCode() : -2;
        run.out = vx.readAllStandardOutput();
        run.err = vx.readAllStandardError();
        return run;
    }

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QTemporaryDir> FProgram;
    std::unique_ptr<QTemporaryDir> FRuntime;
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
