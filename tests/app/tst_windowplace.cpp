// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window opens on a real X server with a window manager (Xvfb and openbox, started by the
// test): a stored place stays where it was through several starts and closes, with the frame on the
// screen; a first start is centred; a size stored on a larger screen is brought onto this one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString WindowFile = QStringLiteral("files/settings/{9EE68464-D6E7-45E0-B892-5AEB94204A85}");
constexpr int ScreenWidth = 1600;
constexpr int ScreenHeight = 1000;

QList<int> StoredWindow(const QString& file) {
    QFile in(file);
    QList<int> items;
    if (!in.open(QIODevice::ReadOnly))
        return items;
    static const QRegularExpression item(QStringLiteral("<item>(-?[0-9]+)</item>"));
    auto it = item.globalMatch(QString::fromUtf8(in.readAll()));
    while (it.hasNext())
        items << it.next().captured(1).toInt();
    return items;
}

} // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(FRuntime.isValid());
        // A display of its own: Xvfb picks a free number and says which.
        FX.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(FX.waitForStarted(5000), "Xvfb is needed (scripts/setup test installs it)");
        QVERIFY(QTest::qWaitFor([this] { return FX.canReadLine(); }, 10000));
        FDisplay = QStringLiteral(":") + QString::fromLatin1(FX.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        FWm.setProcessEnvironment(env);
        FWm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(FWm.waitForStarted(5000), "openbox is needed (scripts/setup test installs it)");
        QTest::qWait(1000); // the window manager takes the screen
    }
    void cleanupTestCase() {
        FWm.kill();
        FWm.waitForFinished(3000);
        FX.terminate();
        if (!FX.waitForFinished(3000))
            FX.kill();
    }
    void init() {
        FProgram = std::make_unique<QTemporaryDir>();
        QVERIFY(FProgram->isValid());
        FExe = FProgram->filePath(QStringLiteral("VardoVX1"));
        QVERIFY(QFile::copy(QStringLiteral(VX_EXECUTABLE), FExe));
    }

    // Three starts and closes: the frame stays where it was stored, its title bar on the screen.
    void storedPlaceKept() {
        WriteWindow({0, 1200, 760, 60, 60, 2});
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY2(StartAndClose(), qPrintable(QStringLiteral("cycle %1").arg(cycle)));
            QCOMPARE(StoredWindow(FProgram->filePath(WindowFile)).mid(3, 2), (QList<int>{60, 60}));
        }
    }

    // No stored place: centred on the screen, the frame inside it.
    void firstStartCentred() {
        QVERIFY(StartAndClose());
        const QList<int> stored = StoredWindow(FProgram->filePath(WindowFile));
        QCOMPARE(stored.size(), 6);
        const int width = stored[1], height = stored[2], x = stored[3], y = stored[4];
        QVERIFY2(x >= 0 && y >= 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // The frame adds a border and a title bar; centred within their size.
        QVERIFY2(std::abs(x - (ScreenWidth - width) / 2) <= 10, qPrintable(QString::number(x)));
        QVERIFY2(std::abs(y - (ScreenHeight - height) / 2) <= 40, qPrintable(QString::number(y)));
    }

    // A size from a larger screen and a place above and left of it: the whole frame comes onto this one
    // and stays there at the next start.
    void largerScreenBroughtOn() {
        WriteWindow({0, 5000, 4000, -300, -200, 2});
        QVERIFY(StartAndClose());
        const QList<int> first = StoredWindow(FProgram->filePath(WindowFile));
        QCOMPARE(first.size(), 6);
        QVERIFY2(first[3] >= 0 && first[4] >= 0, qPrintable(QStringLiteral("%1,%2").arg(first[3]).arg(first[4])));
        QVERIFY(first[1] <= ScreenWidth && first[2] <= ScreenHeight - 20);
        QVERIFY(StartAndClose());
        QCOMPARE(StoredWindow(FProgram->filePath(WindowFile)), first);
    }

private:
    void WriteWindow(const QList<int>& items) {
        QVERIFY(QDir(FProgram->path()).mkpath(QStringLiteral("files/settings")));
        QByteArray xml = "<?xml version=\"1.0\"?><head><settings>";
        for (int item : items)
            xml += "<item>" + QByteArray::number(item) + "</item>";
        QFile out(FProgram->filePath(WindowFile));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(xml + "</settings></head>");
    }

    // Starts the program on the display, lets the window manager place it, and closes it as the desktop
    // does at logout (SIGTERM): the settings are written. False when it did not end within the time.
    [[nodiscard]] bool StartAndClose() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        env.insert(QStringLiteral("HOME"), FRuntime.path());
        env.insert(QStringLiteral("VX_UPDATE_PROBE"), QStringLiteral("127.0.0.1:9"));
        QProcess vx;
        vx.setProcessEnvironment(env);
        vx.start(FExe, {QStringLiteral("--simulate")});
        if (!vx.waitForStarted(10000))
            return false;
        // Shown (however busy the machine), then time for the window manager and the program's last
        // look at the frame.
        QProcess shown;
        shown.setProcessEnvironment(env);
        shown.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                QString::number(vx.processId())});
        if (!shown.waitForFinished(60000)) {
            shown.kill();
            shown.waitForFinished(3000);
        }
        QTest::qWait(4000);
        ::kill(pid_t(vx.processId()), SIGTERM);
        if (!vx.waitForFinished(20000)) {
            vx.kill();
            vx.waitForFinished(3000);
            return false;
        }
        return vx.exitStatus() == QProcess::NormalExit;
    }

    QProcess FX;
    QProcess FWm;
    QString FDisplay;
    QTemporaryDir FRuntime;
    std::unique_ptr<QTemporaryDir> FProgram;
    QString FExe;
};

QTEST_GUILESS_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
