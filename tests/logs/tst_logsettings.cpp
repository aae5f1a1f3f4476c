// SPDX-License-Identifier: GPL-3.0-or-later
// The recording set-up window against the simulated instrument: opening from the instrument's values,
// the state poll and the confirm buttons, the questions, the record button, the cylinder and the new
// measurement. The poll's timer is stopped and its handler called by hand.
#include "core/LanguageDispatcher.h"
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "logs/LogSettings.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QString Caption = QStringLiteral("Сообщение");
const QString ModeQuestion = QStringLiteral(
    "При изменении режима, предыдущие результаты текущего измерения будут потеряны. Изменить режим?");
const QString TimeQuestion = QStringLiteral(
    "При изменении времени, предыдущие результаты текущего измерения будут потеряны. Изменить время?");
const QString ClearQuestion =
    QStringLiteral("Предыдущие результаты текущего измерения будут потеряны. Продолжить?");

// The record button's picture as shown: "red" (recording), "grey" (idle) or "none".
QString Picture(QAbstractButton* button) {
    const QImage image = button->icon().pixmap(QSize(32, 32)).toImage();
    if (image.isNull())
        return QStringLiteral("none");
    const QColor c = image.pixelColor(16, 16);
    if (c.alpha() < 128)
        return QStringLiteral("none");
    if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
        return QStringLiteral("red");
    if (qAbs(c.red() - c.green()) < 30 && qAbs(c.green() - c.blue()) < 30)
        return QStringLiteral("grey");
    return c.name();
}

} // namespace

class TestLogSettings : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->PlugInstrument();
        FLink = std::make_unique<DeviceLink>(*FBus);
        FLink->Start();
        QVERIFY(FLink->WaitIdle(5000));
        QVERIFY(FLink->Connected());
        FDialog = std::make_unique<TFLogSettings>(*FLink);
        FAsked.clear();
        FNotices.clear();
        FAnswer = true;
        FDialog->Ask = [this](const QString& caption, const QString& text) {
            FAsked << caption + " | " + text;
            if (FOnAsk)
                FOnAsk();
            return FAnswer;
        };
        FDialog->Notice = [this](const QString& text) { FNotices << text; };
    }

    void cleanup() {
        FOnAsk = nullptr;
        FDialog.reset();
        FLink.reset();
        FBus.reset();
    }

    // The window shows what the instrument holds: its mode selected without a question, the start
    // level, the compression time in whole seconds and the cylinder; opening sends nothing.
    // The title, in either language, has room beside the window's icon and buttons (about 100 px of
    // a common title bar), so the window manager need not cut it short.
    void wideEnoughForItsTitle_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Russian") << int(LanguageDispatcher::Russian);
        QTest::newRow("English") << int(LanguageDispatcher::English);
    }
    void wideEnoughForItsTitle() {
        QFETCH(int, language);
        LanguageDispatcher::instance().SetActiveLanguage(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FDialog->adjustSize();
        const QString title = FDialog->windowTitle();
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
        const int width = FDialog->width();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY2(width >= needed,
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(title).arg(width).arg(needed)));
    }

    void opensWithTheInstrumentsValues_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("compression") << 1;
        QTest::newRow("pressure") << 2;
    }
    void opensWithTheInstrumentsValues() {
        QFETCH(int, mode);
        Instrument([mode](TUSBFiture& usb) {
            SetLogMode(usb, uint8_t(mode));
            SetStartRange(usb, 345);
            SetLogTime(usb, 17900);
            SetCilIndex(usb, 3);
        });
        QVERIFY(Open());

        const bool compression = mode == 1;
        QCOMPARE(Find<QRadioButton>("rb_mode_compression")->isChecked(), compression);
        QCOMPARE(Find<QRadioButton>("rb_mode_pressure")->isChecked(), !compression);
        QCOMPARE(Find<QGroupBox>("gb_compres")->isEnabled(), compression);
        QCOMPARE(Find<QSpinBox>("seTime")->isEnabled(), compression);
        QCOMPARE(Find<QComboBox>("cb_cil_index")->isEnabled(), compression);
        QCOMPARE(FDialog->i_log_mode, uint8_t(mode));
        QCOMPARE(FDialog->i_lock_time, compression);
        QCOMPARE(Find<QSpinBox>("seTarget")->value(), 345);
        QCOMPARE(Find<QSpinBox>("seTime")->value(), 17);
        QCOMPARE(Find<QComboBox>("cb_cil_index")->currentIndex(), 3);
        QVERIFY(!FDialog->i_flag);
        // The boxes agree with the instrument after the first poll.
        QVERIFY(!Find<QToolButton>("sb_start_range_ok")->isEnabled());
        QVERIFY(!Find<QToolButton>("sb_time_write_ok")->isEnabled());
        QCOMPARE(Picture(Find<QPushButton>("btRecord")), QStringLiteral("grey"));
        QVERIFY(FAsked.isEmpty());
        QCOMPARE(Writes(), QStringList());
    }

    // Any of the opening reads failing: the user is told, the window stays closed, the fields keep
    // what they had.
    void aFailedOpeningReadShowsNothing() {
        for (int transfer = 1; transfer <= 6; ++transfer) {
            FNotices.clear();
            FDialog->i_traget = -1;
            bool shown = false;
            FBus->FailTransferAt(transfer);
            FDialog->ReadFromInstrument([&shown] { shown = true; });
            QVERIFY(FLink->WaitIdle(5000));
            QVERIFY2(!shown, qPrintable(QString::number(transfer)));
            QCOMPARE(FNotices.size(), 1);
            QCOMPARE(FDialog->i_traget, -1);
        }
        FDialog->ReadFromInstrument([] {});
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(FDialog->i_traget, 5);
    }

    // A confirm button is enabled exactly while its box differs from the instrument, whichever side
    // changed; a poll whose reads fail changes nothing; ticks while a poll is out make one more poll.
    void confirmButtonsFollowTheDifference_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        QTest::newRow("start level") << "seTarget"
                                     << "sb_start_range_ok";
        QTest::newRow("time") << "seTime"
                              << "sb_time_write_ok";
    }
    void confirmButtonsFollowTheDifference() {
        QFETCH(QString, box);
        QFETCH(QString, button);
        QVERIFY(Open());
        auto* edit = Find<QSpinBox>(box);
        auto* confirm = Find<QToolButton>(button);
        const int instrument = edit->value();
        const auto setInstrument = [this, box](int value) {
            Instrument([box, value](TUSBFiture& usb) {
                if (box == "seTarget")
                    SetStartRange(usb, uint16_t(value));
                else
                    SetLogTime(usb, uint32_t(value) * 1000);
            });
        };

        QVERIFY(!confirm->isEnabled());
        edit->setValue(instrument + 3);
        QVERIFY(Poll());
        QVERIFY(confirm->isEnabled());
        edit->setValue(instrument);
        QVERIFY(Poll());
        QVERIFY(!confirm->isEnabled());

        setInstrument(instrument + 7);
        QVERIFY(Poll());
        QVERIFY(confirm->isEnabled());
        edit->setValue(instrument + 7);
        QVERIFY(Poll());
        QVERIFY(!confirm->isEnabled());

        edit->setValue(instrument + 1);
        FBus->FailNextTransfers(3); // the three reads' commands
        QVERIFY(Poll());
        QVERIFY(!confirm->isEnabled());
        QVERIFY(Poll());
        QVERIFY(confirm->isEnabled());

        FBus->ClearTraffic();
        for (int tick = 0; tick < 3; ++tick)
            FDialog->RecordStateTimer();
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Sent(*FBus).count("2/21"), 2);
    }

    // The time's confirm button: nothing to send in pressure mode or when the instrument already has
    // the time; otherwise the question, and on No the instrument's time back in the box.
    void timeConfirmation_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("boxAfter");
        QTest::addColumn<int>("instrumentMs");
        QTest::newRow("pressure mode") << 2 << 20 << true << false << false << 20 << 10400;
        QTest::newRow("same as the instrument") << 1 << 10 << true << false << false << 10 << 10400;
        QTest::newRow("changed, yes") << 1 << 20 << true << false << true << 20 << 20000;
        QTest::newRow("changed, no") << 1 << 20 << false << false << true << 10 << 10400;
        QTest::newRow("the read fails") << 1 << 20 << true << true << false << 20 << 10400;
    }
    void timeConfirmation() {
        QFETCH(int, mode);
        QFETCH(int, box);
        QFETCH(bool, answer);
        QFETCH(bool, readFails);
        QFETCH(bool, asked);
        QFETCH(int, boxAfter);
        QFETCH(int, instrumentMs);
        Instrument([mode](TUSBFiture& usb) {
            SetLogMode(usb, uint8_t(mode));
            SetLogTime(usb, 10400);
        });
        QVERIFY(Open());
        FAnswer = answer;
        Find<QSpinBox>("seTime")->setValue(box);
        FBus->ClearTraffic();
        if (readFails)
            FBus->FailNextTransfers(1);
        FDialog->sb_time_write_okClick();
        QVERIFY(FLink->WaitIdle(5000));

        QVERIFY(FDialog->i_flag);
        QCOMPARE(FDialog->i_time, box);
        QCOMPARE(FAsked, asked ? QStringList{Caption + " | " + TimeQuestion} : QStringList());
        QCOMPARE(FNotices.size(), readFails ? 1 : 0);
        QCOMPARE(Find<QSpinBox>("seTime")->value(), boxAfter);
        const QStringList expected = instrumentMs == 20000 ? QStringList{"3/10:20000"} : QStringList();
        QCOMPARE(Writes(), expected);
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.LogTimeMs(); }),
                 uint32_t(instrumentMs));
        if (mode == 2)
            QCOMPARE(Sent(*FBus), QStringList()); // not even a read
    }

    // Choosing the other mode asks first, while the old item is still selected; No keeps it and sends
    // nothing, Yes sends the mode and enables the compression controls only for compression. The
    // selected item asks nothing.
    void modeQuestion_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("compression to pressure, yes") << 1 << true << false;
        QTest::newRow("compression to pressure, no") << 1 << false << false;
        QTest::newRow("pressure to compression, yes") << 2 << true << false;
        QTest::newRow("pressure to compression, no") << 2 << false << false;
        QTest::newRow("arrow key, yes") << 1 << true << true;
        QTest::newRow("arrow key, no") << 2 << false << true;
    }
    void modeQuestion() {
        QFETCH(int, from);
        QFETCH(bool, answer);
        QFETCH(bool, keyboard);
        Instrument([from](TUSBFiture& usb) { SetLogMode(usb, uint8_t(from)); });
        QVERIFY(Open());
        auto* oldItem = Find<QRadioButton>(from == 1 ? "rb_mode_compression" : "rb_mode_pressure");
        auto* newItem = Find<QRadioButton>(from == 1 ? "rb_mode_pressure" : "rb_mode_compression");

        oldItem->click();
        QVERIFY(FAsked.isEmpty());

        bool oldSelectedWhenAsked = false;
        FOnAsk = [&] { oldSelectedWhenAsked = oldItem->isChecked() && !newItem->isChecked(); };
        FAnswer = answer;
        if (keyboard) {
            FDialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FDialog.get()));
            oldItem->setFocus();
            QTest::keyClick(oldItem, from == 1 ? Qt::Key_Down : Qt::Key_Up);
        } else {
            newItem->click();
        }
        QVERIFY(FLink->WaitIdle(5000));

        QCOMPARE(FAsked, QStringList{Caption + " | " + ModeQuestion});
        QVERIFY(oldSelectedWhenAsked);
        const int now = answer ? 3 - from : from;
        QCOMPARE(newItem->isChecked(), answer);
        QCOMPARE(oldItem->isChecked(), !answer);
        QCOMPARE(FDialog->i_log_mode, uint8_t(now));
        QCOMPARE(Writes(), answer ? QStringList{QStringLiteral("3/12:%1").arg(now)} : QStringList());
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.LogMode(); }), now);
        QCOMPARE(Find<QGroupBox>("gb_compres")->isEnabled(), now == 1);
        QCOMPARE(Find<QSpinBox>("seTime")->isEnabled(), now == 1);
        QCOMPARE(Find<QPushButton>("sb_LogClear")->isEnabled(), now == 1);
    }

    // Every click sends the parameter of the selected mode, then 1; the instrument decides whether that
    // starts or stops, and the picture follows its state at the next poll (not after a failed one).
    void recordButton_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("param");
        QTest::newRow("compression") << 1 << "3/15:5";
        QTest::newRow("pressure") << 2 << "3/15:0";
    }
    void recordButton() {
        QFETCH(int, mode);
        QFETCH(QString, param);
        Instrument([mode](TUSBFiture& usb) { SetLogMode(usb, uint8_t(mode)); });
        QVERIFY(Open());
        auto* record = Find<QPushButton>("btRecord");
        QCOMPARE(Picture(record), QStringLiteral("grey"));

        for (const QString expected : {"red", "grey", "red"}) {
            FBus->ClearTraffic();
            record->click();
            QVERIFY(FLink->WaitIdle(5000));
            QCOMPARE(Writes(), (QStringList{param, "3/11:1"}));
            QCOMPARE(Picture(record), expected == "red" ? QStringLiteral("grey") : QStringLiteral("red"));
            QVERIFY(Poll());
            QCOMPARE(Picture(record), expected);
            QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.RecordState() != 0; }),
                     expected == "red");
        }

        record->click();
        QVERIFY(FLink->WaitIdle(5000));
        FBus->FailNextTransfers(3); // the three reads' commands
        QVERIFY(Poll());
        QCOMPARE(Picture(record), QStringLiteral("red"));
        QVERIFY(Poll());
        QCOMPARE(Picture(record), QStringLiteral("grey"));
    }

    // The cylinder goes to the instrument when chosen; "Новое измерение" clears only after a Yes.
    void cylinderAndNewMeasurement() {
        QVERIFY(Open());
        Find<QComboBox>("cb_cil_index")->setCurrentIndex(4);
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Writes(), QStringList{"3/13:4"});

        auto* clear = Find<QPushButton>("sb_LogClear");
        FBus->ClearTraffic();
        FAnswer = false;
        clear->click();
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Writes(), QStringList());
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.CompressionLog(0).isEmpty(); }),
                 false);
        FAnswer = true;
        clear->click();
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Writes(), QStringList{"3/14:0"});
        QCOMPARE(FAsked, (QStringList{Caption + " | " + ClearQuestion, Caption + " | " + ClearQuestion}));
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.CompressionLog(0).isEmpty(); }),
                 true);
    }

    // The main window's button: the window opens modally with a 500 ms poll that lives only while it is
    // shown; a confirmed start level goes to the instrument and is what the fields keep.
    void theButtonShowsTheWindowModally() {
        bool ran = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!FDialog->isVisible() || ran)
                return;
            ran = true;
            [&] {
                QVERIFY(FDialog->isModal());
                auto* timer = FDialog->findChild<QTimer*>("timer_target_record");
                QVERIFY(timer);
                QVERIFY(timer->isActive());
                QCOMPARE(timer->interval(), 500);
                Find<QSpinBox>("seTarget")->setValue(123);
                QVERIFY(Poll());
                Find<QToolButton>("sb_start_range_ok")->click();
                QVERIFY(FLink->WaitIdle(5000));
            }();
            FDialog->close();
        });
        watch.start();
        FBus->ClearTraffic();
        FDialog->sSpeedButton4Click();
        QTRY_VERIFY_WITH_TIMEOUT(ran && !FDialog->isVisible(), 5000);
        QVERIFY(FDialog->i_flag);
        QCOMPARE(FDialog->i_traget, 123);
        QCOMPARE(FDialog->i_time, 10);
        QCOMPARE(Writes(), QStringList{"3/9:123"});
        QVERIFY(!FDialog->findChild<QTimer*>("timer_target_record"));
    }

    // Enter in a box confirms it like its button; nowhere does it start a recording or clear the
    // measurement.
    void enterConfirmsTheBoxItIsTypedIn() {
        Instrument([](TUSBFiture& usb) { SetLogMode(usb, 1); });
        QVERIFY(Open());
        auto* level = Find<QSpinBox>("seTarget");
        level->setFocus();
        level->setValue(234);
        QTest::keyClick(level, Qt::Key_Return);
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Writes(), QStringList{"3/9:234"});

        FAnswer = false;
        auto* time = Find<QSpinBox>("seTime");
        time->setFocus();
        time->setValue(time->value() + 5);
        FBus->ClearTraffic();
        QTest::keyClick(time, Qt::Key_Enter);
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(FAsked, QStringList{Caption + " | " + TimeQuestion});

        FBus->ClearTraffic();
        for (const char* name : {"cb_cil_index", "btRecord", "sb_LogClear"}) {
            auto* w = FDialog->findChild<QWidget*>(name);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        }
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Writes(), QStringList());
        QCOMPARE(FAsked.size(), 1);
        QVERIFY(FDialog->isVisible());
    }

    // Neither spin edit offers a context menu, on itself or on its text.
    void spinEditsHaveNoContextMenu() {
        QVERIFY(Open());
        for (const char* name : {"seTarget", "seTime"}) {
            auto* spin = Find<QSpinBox>(name);
            for (QWidget* target :
                 {static_cast<QWidget*>(spin), static_cast<QWidget*>(spin->findChild<QLineEdit*>())}) {
                bool popup = false;
                QTimer::singleShot(0, this, [&popup] {
                    if (QWidget* menu = QApplication::activePopupWidget()) {
                        popup = true;
                        menu->close();
                    }
                });
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                        target->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(target, &event);
                QCoreApplication::processEvents();
                QVERIFY2(!popup, name);
            }
        }
    }

private:
    // Opens the window as the main window's button does, without a modal loop, and waits for its first
    // poll; the poll's timer is stopped so that the tests drive it.
    bool Open() {
        FBus->ClearTraffic();
        FDialog->ReadFromInstrument([this] { FDialog->show(); });
        if (!FLink->WaitIdle(5000) || !FDialog->isVisible())
            return false;
        auto* timer = FDialog->findChild<QTimer*>("timer_target_record");
        if (!timer || !timer->isActive())
            return false;
        timer->stop();
        return true;
    }
    // One tick of the state poll, waited for.
    bool Poll() {
        FDialog->RecordStateTimer();
        return FLink->WaitIdle(5000);
    }
    // Sets the instrument up through the link, as another program part would, and forgets the traffic.
    void Instrument(std::function<void(TUSBFiture&)> commands) {
        FLink->Post(std::move(commands));
        QVERIFY(FLink->WaitIdle(5000));
        FBus->ClearTraffic();
    }
    // The writes (command 3) sent since the traffic was cleared.
    QStringList Writes() const {
        QStringList writes = Sent(*FBus);
        writes.removeIf([](const QString& c) { return !c.startsWith("3/"); });
        return writes;
    }
    template <typename T> T* Find(const QString& name) {
        T* control = FDialog->findChild<T*>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }

    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<DeviceLink> FLink;
    std::unique_ptr<TFLogSettings> FDialog;
    QStringList FAsked;
    QStringList FNotices;
    bool FAnswer = true;
    std::function<void()> FOnAsk;
};

QTEST_MAIN(TestLogSettings)
#include "tst_logsettings.moc"
