// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a process: first start, the single-instance guard and the command line. The
// executable is copied into a temporary folder, which then is its program folder.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const char WindowFile[] = "files/settings/{9EE68464-D6E7-45E0-B892-5AEB94204A85}";
const char ApplicationFile[] = "files/settings/{628EFA15-3472-4070-8927-7EB4477F4212}";

QStringList SectionItems(const QString& path) {
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {};
    QStringList items;
    const QDomNodeList list = doc.documentElement().firstChildElement("settings").elementsByTagName("item");
    for (int i = 0; i < list.size(); ++i)
        items << list.at(i).toElement().text();
    return items;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FProgram = std::make_unique<QTemporaryDir>();
        FRuntime = std::make_unique<QTemporaryDir>();
        QVERIFY(FProgram->isValid() && FRuntime->isValid());
        FExe = FProgram->filePath("VardoVX1");
        QVERIFY(QFile::copy(QStringLiteral(VX_EXECUTABLE), FExe));
    }

    void firstStartCreatesTheDataFolders_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian system") << "ru_RU.UTF-8" << "1";
        QTest::newRow("English system") << "en_US.UTF-8" << "2";
        QTest::newRow("German system") << "de_DE.UTF-8" << "2";
    }
    void firstStartCreatesTheDataFolders() {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QProcess vx;
        vx.setProcessEnvironment(Environment(lang));
        vx.start(FExe, {"--quit-when-shown"});
        QVERIFY(vx.waitForFinished(60000));
        QCOMPARE(vx.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vx.exitCode(), 0);

        const QDir program(FProgram->path());
        for (const char* folder : {"files/settings", "files/screenshot/pressure", "files/report/export",
                                   "files/report/history", "files/write/compress", "files/write/pressure"})
            QVERIFY2(program.exists(folder), folder);
        // Settings are written after the message loop; the placeholder picture is gone at close.
        const QStringList window = SectionItems(program.filePath(WindowFile));
        QCOMPARE(window.size(), 6);
        QCOMPARE(window.at(5), language);
        QVERIFY(window.at(1).toInt() >= 1024);
        const QStringList application = SectionItems(program.filePath(ApplicationFile));
        QCOMPARE(application.size(), 12);
        QCOMPARE(application.at(8), QStringLiteral("10"));
        QVERIFY(!program.exists("demimg.jpg"));
    }

    // Installed as <prefix>/bin/VardoVX1 beside <prefix>/share/vardo-vx1, the program keeps its data in
    // the user's data folder even where it could write beside itself (root, a prefix of the user's own).
    void installedProgramKeepsItsDataInTheUserFolder() {
        const QDir prefix(FProgram->path());
        QVERIFY(prefix.mkpath("bin") && prefix.mkpath("share/vardo-vx1/help"));
        const QString exe = prefix.filePath("bin/VardoVX1");
        QVERIFY(QFile::copy(QStringLiteral(VX_EXECUTABLE), exe));
        QProcessEnvironment env = Environment("en_US.UTF-8");
        env.remove("XDG_DATA_HOME");
        QProcess vx;
        vx.setProcessEnvironment(env);
        vx.start(exe, {"--quit-when-shown"});
        QVERIFY(vx.waitForFinished(60000));
        QCOMPARE(vx.exitCode(), 0);
        QCOMPARE(QDir(prefix.filePath("bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"VardoVX1"});
        QVERIFY(!prefix.exists("files"));
        const QDir user(QDir(FRuntime->path()).filePath(".local/share/Vardo/VardoVX1"));
        QVERIFY2(user.exists(WindowFile), qPrintable(user.path()));
        QVERIFY(user.exists("files/write/pressure"));
    }

    void secondInstanceExitsAtOnce() {
        QProcess first;
        first.setProcessEnvironment(Environment("en_US.UTF-8"));
        first.start(FExe);
        QVERIFY(first.waitForStarted());
        // Asked as soon as the first instance holds the lock, while it may still be building its
        // window: the request is kept until the window is there.
        const QString demo = FProgram->filePath("demimg.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FProgram->filePath("VardoVX1.lock")), 30000);

        // The same data folder reached from another session (another runtime folder): still one program,
        // and the running one brings its window to the front.
        QTemporaryDir otherRuntime;
        QVERIFY(otherRuntime.isValid());
        QByteArray told;
        int starts = 0;
        for (const QString& runtime : {FRuntime->path(), otherRuntime.path()}) {
            ++starts;
            QProcessEnvironment env = Environment("en_US.UTF-8");
            env.insert("XDG_RUNTIME_DIR", runtime);
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(FExe);
            QVERIFY(second.waitForFinished(20000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(second.readAllStandardOutput().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT((told += first.readAllStandardError()).count("brought this window to the front"),
                                      starts, 30000);
            QCOMPARE(first.state(), QProcess::Running);
            // Had the second process built and closed a main window, it would have removed the picture.
            QVERIFY(QFile::exists(demo));
        }

        first.kill();
        first.waitForFinished();
        // A lock left by a process that died is taken over by the next start.
        QProcess third;
        third.setProcessEnvironment(Environment("en_US.UTF-8"));
        third.start(FExe, {"--quit-when-shown"});
        QVERIFY(third.waitForFinished(60000));
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(!QFile::exists(demo));
    }

    void commandLine() {
        QProcess vx;
        vx.setProcessEnvironment(Environment("en_US.UTF-8"));
        vx.start(FExe, {"--version"});
        QVERIFY(vx.waitForFinished(30000));
        QCOMPARE(vx.exitCode(), 0);
        QVERIFY(vx.readAllStandardOutput().contains("1.4.0.0"));
        QVERIFY(!QFile::exists(FProgram->filePath("files")));
    }

    // Without a display the window system cannot be opened; these two must not need it.
    void helpAndVersionWithoutDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("--help") << "--help" << QByteArray("--simulate");
        QTest::newRow("-h") << "-h" << QByteArray("--transfer-ms");
        QTest::newRow("--version") << "--version" << QByteArray("VardoVX1 1.4.0.0");
        QTest::newRow("-v") << "-v" << QByteArray("VardoVX1 1.4.0.0");
    }
    void helpAndVersionWithoutDisplay() {
        QFETCH(QString, option);
        QFETCH(QByteArray, printed);
        QProcessEnvironment env = Environment("en_US.UTF-8");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        QProcess vx;
        vx.setProcessEnvironment(env);
        vx.start(FExe, {option});
        QVERIFY(vx.waitForFinished(30000));
        QCOMPARE(vx.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vx.exitCode(), 0);
        QVERIFY(vx.readAllStandardOutput().contains(printed));
        QVERIFY(!QFile::exists(FProgram->filePath("files")));
    }

    // Logout, shutdown, kill, Ctrl+C and a closed terminal close the program like its main window.
    void terminationSignalSavesTheSettings_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalSavesTheSettings() {
        QFETCH(int, signal);
        QProcess vx;
        vx.setProcessEnvironment(Environment("en_US.UTF-8"));
        // A shell's background job would start with SIGINT ignored, which the program keeps.
        vx.setChildProcessModifier([] {
            for (int s : {SIGTERM, SIGINT, SIGHUP})
                std::signal(s, SIG_DFL);
        });
        vx.start(FExe, {"--simulate"});
        QVERIFY(vx.waitForStarted());
        // The main window exists once it has written the placeholder picture.
        const QString demo = FProgram->filePath("demimg.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(demo), 30000);
        const QDir program(FProgram->path());
        QVERIFY(!program.exists(WindowFile));

        QCOMPARE(::kill(pid_t(vx.processId()), signal), 0);
        const bool ended = vx.waitForFinished(10000);
        if (!ended) {
            vx.kill();
            vx.waitForFinished();
        }
        QVERIFY2(ended, "the program did not end within 10 s of the signal");
        QCOMPARE(vx.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vx.exitCode(), 0);
        QCOMPARE(SectionItems(program.filePath(WindowFile)).size(), 6);
        QCOMPARE(SectionItems(program.filePath(ApplicationFile)).size(), 12);
        // The main window's close ran: it removes the picture.
        QVERIFY(!QFile::exists(demo));
    }

    // A termination signal during a firmware upload or a memory test: the job runs to its end with the
    // main window still there, then the program closes in order (settings written, lock released), and
    // the next start shows its window.
    void terminationWaitsForTheServiceJob_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QByteArray>("ended");
        // The image the program carries: 32764 bytes before its version, 64 blocks.
        QTest::newRow("firmware upload")
            << "firmware-update" << QByteArray("service job ended: 64 of 64 blocks\n");
        QTest::newRow("memory test") << "memory-test" << QByteArray("service job ended\n");
    }
    void terminationWaitsForTheServiceJob() {
        QFETCH(QString, job);
        QFETCH(QByteArray, ended);
        QProcess vx;
        vx.setProcessEnvironment(Environment("en_US.UTF-8"));
        vx.setChildProcessModifier([] { std::signal(SIGTERM, SIG_DFL); });
        // Slow transfers make the upload last seconds; the simulated short memory test takes 4 s.
        vx.start(FExe, {"--simulate", "--transfer-ms", "10", "--service-job", job});
        QVERIFY(vx.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += vx.readAllStandardOutput()).contains("service job running\n"),
                                 30000);
        QVERIFY(!out.contains("service job ended"));

        QCOMPARE(::kill(pid_t(vx.processId()), SIGTERM), 0);
        const bool finished = vx.waitForFinished(30000);
        if (!finished) {
            vx.kill();
            vx.waitForFinished();
        }
        out += vx.readAllStandardOutput();
        QVERIFY2(finished, "the program did not end within 30 s of the signal");
        QCOMPARE(vx.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vx.exitCode(), 0);
        QVERIFY2(out.contains(ended), out.constData());
        const QDir program(FProgram->path());
        QCOMPARE(SectionItems(program.filePath(WindowFile)).size(), 6);
        QVERIFY(!program.exists("demimg.jpg"));

        QProcess next;
        next.setProcessEnvironment(Environment("en_US.UTF-8"));
        next.start(FExe, {"--quit-when-shown"});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(next.readAllStandardOutput().startsWith("painted "));
    }

private:
    QProcessEnvironment Environment(const QString& lang) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", FRuntime->path());
        env.insert("HOME", FRuntime->path());
        env.remove("LANGUAGE");
        env.insert("LC_ALL", lang);
        env.insert("LANG", lang);
        return env;
    }

    std::unique_ptr<QTemporaryDir> FProgram;
    std::unique_ptr<QTemporaryDir> FRuntime;
    QString FExe;
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
