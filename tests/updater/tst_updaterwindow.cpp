// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's window against a loopback HTTP server: the first question, the version file and its
// failures, the progress with and without a size, closing during the download, the digest, the
// installer's file name, and downloads that fail. The questions, error boxes and the installer's start
// are taken by the test; nothing is really started.
#include "tests/common/TestHttpServer.h"
#include "updater/Download.h"
#include "updater/FormUP.h"
#include "updater/Signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// These strings are compared exactly with what the window hands to its hooks; Unsigned and
// BadSignature are already in the "caption|text" form in which ShowError calls are recorded.
const QString Product = QStringLiteral("VardoVX1");
const QString Start = QStringLiteral("Начать загрузку обновления?");
const QString AbortQuestion = QStringLiteral("Прервать загрузку?");
const QString Restart = QStringLiteral("Запустить программу снова?");
const QString Unsigned = QStringLiteral("Ошибка|Загруженный файл не подписан производителем. Он удалён, ничего не запущено.");
const QString BadSignature = QStringLiteral("Ошибка|Подпись загруженного файла не подтверждает, что его выпустил "
                                            "производитель. Файл удалён, ничего не запущено.");
// The public half of tests/updater/keys/test-signing-key.pem; no build for users trusts it.
const QByteArray TestPublicKey = QByteArray::fromBase64("iwjgCh5aZ5SOeXpMXcsuDYEwEcUs1NQub+nsJWUydtw=");

// The Ed25519 signature of data with the test key, or with a key made for the occasion.
QByteArray Sign(const QByteArray& data, bool otherKey = false) {
    EVP_PKEY* key = nullptr;
    if (otherKey) {
        // A newly generated Ed25519 key pair, so a signature made with it never verifies under
        // TestPublicKey.
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    } else {
        QFile pem(QStringLiteral(VX_SOURCE_DIR "/tests/updater/keys/test-signing-key.pem"));
        // An unreadable key file gives an empty signature, which checkedAndStarted catches when it
        // compares the signature's emptiness with the row.
        if (!pem.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = pem.readAll();
        BIO* bio = BIO_new_mem_buf(text.constData(), int(text.size()));
        // PEM_read_bio_PrivateKey returns null on failure, and the "key &&" test below then skips
        // signing.
        key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    }
    // Ed25519 signatures are 64 bytes; EVP_DigestSign takes the buffer size in length and signs
    // the whole data in one call, as Ed25519 requires.
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Because of short-circuiting, signing runs only after a key was obtained and init succeeded;
    // any failure yields an empty array.
    const bool signedOk = key && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                          EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                         reinterpret_cast<const unsigned char*>(data.constData()),
                                         size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return signedOk ? signature : QByteArray();
}

// Byte i is (31*i + i/7) & 0xff, so the expected body can be recomputed at any size, and the test
// can compare started and saved files with it byte for byte.
QByteArray Installer(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 7) & 0xff);
    return data;
}

QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// An unrelated "Other" entry comes first, so the window must pick the element named after the
// product; the sha256 and base64 signature elements are written only when given.
QByteArray VersionXml(const QUrl& link, const QByteArray& sha256 = QByteArray(),
                      const QByteArray& signature = QByteArray()) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<versions>\n <Other><link>http://127.0.0.1:1/x</link></Other>\n"
                     " <VardoVX1>\n  <version>1.5.0.0</version>\n  <link>" +
                     link.toEncoded() + "</link>\n";
    if (!sha256.isEmpty())
        xml += "  <sha256>" + sha256 + "</sha256>\n";
    if (!signature.isEmpty())
        xml += "  <signature>" + signature.toBase64() + "</signature>\n";
    return xml + " </VardoVX1>\n</versions>\n";
}

} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row: a new temporary "app" folder, a new
    // loopback server, a window pointed at its "/version.xml", and every window hook replaced by a
    // recorder.
    void init() {
        FTemp = std::make_unique<QTemporaryDir>();
        QVERIFY(FTemp->isValid());
        QVERIFY(QDir(FTemp->path()).mkpath(QStringLiteral("app")));
        FFolder = FTemp->filePath(QStringLiteral("app"));
        FServer = std::make_unique<TestHttpServer>();
        QVERIFY(FServer->Listening());
        FWindow = std::make_unique<TFormUP>(LaunchArguments{FServer->Url("/version.xml").toString(), Product});
        FWindow->Folder = FFolder;
        // Time-outs of 3 s end a hung step well within Run's 15 s limit.
        FWindow->VersionTimeoutMs = 3000;
        // The window trusts the test key, so Sign(body) verifies; checkedAndStarted clears it for
        // the rows without a key.
        FWindow->PublicKey = TestPublicKey;
        FWindow->StallTimeoutMs = 3000;
        FAsked.clear();
        FErrors.clear();
        FStarted.clear();
        // By default only the start question is answered Yes; every other question, such as abort
        // or restart, gets No.
        FAnswer = [](const QString& text) { return text == Start; };
        FWindow->Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
            // Each question is recorded as "icon|caption|text", with the icon as its int value.
            FAsked << QStringLiteral("%1|%2|%3").arg(int(icon)).arg(caption, text);
            return FAnswer(text);
        };
        FWindow->ShowError = [this](const QString& caption, const QString& text) { FErrors << caption + '|' + text; };
        FWindow->ShowInfo = [this](const QString& caption, const QString& text) { FInfos << caption + '|' + text; };
        FWindow->OpenFolder = [this](const QString& folder) { FOpened << folder; };
        // The comma operator counts the restart and then reports success.
        FWindow->StartProgram = [this] { return ++FRestarts, true; };
        FInfos.clear();
        FOpened.clear();
        FRestarts = 0;
        // The file is read at the moment it is started, so tests can compare what was started with
        // the body even if the file is later replaced or deleted.
        FWindow->StartInstaller = [this](const QString& path) {
            QFile file(path);
            FStarted << path;
            FStartedContent = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return true;
        };
    }
    void cleanup() {
        // The window goes first, before the server and the folder it uses.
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
        // The start question has the Information icon and an empty caption.
        QCOMPARE(FAsked, QStringList{QStringLiteral("%1||%2").arg(int(QMessageBox::Information)).arg(Start)});
        // No request at all: the version file is fetched only after Yes.
        QCOMPARE(FServer->AllRequests(), 0);
        QCOMPARE(FErrors, QStringList());
        QCOMPARE(FStarted, QStringList());
    }

    // Rows cover malformed XML, a missing product or link, a non-http link, a malformed digest or
    // signature, plain http to a host other than loopback, a path that is not served, a server
    // error with a valid body, and a redirect.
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
        // "12ab" is far shorter than the 64 hex characters of a SHA-256 digest.
        QTest::newRow("digest unreadable") << QByteArray("<v><VardoVX1><link>http://127.0.0.1:1/s</link>"
                                                         "<sha256>12ab</sha256></VardoVX1></v>")
                                           << 200 << QByteArray();
        QTest::newRow("plain http beyond this computer")
            << QByteArray("<v><VardoVX1><link>http://update.example.org/setup</link></VardoVX1></v>") << 200
            << QByteArray();
        // Four base64 characters hold at most three bytes, too few for a signature.
        QTest::newRow("signature unreadable") << QByteArray("<v><VardoVX1><link>http://127.0.0.1:1/s</link>"
                                                            "<signature>AAAA</signature></VardoVX1></v>")
                                              << 200 << QByteArray();
        // The null body skips Serve, so the status 0 is never used and the row relies on the
        // server's answer for a path it does not serve.
        QTest::newRow("404") << QByteArray() << 0 << QByteArray();
        QTest::newRow("server error with a good file")
            << QByteArray("<v><VardoVX1><link>http://127.0.0.1:1/s</link></VardoVX1></v>") << 500 << QByteArray();
        // "/moved.xml" serves a valid file, so the single request counted below proves the
        // redirect was not followed.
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
        // A valid version file and installer are served at other paths, so any request beyond the
        // one to "/version.xml" shows in AllRequests.
        FServer->Serve("/moved.xml", VersionXml(FServer->Url("/setup")));
        FServer->Serve("/setup", Installer(1000));
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Ошибка загрузки.")});
        // After the error, the restart question is asked exactly once.
        QCOMPARE(FAsked.filter(Restart).size(), 1);
        QCOMPARE(FServer->Requests("/version.xml"), 1);
        QCOMPARE(FServer->AllRequests(), 1);
        QCOMPARE(FolderEntries(), QStringList());
        QCOMPARE(FStarted, QStringList());
    }

    // A server that never answers: the download error after the time-out, with the event loop running
    // all along.
    void versionFileTimesOut() {
        // The server accepts the request but never answers, so only the window's time-out can end
        // the wait.
        TestHttpServer::Reply never;
        never.never = true;
        FServer->Serve("/version.xml", never);
        FWindow->VersionTimeoutMs = 600;
        int ticks = 0;
        // A 20 ms timer counts event-loop turns: in 600 ms up to 30 ticks are possible, and at
        // least 15 shows the wait never blocked the loop.
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Ошибка загрузки.")});
        // 550 rather than 600 leaves room for timer slack.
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
        // 300 KB plus 123 bytes sent in 16 KB pieces with 10 ms pauses is 19 pieces, giving more
        // than 10 progress steps; the final kilobyte label is 300 whether the window truncates or
        // rounds 300.1.
        const QByteArray body = Installer(300 * 1024 + 123);
        ServeInstaller(body, announceLength, 16 * 1024, 10);
        // A digest and a signature are given, so the download also gets as far as being started.
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex(body), Sign(body)));
        QStringList labels;
        QList<int> values;
        bool busy = false;
        bool measured = false;
        // OnProgress connects after the window's own handlers, so the lambda reads the bar and
        // label the window has just updated.
        OnProgress([&](qint64) {
            labels << Label()->text();
            values << Bar()->value();
            // A QProgressBar whose minimum and maximum are both 0 shows the busy indicator.
            busy |= Bar()->minimum() == 0 && Bar()->maximum() == 0;
            measured |= Bar()->maximum() == 100;
        });
        QVERIFY2(Run(), "the window did not close");

        QCOMPARE(FErrors, QStringList());
        QCOMPARE(FStarted, QStringList{QDir(FFolder).filePath(QStringLiteral("Setup.exe"))});
        QCOMPARE(FStartedContent, body);
        QCOMPARE(ReadFile(QStringLiteral("Setup.exe")), body);
        // The leading CRLF makes sure the Accept line is a header of its own and matches exactly.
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
            // With a size, the bar's value must equal the percentage in the label.
            if (announceLength)
                QCOMPARE(values[i], amounts.last());
        }
        QVERIFY2(std::is_sorted(amounts.begin(), amounts.end()), qPrintable(labels.join(", ")));
        // At least one amount lies strictly between 0 and the last, so the label also changed
        // during the download, not only at its start and end.
        QVERIFY(std::any_of(amounts.begin(), amounts.end(), [&](int a) { return a > 0 && a < amounts.last(); }));
        QCOMPARE(amounts.last(), announceLength ? 100 : 300);
        // Exactly one of the two bar modes is seen for each row.
        QVERIFY(announceLength ? measured && !busy : busy && !measured);
    }

    // Closed during the download (at 256 KB), by the close box or Escape: it holds still while the
    // question is open; No carries on to the whole file, also when the rest came in meanwhile, Yes drops
    // it and leaves nothing behind.
    void closedDuringTheDownload_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("escape");
        // 2 MB in 16 KB pieces every 10 ms takes about 1.3 s, so the download is still running
        // when the question opens at 256 KB.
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
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex(body), Sign(body)));
        // Different sentinels for before and after make the equality checks fail if the abort
        // question was never asked.
        qint64 heldAt = -1;
        qint64 afterWait = -2;
        int barHeld = -1;
        int barAfter = -2;
        FAnswer = [&](const QString& text) {
            if (text != AbortQuestion)
                return text == Start;
            // The window's InstallerDownload child is read directly to see how much had arrived
            // when the question opened.
            InstallerDownload* download = FWindow->findChild<InstallerDownload*>();
            heldAt = download->Received();
            barHeld = Bar()->value();
            QTest::qWait(1200); // longer than the stall time-out: a held download is not stalled
            afterWait = download->Received();
            barAfter = Bar()->value();
            return stop;
        };
        // A 1 s stall time-out is shorter than the 1.2 s wait in the answer, so treating the held
        // download as stalled would show up in FErrors.
        FWindow->StallTimeoutMs = 1000;
        bool closing = false;
        OnProgress([&](qint64 received) {
            // The flag makes sure the close is requested only once, although more progress steps
            // follow.
            if (received >= 256 * 1024 && !closing) {
                closing = true;
                // singleShot(0) defers the close or Escape until the progress handler has
                // returned, so the question opens from the event loop; the window as context drops
                // the call if the window is gone.
                if (escape)
                    QTimer::singleShot(0, FWindow.get(), [this] { QTest::keyClick(FWindow.get(), Qt::Key_Escape); });
                else
                    QTimer::singleShot(0, FWindow.get(), &QWidget::close);
            }
        });
        QVERIFY2(Run(), "the window did not close");

        // Exactly one abort question, with the Warning icon and its caption.
        QCOMPARE(FAsked.filter(AbortQuestion),
                 QStringList{QStringLiteral("%1|Сообщение|%2").arg(int(QMessageBox::Warning)).arg(AbortQuestion)});
        // The held amount lies strictly inside the body, so the question came in the middle of the
        // download.
        QVERIFY(heldAt > 0 && heldAt < body.size());
        // Nothing more is counted while the question is open, and the bar does not move either.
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

    // What is started, and under which name: only a file signed with the maker's key (and matching its
    // digest when one is given). Unsigned, wrongly signed or damaged downloads start nothing and leave no
    // file; a build without a key keeps a download whose digest matches, says where it is and opens its
    // folder, and starts nothing.
    void checkedAndStarted_data() {
        QTest::addColumn<QByteArray>("digest");    // in the version file: "right", "wrong" or none
        QTest::addColumn<QByteArray>("signature"); // "good", "other content", "other key" or none
        QTest::addColumn<bool>("key");             // the build has a key
        QTest::addColumn<QByteArray>("ini");       // the "__update" file, if any
        QTest::addColumn<QString>("name");         // what the folder holds afterwards, besides "__update"
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed, digest matches")
            << QByteArray("right") << QByteArray("good") << true << QByteArray() << "Setup.exe" << true << "";
        QTest::newRow("signed, no digest")
            << QByteArray() << QByteArray("good") << true << QByteArray() << "Setup.exe" << true << "";
        QTest::newRow("digest matches, unsigned")
            << QByteArray("right") << QByteArray() << true << QByteArray() << "" << false << Unsigned;
        QTest::newRow("digest matches, signature of another file")
            << QByteArray("right") << QByteArray("other content") << true << QByteArray() << "" << false << BadSignature;
        QTest::newRow("digest matches, signed with another key")
            << QByteArray("right") << QByteArray("other key") << true << QByteArray() << "" << false << BadSignature;
        // The digest is checked and refused even with a good signature, and the older installer
        // stays.
        QTest::newRow("signed, digest differs")
            << QByteArray("wrong") << QByteArray("good") << true << QByteArray() << "older" << false
            << "Ошибка|Загруженный файл повреждён.";
        // Without a key, a download whose digest matches is kept and shown, but never started.
        QTest::newRow("no key, digest matches")
            << QByteArray("right") << QByteArray("good") << false << QByteArray() << "Setup.exe" << false << "";
        QTest::newRow("no key, digest differs")
            << QByteArray("wrong") << QByteArray() << false << QByteArray() << "older" << false
            << "Ошибка|Загруженный файл повреждён.";
        QTest::newRow("named in __update")
            << QByteArray("right") << QByteArray("good") << true << QByteArray("[exe_name]\nname=vardo-setup.run\n")
            << "vardo-setup.run" << true << "";
    }
    void checkedAndStarted() {
        QFETCH(QByteArray, digest);
        QFETCH(QByteArray, signature);
        QFETCH(bool, key);
        QFETCH(QByteArray, ini);
        QFETCH(QString, name);
        QFETCH(bool, started);
        QFETCH(QString, error);
        // 100 KB with an announced length, sent whole with no pauses.
        const QByteArray body = Installer(100 * 1024);
        ServeInstaller(body, true, 0, 0);
        // "wrong" is the digest of other data: well-formed, but it does not match the body.
        const QByteArray sha = digest == "right" ? Sha256Hex(body) : digest == "wrong" ? Sha256Hex("other") : "";
        const QByteArray sig = signature == "good"            ? Sign(body)
                               : signature == "other content" ? Sign("other")
                               : signature == "other key"     ? Sign(body, true)
                                                              : QByteArray();
        // A signature must be present exactly when the row asks for one, so a failed key load
        // cannot pass as an unsigned row.
        QCOMPARE(sig.isEmpty(), signature.isEmpty());
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), sha, sig));
        if (!key)
            FWindow->PublicKey.clear();
        if (!ini.isEmpty())
            WriteFile(QStringLiteral("__update"), ini);
        // An older installer is there already: replaced by a good download, never by a damaged one.
        const QString target = ini.isEmpty() ? QStringLiteral("Setup.exe") : QStringLiteral("vardo-setup.run");
        WriteFile(target, "older installer");
        QVERIFY2(Run(), "the window did not close");

        QCOMPARE(FErrors, error.isEmpty() ? QStringList() : QStringList{error});
        // Every failure offers to start the program again, which ended when the updater started.
        QCOMPARE(FAsked.filter(Restart).size(), error.isEmpty() ? 0 : 1);
        // The expected listing holds the target when the row names a file and "__update" when one
        // was written, sorted to match FolderEntries' name order.
        QStringList entries;
        if (!name.isEmpty())
            entries << target;
        if (!ini.isEmpty())
            entries << QStringLiteral("__update");
        entries.sort();
        QCOMPARE(FolderEntries(), entries);
        if (!name.isEmpty())
            QCOMPARE(ReadFile(target), name == QLatin1String("older") ? QByteArray("older installer") : body);
        // In every started row the name equals the target, so the started path is the folder plus
        // that name.
        QCOMPARE(FStarted, started ? QStringList{QDir(FFolder).filePath(name)} : QStringList());
        if (started)
            QCOMPARE(FStartedContent, body);
        // Only a build without a key and with no error keeps the download: it opens the folder
        // once and shows one message naming the file's native path.
        const bool kept = !key && error.isEmpty();
        QCOMPARE(FOpened, kept ? QStringList{FFolder} : QStringList());
        QCOMPARE(FInfos.size(), kept ? 1 : 0);
        if (kept)
            QVERIFY2(FInfos[0].contains(QDir::toNativeSeparators(QDir(FFolder).filePath(target))), qPrintable(FInfos[0]));
    }

    // A link placed where the installer goes is replaced, never written through: the file it points to
    // stays as it was, and the checked download is what is started.
    void linkAtTheTarget() {
        const QString victim = FTemp->filePath(QStringLiteral("victim"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's own file");
        }
        // "Setup.exe" in the app folder becomes a symbolic link to a file outside it.
        QVERIFY(QFile::link(victim, QDir(FFolder).filePath(QStringLiteral("Setup.exe"))));
        const QByteArray body = Installer(50 * 1024);
        ServeInstaller(body, true, 0, 0);
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex(body), Sign(body)));
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList());
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
        // Afterwards "Setup.exe" is a regular file holding the download, and the linked file is
        // unchanged.
        QVERIFY(!QFileInfo(QDir(FFolder).filePath(QStringLiteral("Setup.exe"))).isSymLink());
        QCOMPARE(ReadFile(QStringLiteral("Setup.exe")), body);
        QCOMPARE(FStartedContent, body);
    }

    // A folder other users may write into is no place for a program that is started: nothing is fetched.
    void folderOthersCanWrite() {
        // Adds write permission for other users to the app folder; the window must refuse before
        // requesting the installer.
        QVERIFY(QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex("x"), Sign("x")));
        FServer->Serve("/setup", "x");
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors.size(), 1);
        // Only a fragment of the error text is checked.
        QVERIFY2(FErrors[0].contains(QStringLiteral("могут записывать другие пользователи")), qPrintable(FErrors[0]));
        QCOMPARE(FServer->Requests("/setup"), 0);
        QCOMPARE(FStarted, QStringList());
    }

    // A name in "__update" that would leave the folder: refused before anything is fetched or written.
    void unsafeName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("up a folder") << "../evil";
        QTest::newRow("into a folder") << "a/b";
    }
    void unsafeName() {
        QFETCH(QString, name);
        // The name goes into "__update" exactly as the row gives it.
        WriteFile(QStringLiteral("__update"), "[exe_name]\nname=" + name.toUtf8() + "\n");
        // The version file has a digest and no signature; this test never gets as far as checking
        // either.
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup"), Sha256Hex("x")));
        FServer->Serve("/setup", "x");
        QVERIFY2(Run(), "the window did not close");
        QCOMPARE(FErrors, QStringList{QStringLiteral("Ошибка|Недопустимое имя файла установки в файле __update.")});
        QCOMPARE(FServer->Requests("/setup"), 0);
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("__update")});
        // The temporary root still holds only "app", so "../evil" created nothing beside the
        // folder.
        QCOMPARE(QDir(FTemp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("app")});
        QCOMPARE(FStarted, QStringList());
    }

    // A failing installer download says what failed and offers to start the program again (Yes starts
    // it), and leaves no file.
    void installerFails_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << 404 << QByteArray() << 0 << "сервер ответил 404";
        QTest::newRow("redirect") << 302 << QByteArray("Location: /moved\r\n") << 0
                                  << "сервер отправил загрузку на другой адрес (ответ 302)";
        // Content-Length 999999 with a 200 KB body makes the reply end early; the empty reason
        // checks only the common prefix.
        QTest::newRow("cut short") << 200 << QByteArray("Content-Length: 999999\r\n") << 0 << "";
        // 64 KB pieces with a 5 s pause stall after the first piece, well past the 500 ms stall
        // time-out.
        QTest::newRow("stalls midway") << 200 << QByteArray() << 5000 << "сервер не присылает данных";
    }
    void installerFails() {
        QFETCH(int, status);
        QFETCH(QByteArray, headers);
        QFETCH(int, pauseMs);
        QFETCH(QString, reason);
        // Yes to both the start and the restart question, so the restart hook is called.
        FAnswer = [](const QString& text) { return text == Start || text == Restart; };
        const QByteArray body = Installer(200 * 1024);
        TestHttpServer::Reply reply;
        reply.status = status;
        reply.body = body;
        // The server adds no length of its own when the row brings a Content-Length header, so the
        // request carries only one.
        reply.announceLength = !headers.contains("Content-Length");
        // Pieces are used only for the row that pauses; the other rows send the body at once.
        reply.pieceBytes = pauseMs > 0 ? 64 * 1024 : 0;
        reply.pauseMs = pauseMs;
        reply.headers = headers;
        FServer->Serve("/setup", reply);
        // "/moved" is served, so its request count of 0 proves the redirect was not followed.
        FServer->Serve("/moved", body);
        FServer->Serve("/version.xml", VersionXml(FServer->Url("/setup")));
        FWindow->StallTimeoutMs = 500;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(Run(), "the window did not close");
        // Under 4 s: the stall row must end through the 500 ms stall time-out, not by waiting out
        // the 5 s pause.
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(FErrors.size(), 1);
        QVERIFY2(FErrors[0].startsWith(QStringLiteral("Ошибка|Программа установки не загружена: ") + reason),
                 qPrintable(FErrors[0]));
        QCOMPARE(FStarted, QStringList());
        // Exactly two questions: the start question, and the restart question with the Question
        // icon and its caption.
        QCOMPARE(FAsked, (QStringList{QStringLiteral("%1||%2").arg(int(QMessageBox::Information)).arg(Start),
                                      QStringLiteral("%1|Сообщение|%2").arg(int(QMessageBox::Question)).arg(Restart)}));
        QCOMPARE(FRestarts, 1);
        QCOMPARE(FServer->Requests("/moved"), 0);
        QCOMPARE(FolderEntries(), QStringList());
    }

private:
    // Shows the window and waits until it has closed itself; false when it is still open after 15 s.
    [[nodiscard]] bool Run() {
        FWindow->show();
        // qWaitFor keeps the event loop running while it polls, so the window's requests and
        // timers proceed.
        return QTest::qWaitFor([this] { return !FWindow->isVisible(); }, 15000);
    }

    // The reply keeps its default status; the tests that call this pass a 0 piece size and 0 pause
    // for a body sent at once.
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
        // The InstallerDownload child must already exist before Run; a failing QVERIFY here
        // returns only from this helper, though the failure is recorded for the test.
        InstallerDownload* download = FWindow->findChild<InstallerDownload*>();
        QVERIFY(download);
        connect(download, &InstallerDownload::Progress, this,
                [seen = std::move(seen)](qint64 received, qint64) { seen(received); });
    }

    // The widgets are found by their object names, "PB" and "LabelUpd".
    QProgressBar* Bar() const { return FWindow->findChild<QProgressBar*>(QStringLiteral("PB")); }
    QLabel* Label() const { return FWindow->findChild<QLabel*>(QStringLiteral("LabelUpd")); }

    QStringList FolderEntries() const {
        // Hidden entries are included, so leftover dot files count, and names are sorted for
        // stable comparisons.
        return QDir(FFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QByteArray ReadFile(const QString& name) const {
        QFile file(QDir(FFolder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QVERIFY and QCOMPARE return only from this helper; a short write is recorded as a failure of
    // the test.
    void WriteFile(const QString& name, const QByteArray& data) {
        QFile file(QDir(FFolder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }

    // Held in a unique_ptr so that init builds a new one for every test and cleanup destroys it.
    std::unique_ptr<QTemporaryDir> FTemp;
    QString FFolder;
    std::unique_ptr<TestHttpServer> FServer;
    std::unique_ptr<TFormUP> FWindow;
    // Decides each question by its text; tests replace it before Run.
    std::function<bool(const QString& text)> FAnswer;
    QStringList FAsked;
    QStringList FErrors;
    QStringList FStarted;
    // The bytes the StartInstaller hook read from the started file.
    QByteArray FStartedContent;
    QStringList FInfos;
    QStringList FOpened;
    int FRestarts = 0;
};

// QTEST_MAIN creates a QApplication, which the window as a widget needs.
QTEST_MAIN(TestUpdaterWindow)
#include "tst_updaterwindow.moc"
