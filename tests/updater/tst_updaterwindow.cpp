// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's window against a loopback HTTP server: the first question, the version file and its
// failures, the progress with and without a size, closing during the download, the digest, the
// installer's file name, and downloads that fail. The questions, error boxes and the installer's start
// are taken by the test; nothing is really started.
#include "tests/common/TestHttpServer.h"
#include "updater/Download.h"
#include "updater/FormUP.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Product = QStringLiteral("VardoVX1");
const QString Start = QStringLiteral("Начать загрузку обновления?");
const QString AbortQuestion = QStringLiteral("Прервать загрузку?");
const QString Unverified = QStringLiteral("Подлинность загруженного файла проверить нельзя. Запустить его?");

QByteArray Installer(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 7) & 0xff);
    return data;
}

QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray VersionXml(const QUrl& link, const QByteArray& sha256 = QByteArray()) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<versions>\n <Other><link>http://127.0.0.1:1/x</link></Other>\n"
                     " <VardoVX1>\n  <version>1.5.0.0</version>\n  <link>" +
                     link.toEncoded() + "</link>\n";
    if (!sha256.isEmpty())
        xml += "  <sha256>" + sha256 + "</sha256>\n";
    return xml + " </VardoVX1>\n</versions>\n";
}

} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FTemp = std::make_unique<QTemporaryDir>();
        QVERIFY(FTemp->isValid());
        QVERIFY(QDir(FTemp->path()).mkpath(QStringLiteral("app")));
        FFolder = FTemp->filePath(QStringLiteral("app"));
        FServer = std::make_unique<TestHttpServer>();
        QVERIFY(FServer->Listening());
        FWindow = std::make_unique<TFormUP>(LaunchArguments{FServer->Url("/version.xml").toString(), Product});
        FWindow->Folder = FFolder;
        FWindow->VersionTimeoutMs = 3000;
        FWindow->StallTimeoutMs = 3000;
        FAsked.clear();
        FErrors.clear();
        FStarted.clear();
        FAnswer = [](const QString& text) { return text == Start; };
        FWindow->Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
            FAsked << QStringLiteral("%1|%2|%3").arg(int(icon)).arg(caption, text);
            return FAnswer(text);
        };
        FWindow->ShowError = [this](const QString& caption, const QString& text) { FErrors << caption + '|' + text; };
        FWindow->StartInstaller = [this](const QString& path) {
            QFile file(path);
            FStarted << path;
            FStartedContent = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return true;
        };
    }
    void cleanup() {
        FWindow.reset();
        FServer.reset();
        FTemp.reset();
    }

    // No: the window closes without a single request.
    void declinedAtTheStart() {
        FAnswer = [](const QString&) { return false; };
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup")));
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FWindow->windowTitle(), QStringLiteral("Обновление программы VardoVX1"));
        QCOMPARE(FAsked, QStringList{QStringLiteral("%1||%2").arg(int(QMessageBox::Information)).arg(Start)});
        QCOMPARE(FServer->AllRequests(), 0);
        QCOMPARE(FErrors, QStringList());
        QCOMPARE(FStarted, QStringList());
    }

    void versionFileFails_data() {
        QTest::addColumn<QByteArray>("body"); // what /version.xml answers; null: it is not served
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::newRow("not XML") << QByteArray("<versions><VardoVX1>") << 200 << QByteArray();
        QTest::newRow("product missing") << QByteArray("<versions><Other><link>http://127.0.0.1:1/s</link></Other>"
                                                       "</versions>")
                                         << 200 << QByteArray();
        QTest::newRow("link missing") << QByteArray("<v><VardoVX1><version>1</version></VardoVX1></v>") << 200
                                      << QByteArray();
        QTest::newRow("link not http") << QByteArray("<v><VardoVX1><link>file:///etc/passwd</link></VardoVX1></v>")
                                       << 200 << QByteArray();
        QTest::newRow("digest unreadable") << QByteArray("<v><VardoVX1><link>http://127.0.0.1:1/s</link>"
                                                         "<sha256>12ab</sha256></VardoVX1></v>")
                                           << 200 << QByteArray();
        QTest::newRow("404") << QByteArray() << 0 << QByteArray();
        QTest::newRow("server error with a good file")
            << QByteArray("<v><VardoVX1><link>http://127.0.0.1:1/s</link></VardoVX1></v>") << 500 << QByteArray();
        QTest::newRow("redirect") << QByteArray("moved") << 302 << QByteArray("Location: /moved.xml\r\n");
    }
    // Every failure of the version file is the one download error; nothing more is fetched or written.
    void versionFileFails() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, headers);
        if (!body.isNull()) {
            TestHttpServer::Reply reply;
            reply.status = status;
            reply.body = body;
            reply.headers = headers;
            FServer->Serve("/version.xml", reply);
        }
        FServer->Serve("/moved.xml", VersionXml(FServer->Url("/setup")));
        FServer->Serve("/setup", Installer(1000));
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Ошибка загрузки.")});
        QCOMPARE(FServer->Requests("/version.xml"), 1);
        QCOMPARE(FServer->AllRequests(), 1);
        QCOMPARE(FolderEntries(), QStringList());
        QCOMPARE(FStarted, QStringList());
    }

    // A server that never answers: the download error after the time-out, with the event loop running
    // all along.
    void versionFileTimesOut() {
        TestHttpServer::Reply never;
        never.never = true;
        FServer->Serve("/version.xml", never);
        FWindow->VersionTimeoutMs = 600;
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Ошибка загрузки.")});
        QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ticks >= 15, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
    }

    // The bar and the label follow the download: percent of the announced size, or a busy bar and the
    // kilobytes so far; then the installer is saved whole and started. The request carries the browser's
    // Accept line.
    void progress_data() {
        QTest::addColumn<bool>("announceLength");
        QTest::newRow("with its size") << true;
        QTest::newRow("without a size") << false;
    }
    void progress() {
        QFETCH(bool, announceLength);
        const QByteArray body = Installer(300 * 1024 + 123);
        ServeInstaller(body, announceLength, 16 * 1024, 10);
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex(body)));
        QStringList labels;
        QList<int> values;
        bool busy = false;
        bool measured = false;
        OnProgress([&](qint64) {
            labels << Label()->text();
            values << Bar()->value();
            busy |= Bar()->minimum() == 0 && Bar()->maximum() == 0;
            measured |= Bar()->maximum() == 100;
        });
        QVERIFY2(Run(), "the window did not close");

        QCOMPARE(FErrors, QStringList());
        QCOMPARE(FStarted, QStringList{QDir(FFolder).filePath(QStringLiteral("Setup.exe"))});
        QCOMPARE(FStartedContent, body);
        QCOMPARE(ReadFile(QStringLiteral("Setup.exe")), body);
        QVERIFY(FServer->LastRequest("/setup").contains(
            "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        QVERIFY2(labels.size() > 10, qPrintable(labels.join(", ")));
        // Each step's label agrees with its bar; the amounts only grow.
        static const QRegularExpression percent(QStringLiteral("^Загрузка: (\\d+)%$"));
        static const QRegularExpression kilobytes(QStringLiteral("^Загрузка: (\\d+) КБ$"));
        QList<int> amounts;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QRegularExpressionMatch m = (announceLength ? percent : kilobytes).match(labels[i]);
            QVERIFY2(m.hasMatch(), qPrintable(labels[i]));
            amounts << m.captured(1).toInt();
            if (announceLength)
                QCOMPARE(values[i], amounts.last());
        }
        QVERIFY2(std::is_sorted(amounts.begin(), amounts.end()), qPrintable(labels.join(", ")));
        QVERIFY(std::any_of(amounts.begin(), amounts.end(), [&](int a) { return a > 0 && a < amounts.last(); }));
        QCOMPARE(amounts.last(), announceLength ? 100 : 300);
        QVERIFY(announceLength ? measured && !busy : busy && !measured);
    }

    // Closed during the download (at 256 KB), by the close box or Escape: it holds still while the
    // question is open; No carries on to the whole file, also when the rest came in meanwhile, Yes drops
    // it and leaves nothing behind.
    void closedDuringTheDownload_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("escape");
        QTest::newRow("carry on") << 2 * 1024 * 1024 << false << false;
        // The rest fits in the network layer's buffer: the reply ends while the question is open.
        QTest::newRow("carry on, the rest came while asking") << 320 * 1024 << false << false;
        QTest::newRow("abort") << 2 * 1024 * 1024 << true << false;
        QTest::newRow("abort with Escape") << 2 * 1024 * 1024 << true << true;
    }
    void closedDuringTheDownload() {
        QFETCH(int, size);
        QFETCH(bool, stop);
        QFETCH(bool, escape);
        const QByteArray body = Installer(size);
        ServeInstaller(body, true, 16 * 1024, 10);
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex(body)));
        qint64 heldAt = -1;
        qint64 afterWait = -2;
        int barHeld = -1;
        int barAfter = -2;
        FAnswer = [&](const QString& text) {
            if (text != AbortQuestion)
                return text == Start;
            InstallerDownload* download = FWindow->findChild<InstallerDownload*>();
            heldAt = download->Received();
            barHeld = Bar()->value();
            QTest::qWait(1200); // longer than the stall time-out: a held download is not stalled
            afterWait = download->Received();
            barAfter = Bar()->value();
            return stop;
        };
        FWindow->StallTimeoutMs = 1000;
        bool closing = false;
        OnProgress([&](qint64 received) {
            if (received >= 256 * 1024 && !closing) {
                closing = true;
                if (escape)
                    QTimer::singleShot(0, FWindow.get(), [this] { QTest::keyClick(FWindow.get(), Qt::Key_Escape); });
                else
                    QTimer::singleShot(0, FWindow.get(), &QWidget::close);
            }
        });
        QVERIFY2(Run(), "the window did not close");

        QCOMPARE(FAsked.filter(AbortQuestion),
                 QStringList{QStringLiteral("%1|Сообщение|%2").arg(int(QMessageBox::Warning)).arg(AbortQuestion)});
        QVERIFY(heldAt > 0 && heldAt < body.size());
        QCOMPARE(afterWait, heldAt);
        QCOMPARE(barAfter, barHeld);
        QCOMPARE(FErrors, QStringList());
        if (stop) {
            QCOMPARE(FStarted, QStringList());
            QCOMPARE(FolderEntries(), QStringList());
        } else {
            QCOMPARE(FStarted.size(), 1);
            QCOMPARE(ReadFile(QStringLiteral("Setup.exe")), body);
            QCOMPARE(Bar()->value(), 100);
        }
    }

    // What is started, and under which name: only a file whose digest matches, or one the user allows
    // when there is no digest to check; the name from "__update", replacing an older file.
    void checkedAndStarted_data() {
        QTest::addColumn<QByteArray>("digest"); // in the version file: "right", "wrong" or none
        QTest::addColumn<bool>("allow");        // the answer to the question about an unchecked file
        QTest::addColumn<QByteArray>("ini");    // the "__update" file, if any
        QTest::addColumn<QString>("name");      // where it is saved; empty: nowhere
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("error");
        QTest::newRow("digest matches") << QByteArray("right") << false << QByteArray() << "Setup.exe" << true << "";
        QTest::newRow("digest differs")
            << QByteArray("wrong") << true << QByteArray() << "" << false << "Ошибка|Загруженный файл повреждён.";
        QTest::newRow("no digest, not allowed") << QByteArray() << false << QByteArray() << "Setup.exe" << false << "";
        QTest::newRow("no digest, allowed") << QByteArray() << true << QByteArray() << "Setup.exe" << true << "";
        QTest::newRow("named in __update")
            << QByteArray("right") << false << QByteArray("[exe_name]\nname=vardo-setup.run\n") << "vardo-setup.run"
            << true << "";
    }
    void checkedAndStarted() {
        QFETCH(QByteArray, digest);
        QFETCH(bool, allow);
        QFETCH(QByteArray, ini);
        QFETCH(QString, name);
        QFETCH(bool, started);
        QFETCH(QString, error);
        const QByteArray body = Installer(100 * 1024);
        ServeInstaller(body, true, 0, 0);
        const QByteArray sha = digest == "right" ? Sha256Hex(body) : digest == "wrong" ? Sha256Hex("other") : "";
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), sha));
        if (!ini.isEmpty())
            WriteFile(QStringLiteral("__update"), ini);
        // An older installer is there already: replaced by a good download, never by a damaged one.
        const QString target = name.isEmpty() ? QStringLiteral("Setup.exe") : name;
        WriteFile(target, "older installer");
        FAnswer = [allow](const QString& text) { return text == Start || (text == Unverified && allow); };
        QVERIFY2(Run(), "the window did not close");

        QCOMPARE(FErrors, error.isEmpty() ? QStringList() : QStringList{error});
        const bool asked = FAsked.contains(QStringLiteral("%1|Сообщение|%2").arg(int(QMessageBox::Warning)).arg(Unverified));
        QCOMPARE(asked, digest.isEmpty());
        QCOMPARE(ReadFile(target), name.isEmpty() ? QByteArray("older installer") : body);
        QStringList entries{target};
        if (!ini.isEmpty())
            entries << QStringLiteral("__update");
        entries.sort();
        QCOMPARE(FolderEntries(), entries);
        QCOMPARE(FStarted, started ? QStringList{QDir(FFolder).filePath(name)} : QStringList());
        if (started)
            QCOMPARE(FStartedContent, body);
    }

    // A name in "__update" that would leave the folder: refused before anything is fetched or written.
    void unsafeName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("up a folder") << "../evil";
        QTest::newRow("into a folder") << "a/b";
    }
    void unsafeName() {
        QFETCH(QString, name);
        WriteFile(QStringLiteral("__update"), "[exe_name]\nname=" + name.toUtf8() + "\n");
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex("x")));
        FServer->Serve("/setup", "x");
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Недопустимое имя файла установки в файле __update.")});
        QCOMPARE(FServer->Requests("/setup"), 0);
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("__update")});
        QCOMPARE(QDir(FTemp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("app")});
        QCOMPARE(FStarted, QStringList());
    }

    // A failing installer download closes the window without a word, and leaves no file.
    void installerFails_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("404") << 404 << QByteArray() << 0;
        QTest::newRow("redirect") << 302 << QByteArray("Location: /moved\r\n") << 0;
        QTest::newRow("cut short") << 200 << QByteArray("Content-Length: 999999\r\n") << 0;
        QTest::newRow("stalls midway") << 200 << QByteArray() << 5000;
    }
    void installerFails() {
        QFETCH(int, status);
        QFETCH(QByteArray, headers);
        QFETCH(int, pauseMs);
        const QByteArray body = Installer(200 * 1024);
        TestHttpServer::Reply reply;
        reply.status = status;
        reply.body = body;
        reply.announceLength = !headers.contains("Content-Length");
        reply.pieceBytes = pauseMs > 0 ? 64 * 1024 : 0;
        reply.pauseMs = pauseMs;
        reply.headers = headers;
        FServer->Serve("/setup", reply);
        FServer->Serve("/moved", body);
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup")));
        FWindow->StallTimeoutMs = 500;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(Run(), "the window did not close");
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(FErrors, QStringList());
        QCOMPARE(FStarted, QStringList());
        QCOMPARE(FAsked, QStringList{QStringLiteral("%1||%2").arg(int(QMessageBox::Information)).arg(Start)});
        QCOMPARE(FServer->Requests("/moved"), 0);
        QCOMPARE(FolderEntries(), QStringList());
    }

private:
    // Shows the window and waits until it has closed itself; false when it is still open after 15 s.
    [[nodiscard]] bool Run() {
        FWindow->show();
        return QTest::qWaitFor([this] { return !FWindow->isVisible(); }, 15000);
    }

    void ServeInstaller(const QByteArray& body, bool announceLength, int pieceBytes, int pauseMs) {
        TestHttpServer::Reply reply;
        reply.body = body;
        reply.announceLength = announceLength;
        reply.pieceBytes = pieceBytes;
        reply.pauseMs = pauseMs;
        FServer->Serve("/setup", reply);
    }

    // Called after the window has shown each step of the download.
    void OnProgress(std::function<void(qint64 received)> seen) {
        InstallerDownload* download = FWindow->findChild<InstallerDownload*>();
        QVERIFY(download);
        connect(download, &InstallerDownload::Progress, this,
                [seen = std::move(seen)](qint64 received, qint64) { seen(received); });
    }

    QProgressBar* Bar() const { return FWindow->findChild<QProgressBar*>(QStringLiteral("PB")); }
    QLabel* Label() const { return FWindow->findChild<QLabel*>(QStringLiteral("LabelUpd")); }

    QStringList FolderEntries() const {
        return QDir(FFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QByteArray ReadFile(const QString& name) const {
        QFile file(QDir(FFolder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFile(const QString& name, const QByteArray& data) {
        QFile file(QDir(FFolder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }

    std::unique_ptr<QTemporaryDir> FTemp;
    QString FFolder;
    std::unique_ptr<TestHttpServer> FServer;
    std::unique_ptr<TFormUP> FWindow;
    std::function<bool(const QString& text)> FAnswer;
    QStringList FAsked;
    QStringList FErrors;
    QStringList FStarted;
    QByteArray FStartedContent;
};

QTEST_MAIN(TestUpdaterWindow)
#include "tst_updaterwindow.moc"
