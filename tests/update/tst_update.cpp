// SPDX-License-Identifier: GPL-3.0-or-later
// The program update against a real HTTP server on the loopback interface: the lines the window lists
// for an offered version, when it prompts, the check ending silently on every failure and never
// blocking the window, the update window handing over to the updater (or saying it cannot), the stored
// choice, and the change-list file written in windows-1251 and read back by the check.
#include "core/SettingsStore.h"
#include "tests/common/TestFolder.h"
#include "tests/common/TestHttpServer.h"
#include "update/HistoryFile.h"
#include "update/UpdateCheck.h"
#include "update/Unit6.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr uint32_t Current = 0x01040000;

QByteArray VersionFile(const QByteArray& version, const QByteArray& product = "VardoVX-1") {
    return "<?xml version=\"1.0\"?><updates><" + product + "><version>" + version + "</version><link>http://x/Setup.exe</link></" +
           product + "></updates>";
}

QStringList Dashes() {
    return {QString(91, '-'), QString()};
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void init() { FFolder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { FFolder.reset(); }

    // What each offer lists and whether it prompts by itself.
    void messages_data() {
        QTest::addColumn<uint>("available");
        QTest::addColumn<uint>("skipped");
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<bool>("prompt");
        const QStringList fixes{"Обновление содержит некоторые исправления", "и добавления."};
        QTest::newRow("the same version") << 0x01040000u << 0u
                                          << QStringList{"Вы используете последнюю версию программы."} << false;
        QTest::newRow("older 1.3.9.9: the lower parts are bigger") << 0x01030909u << 0u
                                          << (QStringList{"Обновление содержит новое программное", "обеспечение устройства."} + fixes)
                                          << false;
        QTest::newRow("1.4.1.0: fixes only") << 0x01040100u << 0u << fixes << true;
        QTest::newRow("1.5.0.0: the instrument's firmware too")
            << 0x01050000u << 0u
            << QStringList{"Обновление не работоспособно с предыдущими", "версиями программного обеспечением устройства!", "",
                           "Для коректоной работы, после обновления программы", "так же обновите ПО устройства."}
            << true;
        QTest::newRow("1.5.0.0 skipped") << 0x01050000u << 0x01050000u
            << QStringList{"Обновление не работоспособно с предыдущими", "версиями программного обеспечением устройства!", "",
                           "Для коректоной работы, после обновления программы", "так же обновите ПО устройства."}
            << false;
        QTest::newRow("1.5.0.1 after 1.5.0.0 was skipped") << 0x01050001u << 0x01050000u
            << QStringList{"Обновление содержит новое программное", "обеспечение устройства.",
                           "Обновление не работоспособно с предыдущими", "версиями программного обеспечением устройства!", "",
                           "Для коректоной работы, после обновления программы", "так же обновите ПО устройства."}
            << true;
        QTest::newRow("2.0.0.0") << 0x02000000u << 0u
                                 << QStringList{"Обновление содержит глобальное изменение ", "программного обеспечения."} << true;
    }
    void messages() {
        QFETCH(uint, available);
        QFETCH(uint, skipped);
        QFETCH(QStringList, hints);
        QFETCH(bool, prompt);
        const QString version = QStringLiteral("%1.%2.%3.%4").arg(available >> 24).arg((available >> 16) & 0xFF)
                                    .arg((available >> 8) & 0xFF).arg(available & 0xFF);
        const QStringList expected = QStringList{"Текущая версия программы v.1.4.0.0", "Версия обновления v." + version, "",
                                                 "-------------------------------- Добавления -------------------------------------------",
                                                 "первое", "второе"} +
                                     Dashes() + hints;
        QCOMPARE(UpdateMessages(available, Current, QStringLiteral("первое\r\nвторое")), expected);
        QCOMPARE(ShouldPrompt(available, Current, skipped), prompt);
        QVERIFY(UpdateMessages(0, Current, QString()).isEmpty());
    }

    // The instrument's firmware against the carried image.
    void firmwareCurrency_data() {
        QTest::addColumn<uint>("device");
        QTest::addColumn<uint>("carried");
        QTest::addColumn<int>("currency");
        QTest::newRow("the same") << 0x01040000u << 0x01040000u << int(FirmwareCurrency::Current);
        QTest::newRow("newer than carried") << 0x01050000u << 0x01040000u << int(FirmwareCurrency::Current);
        QTest::newRow("last part older") << 0x01030004u << 0x01030005u << int(FirmwareCurrency::Older);
        QTest::newRow("second number older") << 0x01030004u << 0x01040000u << int(FirmwareCurrency::Unusable);
        QTest::newRow("first older, second ahead") << 0x00050000u << 0x01040000u << int(FirmwareCurrency::Older);
    }
    void firmwareCurrency() {
        QFETCH(uint, device);
        QFETCH(uint, carried);
        QFETCH(int, currency);
        QCOMPARE(int(JudgeFirmware(device, carried)), currency);
    }

    // The whole check against the server: the offer with its change list, which may come in windows-1251.
    void offered() {
        TestHttpServer server;
        QVERIFY(server.Listening());
        server.Serve("/sites/default/files/version_update.xml", VersionFile("17039617")); // 1.4.1.1
        const QString history = FFolder->filePath("VardoVX_History.xml");
        QCOMPARE(WriteHistoryEntry(history, 17039617, QStringLiteral("Новый отчёт\nИсправлен график")), std::nullopt);
        QFile file(history);
        QVERIFY(file.open(QIODevice::ReadOnly));
        server.Serve("/sites/default/files/VardoVX_History.xml", file.readAll());

        UpdateCheck check(Site(server));
        QSignalSpy offered(&check, &UpdateCheck::Offered);
        QSignalSpy silent(&check, &UpdateCheck::Silent);
        check.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!check.Running(), 5000);
        QCOMPARE(silent.size(), 0);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().at(0).toUInt(), 17039617u);
        QCOMPARE(offered.first().at(1).toString(), QStringLiteral("Новый отчёт\nИсправлен график"));
    }

    // Every failure after the probe, and no probe answer, end the check without an offer.
    void silent_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("historyHasEntry");
        QTest::addColumn<int>("requests");
        QTest::newRow("not XML") << QByteArray("<updates><VardoVX-1>") << 200 << true << 1;
        QTest::newRow("not a number") << VersionFile("1.5") << 200 << true << 1;
        QTest::newRow("another product") << VersionFile("17039617", "Other") << 200 << true << 1;
        QTest::newRow("not found") << VersionFile("17039617") << 404 << true << 1;
        QTest::newRow("no change list entry") << VersionFile("17039617") << 200 << false << 2;
    }
    void silent() {
        QFETCH(QByteArray, version);
        QFETCH(int, status);
        QFETCH(bool, historyHasEntry);
        QFETCH(int, requests);
        TestHttpServer server;
        server.Serve("/sites/default/files/version_update.xml", version, status);
        server.Serve("/sites/default/files/VardoVX_History.xml",
                     historyHasEntry ? QByteArray("<History_Vardo_VX1><Ver_17039617>x</Ver_17039617></History_Vardo_VX1>")
                                     : QByteArray("<History_Vardo_VX1/>"));
        UpdateCheck check(Site(server));
        QSignalSpy offered(&check, &UpdateCheck::Offered);
        QSignalSpy silent(&check, &UpdateCheck::Silent);
        check.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!check.Running(), 5000);
        QCOMPARE(offered.size(), 0);
        QCOMPARE(silent.size(), 1);
        QCOMPARE(server.AllRequests(), requests);
    }

    // Offline: nothing is asked of the site. A site that never answers ends at the time limit, and the
    // window's thread goes on meanwhile.
    void offlineAndTimeOut() {
        TestHttpServer server;
        UpdateSite site = Site(server);
        site.probePort = ClosedPort();
        UpdateCheck offline(site);
        QSignalSpy offlineSilent(&offline, &UpdateCheck::Silent);
        offline.Start();
        QTRY_COMPARE_WITH_TIMEOUT(offlineSilent.size(), 1, 5000);
        QCOMPARE(server.AllRequests(), 0);

        TestHttpServer::Reply never;
        never.never = true;
        server.Serve("/sites/default/files/version_update.xml", never);
        site = Site(server);
        site.downloadTimeoutMs = 400;
        UpdateCheck check(site);
        QSignalSpy silent(&check, &UpdateCheck::Silent);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        check.Start();
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 5000);
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(server.Requests("/sites/default/files/version_update.xml"), 1);
    }

    // A site that answers without end (or with far too much) ends the check, soon and with the memory
    // of the process bounded: nothing near the amount sent is ever held.
    void oversizedAnswer() {
        TestHttpServer server;
        TestHttpServer::Reply flood;
        flood.endless = true;
        flood.body = "<updates><VardoVX-1><version>" + QByteArray(64 * 1024, '1');
        server.Serve("/sites/default/files/version_update.xml", flood);
        UpdateSite site = Site(server);
        site.downloadTimeoutMs = 20000;
        const qint64 before = PeakMemoryKiB();
        QVERIFY(before > 0);
        UpdateCheck check(site);
        QSignalSpy silent(&check, &UpdateCheck::Silent);
        QSignalSpy offered(&check, &UpdateCheck::Offered);
        QElapsedTimer clock;
        clock.start();
        check.Start();
        QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 15000);
        // Ended by its size, long before the time limit.
        QVERIFY2(clock.elapsed() < site.downloadTimeoutMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(offered.size(), 0);
        const qint64 grown = PeakMemoryKiB() - before;
        QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grown)));
    }

    // The window hands the update to the updater and asks the program to end; an updater that is
    // missing or does not start is reported and the program stays. Closing stores the choice.
    void updateWindow() {
        QTemporaryDir dir;
        TForm6 window;
        window.VersionFileUrl = QUrl("http://127.0.0.1:1/sites/default/files/version_update.xml");
        QStringList errors;
        window.ShowError = [&](const QString& text) { errors << text; };
        QSignalSpy closing(&window, &TForm6::ProgramCloseRequested);
        auto* button = window.findChild<QPushButton*>("sButton2");

        // Nothing newer on offer (offline, or the same version): there is nothing to update to.
        QVERIFY(!button->isEnabled());
        window.SetOffer(Current, {"x"});
        QVERIFY(!button->isEnabled());
        window.sButton2Click();
        QCOMPARE(closing.size(), 0);
        window.SetOffer(0x01050000, {"x"});
        QVERIFY(button->isEnabled());

        window.UpdaterPath = dir.filePath("Vardo_Updater");
        button->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith("Программа обновления не найдена или не запускается:"));
        QCOMPARE(closing.size(), 0);

        // A real program in its place: it is started with the arguments and the program ends.
        const QString marker = dir.filePath("args");
        QFile script(window.UpdaterPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"" + marker.toUtf8() + ".tmp\" && mv \"" + marker.toUtf8() + ".tmp\" \"" +
                     marker.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        window.show();
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QFile args(marker);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray("-lxml|http://127.0.0.1:1/sites/default/files/version_update.xml|-name|VardoVX-1|"));
        QCOMPARE(closing.size(), 1);
        QVERIFY(!window.isVisible());

        // One that exists but does not start.
        window.StartProgram = [](const QString&, const QStringList&) { return false; };
        button->click();
        QCOMPARE(errors.size(), 2);
        QCOMPARE(closing.size(), 1);

        // The choice, ticked and then not.
        window.SetOffer(0x01050000, {"x"});
        window.show();
        window.findChild<QCheckBox*>("CheckStatusUpdate")->setChecked(true);
        window.close();
        UpdateNotice notice;
        QVERIFY(LoadUpdateNotice(notice));
        QCOMPARE(notice.Version, 0x01050000u);
        QVERIFY(notice.DoNotNotify);
        window.show();
        window.findChild<QCheckBox*>("CheckStatusUpdate")->setChecked(false);
        window.reject();
        QVERIFY(LoadUpdateNotice(notice));
        QCOMPARE(notice.Version, 0u);
        QVERIFY(!notice.DoNotNotify);
    }

    // A stored "do not notify" changes only when the user changes the box for the version shown: not by
    // opening and closing the window without an offer, and a newer version comes up unticked and closing
    // its prompt leaves the choice as it was.
    void storedChoiceKept() {
        TestHttpServer server;
        server.Serve("/sites/default/files/version_update.xml", VersionFile("17170432")); // 1.6.0.0
        server.Serve("/sites/default/files/VardoVX_History.xml",
                     "<History_Vardo_VX1><Ver_17170432>Новое</Ver_17170432></History_Vardo_VX1>");
        SaveUpdateNotice(UpdateNotice{0x01050000, true});
        auto stored = [] {
            UpdateNotice notice;
            LoadUpdateNotice(notice);
            return QPair<uint32_t, bool>(notice.Version, notice.DoNotNotify);
        };
        {
            // Offline: no offer; opened from the menu and closed.
            TForm6 window;
            window.show();
            window.close();
            QCOMPARE(stored(), (QPair<uint32_t, bool>(0x01050000, true)));
        }
        qputenv("VX_UPDATE_SITE", server.Url(QString()).toString().toUtf8());
        qputenv("VX_UPDATE_PROBE", QByteArray("127.0.0.1:") + QByteArray::number(server.Port()));
        TForm6 window;
        window.CheckForUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
        qunsetenv("VX_UPDATE_SITE");
        qunsetenv("VX_UPDATE_PROBE");
        QCOMPARE(window.Available(), 0x01060000u);
        QVERIFY(!window.DoNotNotify());
        window.close();
        QCOMPARE(stored(), (QPair<uint32_t, bool>(0x01050000, true)));
        // Ticked by the user for this version: stored for it.
        window.show();
        window.findChild<QCheckBox*>("CheckStatusUpdate")->click();
        window.close();
        QCOMPARE(stored(), (QPair<uint32_t, bool>(0x01060000, true)));
    }

    // The change-list file: written in windows-1251 with its declaration; the same version replaced,
    // another one added; a damaged file left alone.
    void historyFile() {
        const QString path = FFolder->filePath("VardoVX_History.xml");
        QCOMPARE(WriteHistoryEntry(path, 17039360, "Первая запись"), std::nullopt);
        QCOMPARE(WriteHistoryEntry(path, 17039360, "Заменённая запись"), std::nullopt);
        QCOMPARE(WriteHistoryEntry(path, 17039361, "Следующая"), std::nullopt);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>"), bytes.left(120).toHex().constData());
        QStringDecoder decoder("windows-1251");
        const QString text = decoder.decode(bytes);
        QVERIFY(!bytes.contains(QByteArray("Заменённая")));   // not UTF-8
        QVERIFY(text.contains("<Ver_17039360>Заменённая запись</Ver_17039360>"));
        QVERIFY(!text.contains("Первая"));
        QVERIFY(text.contains("<Ver_17039361>Следующая</Ver_17039361>"));
        QCOMPARE(ParseHistoryFile(bytes, 17039360), std::optional<QString>("Заменённая запись"));

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<History_Vardo_VX1><Ver_1>");
        file.close();
        QVERIFY(WriteHistoryEntry(path, 17039360, "x").has_value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<History_Vardo_VX1><Ver_1>"));
    }

private:
    static UpdateSite Site(const TestHttpServer& server) {
        UpdateSite site;
        site.site = server.Url(QString());
        site.probeHost = QStringLiteral("127.0.0.1");
        site.probePort = server.Port();
        site.downloadTimeoutMs = 3000;
        return site;
    }
    // The process's peak resident memory so far.
    static qint64 PeakMemoryKiB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    static quint16 ClosedPort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        const quint16 port = server.serverPort();
        server.close();
        return port;
    }

    std::unique_ptr<TestProgramFolder> FFolder;
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
