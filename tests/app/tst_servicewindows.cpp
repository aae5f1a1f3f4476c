// SPDX-License-Identifier: GPL-3.0-or-later
// The service windows in the program: the memory test leaves the simulated instrument's window usable,
// and an instrument found in its boot loader is offered the firmware update at once.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "device/DeviceLink.h"
#include "service/FormEngSetting.h"
#include "service/Unit5.h"
#include "simulator/SimulatedBus.h"
#include "simulator/window/SimulatorWindow.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class TestServiceWindows : public QObject {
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

    // The instrument is unplugged with the simulator's own button while the memory test runs: the click
    // gets through, and the test window says the instrument is gone.
    void unplugDuringTheMemoryTest() {
        FBus->PlugInstrument();
        TForm3& form = StartMainWindow(FWindows, *FBus);
        SimulatorWindow simulator(*FBus);
        simulator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&simulator));
        TFormEngSetting* test = form.FormEngSetting();
        test->Ask = [](const QString&) { return true; };

        bool ranWhenClicked = false;
        bool goneAfterClick = false;
        QString operation;
        QTimer::singleShot(0, this, [&] {
            // Whatever happens here, the test window must end, or the menu's call below never returns.
            auto end = qScopeGuard([&] {
                if (FBus->InstrumentPresent())
                    FBus->UnplugInstrument();
                // Whether it stopped shows in the operation text compared below.
                [[maybe_unused]] const bool stopped = QTest::qWaitFor([&] { return !test->Running(); }, 5000);
                operation = test->findChild<QLabel*>("lbOperation")->text();
                test->done(QDialog::Rejected);
            });
            if (!QTest::qWaitFor([&] { return test->Running() && test->timTestState->isActive(); }, 5000))
                return;
            ranWhenClicked = true;
            // Through the window system, which holds back input from windows a modal window blocks.
            auto* plug = simulator.findChild<QPushButton*>("btPlug");
            QTest::mouseClick(simulator.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              plug->mapTo(&simulator, plug->rect().center()));
            goneAfterClick = !FBus->InstrumentPresent();
        });
        form.findChild<QAction*>("mnTestShort")->trigger();
        QVERIFY(ranWhenClicked);
        QVERIFY2(goneAfterClick, "the simulator's Unplug did not take the click during the memory test");
        QCOMPARE(operation, QStringLiteral("Прибор отключен, ход теста неизвестен."));
    }

    // Found in its boot loader (at start, as an upload cut off leaves it, or plugged in later), the
    // instrument cannot measure: one question says so and offers the firmware update. Yes opens the
    // window, where the update's own restart into the boot loader asks nothing; No leaves the menu.
    void loaderOffersTheFirmwareUpdate_data() {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("yes");
        QTest::newRow("at start, Yes") << true << true;
        QTest::newRow("at start, No") << true << false;
        QTest::newRow("plugged in later, Yes") << false << true;
    }
    void loaderOffersTheFirmwareUpdate() {
        QFETCH(bool, atStart);
        QFETCH(bool, yes);
        if (atStart)
            FBus->PlugInstrument(true);

        QStringList questions;
        bool windowShown = false;
        bool updatePressed = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                if (QAbstractButton* answer = box->button(yes ? QMessageBox::Yes : QMessageBox::No))
                    answer->click();
                else
                    box->close();
                return;
            }
            TForm5* form5 = FWindows ? FWindows->Form3().Form5() : nullptr;
            if (!form5 || !form5->isVisible())
                return;
            windowShown = true;
            if (!updatePressed) {
                updatePressed = true;
                form5->findChild<QPushButton*>("Button1")->click();
            } else if (!form5->Upload().Busy()) {
                form5->close();
            }
        });
        watcher.start(10);

        TForm3& form = StartMainWindow(FWindows, *FBus);
        if (!atStart)
            FBus->PlugInstrument(true);
        QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 5000);
        QVERIFY(questions.first().contains(QStringLiteral("режиме загрузчика")));
        QVERIFY(questions.first().endsWith(QStringLiteral("Открыть окно обновления ПО устройства?")));
        if (yes) {
            QTRY_VERIFY_WITH_TIMEOUT(windowShown && !form.Form5()->isVisible(), 20000);
            QVERIFY(form.Form5()->Lines().contains(QStringLiteral("Обновление ПО успешно выполнено")));
            QVERIFY(!FBus->InstrumentInLoader());
        } else {
            // The answer was given inside the question's call, which opens the window at once on Yes.
            QVERIFY(!windowShown);
            QCOMPARE(form.StatusPanelText(0), QStringLiteral("Загрузчик"));
            QVERIFY(form.findChild<QAction*>("N5")->isEnabled());
        }
        QCOMPARE(questions.size(), 1);
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestServiceWindows)
#include "tst_servicewindows.moc"
