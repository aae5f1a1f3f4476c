// SPDX-License-Identifier: GPL-3.0-or-later
// The memory test window against the simulated instrument: the short and the full test on the wire,
// success closing the window with its message, errors leaving it open and red, the warning refused,
// the instrument leaving midway, an unknown flash size, and no closing while the test runs.
#include "device/DeviceLink.h"
#include "service/FormEngSetting.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

class TestMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FLink = std::make_unique<DeviceLink>(*FBus);
        FBus->PlugInstrument();
        FLink->Start();
        QVERIFY(FLink->WaitIdle(5000));
        QVERIFY(FLink->Connected());
        FWindow = std::make_unique<TFormEngSetting>(*FLink);
        FWindow->Ask = [this](const QString&) { return FAnswer; };
        FWindow->Inform = [this](const QString& text) { FInformed << text; };
        FAnswer = true;
        FInformed.clear();
    }
    void cleanup() {
        FWindow.reset();
        FLink.reset();
        FBus.reset();
    }

    // Short or full: the command's payload, then the state followed to the end; with no errors the
    // window closes and says so, with errors it stays open, red, and can be closed.
    void runs_data() {
        QTest::addColumn<bool>("shortTest");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("durationMs");
        QTest::newRow("short, sound") << true << 0 << "3/17:257" << 4000;
        QTest::newRow("full, three errors") << false << 3 << "3/17:256" << 20000;
    }
    void runs() {
        QFETCH(bool, shortTest);
        QFETCH(int, errors);
        QFETCH(QString, command);
        QFETCH(int, durationMs);
        FBus->WithInstrument([errors](SimInstrument& sim) {
            sim.SetFlashType(3);
            sim.InjectMemTestErrors(errors);
        });
        FBus->ClearTraffic();
        FWindow->ShortTest = shortTest;
        Open();
        QVERIFY(Sent(*FBus).contains(command));
        QCOMPARE(Label("lbAtType"), QStringLiteral("Объем памяти: 8 Мбит (1024 кб)"));
        QVERIFY(!FWindow->close()); // not while it runs
        QVERIFY(FWindow->isVisible());

        FClock.Advance(durationMs / 2 + 100);
        Tick();
        QVERIFY(FWindow->Running());
        QVERIFY(Label("lbProgress").endsWith('%'));
        QCOMPARE(Label("lbOperation"), QStringLiteral("Операция: Проверка"));

        FClock.Advance(durationMs);
        Tick();
        QVERIFY(!FWindow->Running());
        QVERIFY(!FWindow->timTestState->isActive());
        QCOMPARE(FWindow->findChild<QProgressBar*>("p_bar_0")->value(), 100);
        QCOMPARE(Label("lbError"), QStringLiteral("Ошибок: %1").arg(errors));
        QCOMPARE(FWindow->ErrorMark(), errors != 0);
        QCOMPARE(FWindow->isVisible(), errors != 0);
        QCOMPARE(FInformed, errors == 0 ? QStringList({QStringLiteral("Успешно")}) : QStringList());
        if (errors)
            QVERIFY(FWindow->close());
    }

    // No to the warning: nothing goes to the instrument and the window closes as usual.
    void refused() {
        FAnswer = false;
        FBus->ClearTraffic();
        Open(false);
        QVERIFY(FLink->WaitIdle(5000));
        QVERIFY(Sent(*FBus).isEmpty());
        QCOMPARE(Label("lbOperation"), QStringLiteral("Оперрация:"));
        QVERIFY(FWindow->close());
    }

    // The instrument leaves midway: the following stops and says so; the window can be closed.
    void instrumentLeaves() {
        Open();
        FBus->UnplugInstrument();
        QVERIFY(FLink->WaitIdle(5000));
        Tick();
        QVERIFY(!FWindow->Running());
        QVERIFY(!FWindow->timTestState->isActive());
        QVERIFY2(Label("lbOperation").contains(QStringLiteral("отключен")), qPrintable(Label("lbOperation")));
        QVERIFY(FWindow->close());
    }

    // A flash size the table does not have reads as a neutral mark, not past the table.
    void unknownFlashSize() {
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetFlashType(9); });
        Open();
        QCOMPARE(Label("lbAtType"), QStringLiteral("Объем памяти: —"));
    }

private:
    void Open(bool expectRunning = true) {
        FWindow->show();
        if (expectRunning)
            QTRY_VERIFY_WITH_TIMEOUT(FWindow->Running(), 5000);
        else
            QTest::qWait(20);
        QVERIFY(FLink->WaitIdle(5000));
    }
    void Tick() {
        FWindow->timTestStateTimer();
        QVERIFY(FLink->WaitIdle(5000));
    }
    QString Label(const char* name) const { return FWindow->findChild<QLabel*>(name)->text(); }

    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<DeviceLink> FLink;
    std::unique_ptr<TFormEngSetting> FWindow;
    bool FAnswer = true;
    QStringList FInformed;
};

QTEST_MAIN(TestMemoryTest)
#include "tst_memorytest.moc"
