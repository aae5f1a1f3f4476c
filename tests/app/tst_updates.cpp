// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's update checks: the program update asked of a site on the loopback interface shortly
// after start (the window shown for a newer version, not for the same one, and the stored choice), and
// the instrument's firmware judged at connection (the status bar notice, or the forced firmware update
// that ends the program when refused).
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/SettingsStore.h"
#include "device/define.h"
#include "live/LiveView.h"
#include "service/Unit5.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"
#include "tests/common/TestHttpServer.h"
#include "update/Unit6.h"
#include "updater/InstallerName.h"

#include <QAction>
#include <QCheckBox>
#include <QtTest>

class TestUpdates : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    // Offered versions against the stored choice: shown or not, the list filled either way.
    void programUpdateCheck_data() {
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<uint>("skipped");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("the same version") << QByteArray("17039360") << 0u << false
                                          << QStringLiteral("Вы используете последнюю версию программы.");
        QTest::newRow("newer") << QByteArray("17104896") << 0u << true << QStringLiteral("так же обновите ПО устройства.");
        QTest::newRow("newer, skipped") << QByteArray("17104896") << 17104896u << false
                                        << QStringLiteral("так же обновите ПО устройства.");
    }
    void programUpdateCheck() {
        QFETCH(QByteArray, offered);
        QFETCH(uint, skipped);
        QFETCH(bool, shown);
        QFETCH(QString, lastLine);
        TestHttpServer server;
        server.Serve("/sites/default/files/version_update.xml",
                     "<v><VardoVX-1><version>" + offered + "</version><link>x</link></VardoVX-1></v>");
        server.Serve("/sites/default/files/VardoVX_History.xml",
                     "<History_Vardo_VX1><Ver_" + offered + ">Изменения</Ver_" + offered + "></History_Vardo_VX1>");
        qputenv("VX_UPDATE_SITE", server.Url(QString()).toString().toUtf8());
        qputenv("VX_UPDATE_PROBE", QByteArray("127.0.0.1:") + QByteArray::number(server.Port()));
        if (skipped)
            SaveUpdateNotice(UpdateNotice{skipped, true});
        TForm3& form = StartMainWindow(FWindows, *FBus);
        QCOMPARE(form.Form6()->VersionFileUrl, server.Url("/sites/default/files/version_update.xml"));
        form.Timer4Timer();
        QTRY_COMPARE_WITH_TIMEOUT(server.AllRequests(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(form.Form6()->Messages().value(form.Form6()->Messages().size() - 1),
                                  lastLine, 5000);
        QCOMPARE(form.Form6()->Messages().first(), QStringLiteral("Текущая версия программы v.1.4.0.0"));
        QCOMPARE(form.Form6()->isVisible(), shown);
        QCOMPARE(form.Form6()->DoNotNotify(), skipped != 0);
        form.Form6()->close();
        // Opened from the menu later, it shows the same lines.
        const QStringList lines = form.Form6()->Messages();
        form.findChild<QAction*>("N3")->trigger();
        QVERIFY(form.Form6()->isVisible());
        QCOMPARE(form.Form6()->Messages(), lines);
        form.Form6()->close();
        qunsetenv("VX_UPDATE_SITE");
        qunsetenv("VX_UPDATE_PROBE");
    }

    // A damaged settings file is set aside as ".bad" and the user is told once which one, and that its
    // defaults are used.
    void damagedSettingsFileMentioned() {
        const QString file = SettingsFilePath(QString::fromLatin1(SettingsFiles::Window));
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("<head><settings><item>0");
        }
        TForm3& form = StartMainWindow(FWindows, *FBus);
        QVERIFY(QFile::exists(file + QStringLiteral(".bad")));
        const QString notice = form.StatusPanelText(2);
        // In the system's language: the damaged file held the chosen one.
        QVERIFY2(notice.contains(QDir::toNativeSeparators(file) + QStringLiteral(".bad")), qPrintable(notice));
        // Told once: the next start has a good file again.
        FWindows->SaveSettings();
        FWindows.reset();
        TForm3& again = StartMainWindow(FWindows, *FBus);
        QVERIFY(!again.StatusPanelText(2).contains(QStringLiteral(".bad")));
    }

    // A stale "__update" is removed at start where the updater reads it, not in the data folder.
    void staleUpdaterFileRemoved() {
        const QString file =
            QDir(UpdaterFolder(QCoreApplication::applicationDirPath())).filePath(QStringLiteral("__update"));
        {
            QFile stale(file);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("[exe_name]\nname=other.exe\n");
        }
        StartMainWindow(FWindows, *FBus);
        const bool gone = !QFile::exists(file);
        QFile::remove(file);
        QVERIFY(gone);
    }

    // The instrument's firmware against the image the program carries.
    void firmwareCurrency() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetFirmwareVersion(0x01030004); });
        FBus->PlugInstrument();
        TForm3& form = StartMainWindow(FWindows, *FBus);
        // Only the last part is older: a notice in the status bar.
        form.UpdVersion = 0x01030005;
        form.TimerUpdaterTimer();
        QCOMPARE(form.StatusPanelText(2), QStringLiteral("Доступна новая версия ПО  устройства 1.3.0.5"));
        QVERIFY(!form.Form5()->isVisible());

        // The second number is older: the firmware update is forced; refusing it ends the program.
        form.UpdVersion = 0x01040000;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            seen = form.Form5()->isVisible();
            QCOMPARE(form.Form5()->Headline(),
                     QStringLiteral("Для продолжения работы с программой\nобновите ПО устройства."));
            QCOMPARE(form.Form5()->Lines().last(), QString(71, '*'));
            QVERIFY(form.Form5()->DeviceUpdateForced);
            form.Form5()->close();
        });
        form.TimerUpdaterTimer();
        QVERIFY(seen);
        QCOMPARE(form.StatusPanelText(2), QStringLiteral("Доступна новая версия ПО  устройства 1.4.0.0"));
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
    }

    // A current instrument, or one whose version is not known, is left alone.
    void currentFirmwareLeftAlone() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetFirmwareVersion(0x01040000); });
        FBus->PlugInstrument();
        TForm3& form = StartMainWindow(FWindows, *FBus);
        form.UpdVersion = 0x01040000;
        form.TimerUpdaterTimer();
        QCOMPARE(form.StatusPanelText(2), QString());
        QVERIFY(!form.Form5()->isVisible());
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
