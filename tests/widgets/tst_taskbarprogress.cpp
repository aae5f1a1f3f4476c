// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's progress: what a desktop listening on the session bus hears while a copy runs, on a
// private bus of the test's own.
#include "widgets/TaskBarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

class Listener : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> updates;
    QString app;
public slots:
    void Update(const QString& appUri, const QVariantMap& properties) {
        app = appUri;
        updates << properties;
    }
};

class TestTaskBarProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        FBus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        QVERIFY2(FBus.waitForStarted(5000), "dbus-daemon is needed (scripts/setup installs it)");
        QVERIFY(FBus.waitForReadyRead(5000));
        const QByteArray address = FBus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Read when the session bus is first used, which is below.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanupTestCase() {
        FBus.terminate();
        FBus.waitForFinished(5000);
    }

    // The launcher hears of the copy's start, of each change of its share, and of its end, and of
    // nothing that changes nothing.
    void updatesReachTheLauncher() {
        Listener listener;
        QDBusConnection listening = QDBusConnection::connectToBus(
            QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("listener"));
        QVERIFY(listening.isConnected());
        QVERIFY(listening.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                  QStringLiteral("Update"), &listener, SLOT(Update(QString, QVariantMap))));
        {
            TaskBarProgress progress;
            progress.SetMaximum(1000);
            progress.SetState(TaskBarProgress::Normal);
            progress.SetValue(250);
            progress.SetValue(250);
            progress.SetValue(1000);
            progress.SetState(TaskBarProgress::None);
            progress.SetValue(0);
            QCOMPARE(progress.Sent(), 4);
        }
        QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 4, 5000);
        QCOMPARE(listener.app, QStringLiteral("application://") + TaskBarProgress::DesktopEntry());
        QList<double> shares;
        QList<bool> visible;
        for (const QVariantMap& update : listener.updates) {
            shares << update.value("progress").toDouble();
            visible << update.value("progress-visible").toBool();
        }
        QCOMPARE(shares, (QList<double>{0.0, 0.25, 1.0, 1.0}));
        QCOMPARE(visible, (QList<bool>{true, true, true, false}));
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    }

private:
    QProcess FBus;
};

QTEST_MAIN(TestTaskBarProgress)
#include "tst_taskbarprogress.moc"
