// SPDX-License-Identifier: GPL-3.0-or-later
// The main window frame: what it shows at creation, its keys, page navigation, languages and help.
#include "core/LanguageDispatcher.h"
#include "app/ProgramWindows.h"
#include "widgets/SegmentDisplay.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/TestFolder.h"
#include "app/Unit1.h"
#include "app/HelpWindow.h"
#include "app/Unit2.h"
#include "device/DeviceLink.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "sensortest/FrameSenserTest.h"
#include "update/Unit7.h"

#include "logs/FProgressLogCompres.h"
#include "logs/FProgressLogPesure.h"
#include "logs/LogHistory.h"
#include "logs/LogSettings.h"
#include "logs/LogsView.h"
#include "service/FormEngSetting.h"
#include "service/Unit5.h"
#include "update/Unit6.h"
#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// The manual's pages as they are in the sources (the build copies them beside the program, not beside
// the tests).
QString SourceHelp(int language) {
    // Any language value other than English gets the Russian page. The folder comes from the
    // VX_SOURCE_DIR string macro, joined to the literal by plain literal concatenation.
    return QStringLiteral(VX_SOURCE_DIR "/help/") +
           (language == LanguageDispatcher::English ? QStringLiteral("vardo_vx_1_en.htm") : QStringLiteral("vardo_vx_1.htm"));
}

// Counts presses of one key that reach the object it filters.
class KeyCounter : public QObject {
public:
    // The key is compared with QKeyEvent::key() alone, so modifiers are not looked at: a Shift+F12
    // press counts when Qt::Key_F12 is watched.
    explicit KeyCounter(int key) : FKey(key) {}
    int count = 0;

protected:
    // Counts the press and then defers to the base filter, which does not consume the event, so
    // installing the counter never changes what the watched widget receives. Releases and other
    // keys are not counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == FKey)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    int FKey;
};

} // namespace

// Each test builds its own form on a fresh bus and program folder made in init(), with Russian
// active, so no window, traffic or written setting is carried from one test to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and, for data-driven tests, before every data row. The
    // language is reset here because several tests switch it and a failed check returns before
    // they switch back.
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    }
    // The bus goes first and the folder second, the reverse of creation. The clock is a plain
    // member and outlives the bus that was given its address.
    void cleanup() {
        FBus.reset();
        FFolder.reset();
    }

    void creationState() {
        TForm3 form(*FBus);
        QCOMPARE(form.windowTitle(), QStringLiteral("VX 1.4.0.0"));
        QCOMPARE(form.UpdVersion, 0x01040000u);
        // Both readouts show dashes because no instrument is plugged into the bus in this test.
        QCOMPARE(form.findChild<SegmentDisplay*>("CurentPres")->text(), QStringLiteral("-----"));
        QCOMPARE(form.findChild<SegmentDisplay*>("MaxPres")->text(), QStringLiteral("-----"));
        // An index of -1 means the sensor list has no current item at creation.
        QCOMPARE(form.findChild<QComboBox*>("SenseList")->currentIndex(), -1);
        QVERIFY(!form.findChild<QWidget*>("pl_log")->isEnabled());
        QVERIFY(!form.findChild<QAction*>("mnTestFull")->isEnabled());
        QVERIFY(!form.findChild<QAction*>("mnTestShort")->isEnabled());
        QCOMPARE(form.findChild<QAction*>("mnTestFull")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
        QCOMPARE(form.findChild<QAction*>("mnTestShort")->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(form.findChild<QToolButton*>("sbCompres")->isChecked());
        QVERIFY(!form.findChild<QAction*>("bt_return_page")->isVisible());
        // Six graphs exist on the chart before any data, and the x-axis ends at 10.
        QCOMPARE(form.Chart()->graphCount(), 6);
        QCOMPARE(form.Chart()->xAxis->range().upper, 10.0);

        // Status bar panels with their texts and widths.
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("Статус: "));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Версия ПО устройства:"));
        QCOMPARE(form.StatusPanelText(2), QString());
        // Minimum widths of the labels StatusPanel0 to StatusPanel2, in the same order as the
        // texts checked above.
        const int widths[3] = {170, 200, 500};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->minimumWidth(), widths[i]);

        // Timers: the live poll and the update check run from the start, the rest wait.
        struct TimerCase {
            const char* name;
            int interval;
            bool active;
        };
        // Each row names a timer by its object name. QVERIFY2 prints the name when the timer is
        // missing, then the interval and the running state are compared. Timer2 and Timer4 run
        // before the form is shown; the other four do not.
        for (const TimerCase& t : {TimerCase{"Timer2", 300, true}, TimerCase{"tim_g", 200, false},
                                   TimerCase{"Timer4", 2000, true}, TimerCase{"TimerUpdater", 1000, false},
                                   TimerCase{"t_page_next", 100, false}, TimerCase{"t_page_prev", 100, false}}) {
            auto* timer = form.findChild<QTimer*>(t.name);
            QVERIFY2(timer, t.name);
            QCOMPARE(timer->interval(), t.interval);
            QCOMPARE(timer->isActive(), t.active);
        }

        // The placeholder picture is written at creation and removed at close.
        const QString demo = FFolder->filePath("demimg.jpg");
        // Loading the file proves it exists as a readable 1280 by 720 image before the form is
        // ever shown.
        QImage picture(demo);
        QCOMPARE(picture.size(), QSize(1280, 720));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The file must be gone after close() alone, while the form object still exists.
        form.close();
        QVERIFY(!QFile::exists(demo));
    }

    void minimumSizeAndFirstShow() {
        TForm3 form(*FBus);
        // Asks for 640 by 400, far below the minimum; after showing, the window must be at least
        // 1024 by 602.
        form.resize(640, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() >= 1024);
        QVERIFY(form.height() >= 602);
        // The first showing creates the working folders of the compression test and the recording.
        QCOMPARE(form.i_write_bin_compress, FFolder->filePath("files/write/compress/"));
        QCOMPARE(form.i_write_bin_pressure, FFolder->filePath("files/write/pressure/"));
        QVERIFY(QDir(form.i_write_bin_compress).exists());
        QVERIFY(QDir(form.i_write_bin_pressure).exists());
        // The pressure page is the one shown first.
        QCOMPARE(form.findChild<QStackedWidget*>("page_control")->currentWidget()->objectName(),
                 QStringLiteral("page_pressure"));
    }

    // One row per key combination. maxReset is the number of reset reports sent, help is 1 when
    // the help window ends up visible, and changeList records whether Form7 was seen open.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("passedOn"); // the focused control still gets the key
        QTest::addColumn<int>("maxReset");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("changeList"); // the change-list window opened
        // Shift+F12 alone opens the change-list window; with other modifiers the key is not the form's.
        QTest::newRow("Shift+F12") << int(Qt::Key_F12) << int(Qt::ShiftModifier) << false << 0 << 0 << true;
        QTest::newRow("Shift+Ctrl+F12") << int(Qt::Key_F12) << int(Qt::ShiftModifier | Qt::ControlModifier)
                                        << true << 0 << 0 << false;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << true << 0 << 0 << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << false << 1 << 0 << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << false << 0 << 1 << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, passedOn);
        QFETCH(int, maxReset);
        QFETCH(int, help);
        QFETCH(bool, changeList);
        // Plugged in so that Esc has an instrument to send its reset to.
        FBus->PlugInstrument();
        TForm3 form(*FBus);
        // The help pages come from the sources, because the build copies are not beside the test
        // binary. OpenUrl only records each URL and reports success, so no desktop program is
        // started.
        form.HelpPage = SourceHelp;
        QList<QUrl> opened;
        form.OpenUrl = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Waiting until the link is idle and then clearing the traffic leaves only what the key
        // itself causes in the recorded traffic.
        QVERIFY(form.Link().WaitIdle());
        FBus->ClearTraffic();
        // The form sees the key first, wherever the focus is.
        auto* level = form.findChild<QSpinBox*>("SE_Range");
        level->setFocus();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        KeyCounter arrived(key);
        focused->installEventFilter(&arrived);
        // The change-list window is modal: looked at and closed from inside its own loop.
        bool changeListShown = false;
        // A zero-delay timer fires from whichever event loop runs next. When Shift+F12 opened
        // Form7 modally, it fires inside that loop, records that the window is visible and closes
        // it. In the other rows it fires during the wait below, where the window is hidden and
        // close() has no effect.
        QTimer::singleShot(0, &form, [&] {
            changeListShown = form.Form7()->isVisible();
            form.Form7()->close();
        });
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Polls the event loop for up to five seconds, which also lets the single shot above fire
        // in rows that open nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!form.Form7()->isVisible(), 5000);
        // The filter is removed before the checks, so the widget no longer calls into the counter
        // on the stack.
        focused->removeEventFilter(&arrived);
        QVERIFY(form.Link().WaitIdle());
        QCOMPARE(arrived.count > 0, passedOn);
        // Esc resets the instrument's held maximum: SetPressureMax(0).
        int resets = 0;
        // Only outgoing reports that start with this prefix are counted as maximum resets;
        // incoming replies and other commands are skipped.
        for (const SimulatedBus::TrafficEntry& t : FBus->Traffic())
            if (t.direction == SimulatedBus::TrafficEntry::Out && t.report.startsWith(QByteArray::fromHex("0055030200")))
                ++resets;
        QCOMPARE(resets, maxReset);
        // Help() can be null when F1 never created the window, hence the null test before
        // isVisible().
        QCOMPARE(form.Help() && form.Help()->isVisible() ? 1 : 0, help);
        QCOMPARE(changeListShown, changeList);
        // The Russian page, because init() made Russian active.
        if (help)
            QVERIFY(form.Help()->Page().endsWith("help/vardo_vx_1.htm"));
    }

    // The page of the language shown, beside the program or in an installed layout's data folder.
    void helpPageOfTheLanguage() {
        // Builds a throwaway tree with bin and share/vardo-vx1/help, the layout of an installed
        // program. Files are then touched into it one at a time to trace the order in which pages
        // are looked for.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath("bin") && dir.mkpath("share/vardo-vx1/help"));
        const QString bin = dir.filePath("bin");
        // Creates an empty file. Opening it for writing is enough, and the result tells whether
        // that succeeded.
        const auto touch = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        };
        const int ru = LanguageDispatcher::Russian, en = LanguageDispatcher::English;
        const QString installed = dir.filePath("share/vardo-vx1/help/");
        // Only the Russian page: both languages get it; with none at all, the path looked at first.
        QCOMPARE(TForm3::HelpFilePath(en, bin), bin + "/help/vardo_vx_1_en.htm");
        QVERIFY(touch(installed + "vardo_vx_1.htm"));
        // Only the installed Russian page exists, so both languages resolve to it and English
        // falls back.
        QCOMPARE(TForm3::HelpFilePath(ru, bin), installed + "vardo_vx_1.htm");
        QCOMPARE(TForm3::HelpFilePath(en, bin), installed + "vardo_vx_1.htm");
        QVERIFY(touch(installed + "vardo_vx_1_en.htm"));
        QCOMPARE(TForm3::HelpFilePath(en, bin), installed + "vardo_vx_1_en.htm");
        // A page beside the executable (a build) comes first.
        QVERIFY(dir.mkpath("bin/help") && touch(bin + "/help/vardo_vx_1_en.htm"));
        QCOMPARE(TForm3::HelpFilePath(en, bin), bin + "/help/vardo_vx_1_en.htm");
        QCOMPARE(TForm3::HelpFilePath(ru, bin), installed + "vardo_vx_1.htm");
        // Outside an installed layout the share folder is not looked at.
        QVERIFY(dir.rename("bin", "program"));
        QCOMPARE(TForm3::HelpFilePath(ru, dir.filePath("program")), dir.filePath("program/help/vardo_vx_1.htm"));
    }

    // F1 opens the manual in the program's own window, on the page of the language shown, with its
    // pictures, whether or not the desktop has a browser; a language switch turns the page; the window's
    // button hands the page to the browser.
    void helpShownInTheProgram() {
        // English is made active before the form is built, so the form starts in English.
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        TForm3 form(*FBus);
        form.HelpPage = SourceHelp;
        QList<QUrl> opened;
        // The comma expression records the URL and then returns false, as a desktop without a
        // browser would.
        form.OpenUrl = [&opened](const QUrl& url) { return opened << url, false; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // C1 is the Help action; its text reads Help\tF1 in the language test.
        form.findChild<QAction*>("C1")->trigger();
        HelpWindow* help = form.Help();
        QVERIFY(help && help->isVisible());
        QVERIFY2(help->Page().endsWith("help/vardo_vx_1_en.htm"), qPrintable(help->Page()));
        const QString text = help->Browser()->toPlainText();
        // More than 500 characters shows that a real page was loaded and not a blank or error
        // text. The first 200 characters are printed on failure.
        QVERIFY2(text.size() > 500, qPrintable(text.left(200)));
        // Its pictures are found beside the page.
        QTextCursor images(help->Browser()->document());
        bool picture = false;
        // Walks the blocks and their fragments until a block yields an image. An image counts as
        // found when the document already holds it as a resource or the browser can load it by its
        // name, relative to the page.
        for (QTextBlock b = help->Browser()->document()->begin(); b.isValid() && !picture; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QString name = it.fragment().charFormat().toImageFormat().name();
                    picture = !help->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(name)).isNull() ||
                              !help->Browser()->loadResource(QTextDocument::ImageResource, QUrl(name)).isNull();
                }
        QVERIFY(picture);
        // The program's own window was used, so OpenUrl was never called.
        QVERIFY(opened.isEmpty());

        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        // Delivers the posted LanguageChange events at once, so the help window has switched pages
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY2(help->Page().endsWith("help/vardo_vx_1.htm"), qPrintable(help->Page()));

        // The browser button: a desktop that cannot open the page says where it is.
        QString shown;
        // The message box runs its own modal loop inside click(), so click() would not return on
        // its own. A timer repeating every 10 ms therefore looks for the active modal widget,
        // keeps its text and accepts it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        closer.start(10);
        help->findChild<QPushButton*>("HelpInBrowser")->click();
        // Exactly one URL was handed over. Because OpenUrl returned false, the message must name
        // that file with native separators.
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toLocalFile().endsWith("help/vardo_vx_1.htm"));
        QVERIFY2(shown.contains(QDir::toNativeSeparators(opened.first().toLocalFile())), qPrintable(shown));
    }

    void f2ClearsTheCurve() {
        TForm3 form(*FBus);
        // Data is seeded before showing. The first showing overwrites SweepTime with the dialog's
        // value, so it is set to 25 again after show().
        form.Live().State.SweepTime = 25;
        QCustomPlot* ch = form.Chart();
        ch->graph(0)->addData(1, 100);
        ch->graph(1)->addData(1, 100);
        ch->graph(3)->addData(1, 50);
        ch->xAxis->setRange(30, 40);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Live().State.SweepTime = 25; // the first showing took the dialog's value
        // F2 empties graphs 0 and 1 and sets the x-axis to 0 through SweepTime, here 0 to 25 in
        // place of 30 to 40. Graph 3 keeps its single point.
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(ch->graph(0)->dataCount(), 0);
        QCOMPARE(ch->graph(1)->dataCount(), 0);
        QCOMPARE(ch->graph(3)->dataCount(), 1);
        QCOMPARE(ch->xAxis->range().lower, 0.0);
        QCOMPARE(ch->xAxis->range().upper, 25.0);
    }

    // Esc takes the chart's cursors away first, and only without them resets the maximum.
    void escapeTakesTheCursorsFirst() {
        FBus->PlugInstrument();
        TForm3 form(*FBus);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Link().WaitIdle());
        ChartView& chart = form.Live().Chart();
        // A stored curve in cursor mode, with one cursor placed, makes CursorsShown() true: the
        // state that Esc must undo first.
        chart.ShowStoredCurve({10, 20, 30}, 0, 0.01);
        chart.SetCursorMode(true);
        chart.PlaceCursor(0, 0.005);
        QVERIFY(chart.CursorsShown());
        FBus->ClearTraffic();
        // Uses the same counting rule as keys(): outgoing reports with the reset prefix. It
        // captures this to reach FBus.
        const auto resets = [this] {
            int n = 0;
            for (const SimulatedBus::TrafficEntry& t : FBus->Traffic())
                if (t.direction == SimulatedBus::TrafficEntry::Out && t.report.startsWith(QByteArray::fromHex("0055030200")))
                    ++n;
            return n;
        };
        // The first Esc only hides the cursors and leaves cursor mode, sending nothing. The second
        // Esc, with no cursors, sends exactly one reset.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.Link().WaitIdle());
        QVERIFY(!chart.CursorsShown());
        QVERIFY(!chart.CursorMode());
        QCOMPARE(resets(), 0);
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.Link().WaitIdle());
        QCOMPARE(resets(), 1);
    }

    void pageNavigation() {
        TForm3 form(*FBus);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* pages = form.findChild<QStackedWidget*>("page_control");
        auto* report = form.findChild<QAction*>("bt_report");
        auto* back = form.findChild<QAction*>("bt_return_page");

        // Report from the sensor test page returns to the sensor test page.
        form.findChild<QToolButton*>("sSpeedButton5")->setEnabled(true);
        form.findChild<QToolButton*>("sSpeedButton5")->click();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("testSenser"));
        // The report page disables its own action and shows the back action. Back returns to the
        // page that the report was opened from and hides the back action again.
        report->trigger();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page_report"));
        QVERIFY(!report->isEnabled());
        QVERIFY(back->isVisible());
        back->trigger();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("testSenser"));
        QVERIFY(report->isEnabled());
        QVERIFY(!back->isVisible());
        // sSpeedButton10 leads back to the pressure page.
        form.findChild<QToolButton*>("sSpeedButton10")->click();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page_pressure"));
    }

    // In compression mode a wider window widens the chart, not the cylinder list beside it, in either
    // language.
    void cylinderListKeepsItsWidth_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Russian") << int(LanguageDispatcher::Russian);
        QTest::newRow("English") << int(LanguageDispatcher::English);
    }
    void cylinderListKeepsItsWidth() {
        QFETCH(int, language);
        LanguageDispatcher::instance().SetActiveLanguage(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        TForm3 form(*FBus);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.findChild<QToolButton*>("sbCompres")->isChecked());
        // Calls btPres on the poll directly, as the instrument's first poll would, so the
        // compression layout with the cylinder list applies without an instrument.
        form.Live().Poll().btPres(); // the mode as the instrument's first poll applies it
        auto* list = form.findChild<QWidget*>("pIspList");
        QVERIFY(list->isVisible());
        QList<int> listWidths;
        QList<int> chartWidths;
        // Widths are measured at two window widths. QTRY waits because the window system may apply
        // a resize later, and flushing LayoutRequest lays the widgets out before they are
        // measured.
        for (int width : {1280, 1600}) {
            form.resize(width, 800);
            QTRY_COMPARE_WITH_TIMEOUT(form.width(), width, 2000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            listWidths << list->width();
            chartWidths << form.Chart()->width();
        }
        // Russian is restored before the checks, so it is back even when a failing check ends the
        // test early.
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(listWidths[1], listWidths[0]);
        QVERIFY2(listWidths[0] >= 200 && listWidths[0] <= 280, qPrintable(QString::number(listWidths[0])));
        // The window grows by 1600 - 1280 = 320 pixels, and all of that must go to the chart. The
        // list stays the same, between 200 and 280 pixels wide.
        QCOMPARE(chartWidths[1] - chartWidths[0], 320);
    }

    void languageSwitchRetranslatesAndSaves() {
        ProgramWindows windows(*FBus);
        TForm3& form = windows.Form3();
        auto* rus = form.findChild<QAction*>("miRus");
        auto* eng = form.findChild<QAction*>("miEng");
        // A Russian start leaves miRus checked.
        QVERIFY(rus->isChecked());

        eng->trigger();
        // The posted language events are delivered so the texts are retranslated before they are
        // read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(LanguageDispatcher::instance().ActiveLanguage(), int(LanguageDispatcher::English));
        QVERIFY(eng->isChecked());
        QVERIFY(!rus->isChecked());
        QCOMPARE(form.findChild<QToolButton*>("sbPres")->text(), QStringLiteral("Pressure"));
        QCOMPARE(form.findChild<QAction*>("N2")->text(), QStringLiteral("Program settings"));
        QCOMPARE(form.findChild<QAction*>("C1")->text(), QStringLiteral("Help\tF1"));
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("Device firmware:"));
        // The title carries no translated text, so it stays the same in English.
        QCOMPARE(form.windowTitle(), QStringLiteral("VX 1.4.0.0"));
        // The switch writes the settings at once: the next start uses English.
        const QString windowFile = FFolder->filePath("files/settings/{9EE68464-D6E7-45E0-B892-5AEB94204A85}");
        QFile file(windowFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&file));
        const QDomNodeList items = doc.documentElement().firstChildElement("settings").elementsByTagName("item");
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.at(5).toElement().text(), QStringLiteral("2"));
        QVERIFY(QFile::exists(FFolder->filePath("files/settings/{628EFA15-3472-4070-8927-7EB4477F4212}")));

        // Switching back to Russian must restore the Russian texts in the same way.
        rus->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(form.findChild<QToolButton*>("sbPres")->text(), QStringLiteral("Давление"));
        QCOMPARE(form.findChild<QAction*>("C1")->text(), QStringLiteral("Справка\tF1"));
    }

    // The start makes the pages and windows of the other modes only when they are first needed; one made
    // after a language switch comes in that language and follows the next switch.
    void otherPagesMadeOnFirstUse() {
        ProgramWindows windows(*FBus);
        // Settings are loaded and Russian made active before the form is first shown.
        windows.LoadSettings();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        TForm3& form = windows.Form3();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Class names of the pages and windows that are made later. None may appear among the
        // form's children right after it is first shown.
        const QStringList late{"TFrameSenserTest", "TFReportPrew",   "TFLogHistory", "TFLogSettings",
                               "TFComprLog",       "TFPressureLog",  "TFSesion",     "TForm6",
                               "TForm7",           "TFormEngSetting"};
        for (const QObject* child : form.findChildren<QObject*>())
            QVERIFY2(!late.contains(QLatin1String(child->metaObject()->className())),
                     child->metaObject()->className());

        form.findChild<QAction*>("miEng")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Calling the button's slot directly makes the sensor test page while English is active.
        // Its New profile button must start with the English tooltip and follow the switch back to
        // Russian.
        form.sSpeedButton5Click();
        QCOMPARE(form.findChild<QStackedWidget*>("page_control")->currentWidget()->objectName(),
                 QStringLiteral("testSenser"));
        auto* newProfile = form.SensorTest().findChild<QToolButton*>("sbNew");
        QVERIFY(newProfile && newProfile->isVisible());
        QCOMPARE(newProfile->toolTip(), QStringLiteral("New profile"));
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(newProfile->toolTip(), QStringLiteral("Новый профиль"));
    }

    // A window made in Russian and switched to English keeps no Russian text on its buttons, actions,
    // labels and list headers; a text made in code must follow the switch like the form's own.
    void lateWindowsFollowTheLanguage() {
        ProgramWindows windows(*FBus);
        windows.LoadSettings();
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        TForm3& form = windows.Form3();
        // Reaching each window through its accessor creates it while Russian is active, so each
        // one is built in Russian.
        const QList<QWidget*> late{&form.Logs().History(),
                                   &form.Logs().LogSettings(),
                                   &form.Logs().ComprLog(),
                                   &form.Logs().PressureLog(),
                                   form.Form5(),
                                   form.Form6(),
                                   form.Form7(),
                                   form.FormEngSetting()};
        form.findChild<QAction*>("miEng")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Matches any Cyrillic letter, including Ё and ё, which lie outside the А to я range.
        const QRegularExpression russian(QStringLiteral("[А-Яа-яЁё]"));
        for (QWidget* window : late) {
            QStringList texts;
            // Collects action texts and tooltips, button and label texts, tree header texts and
            // the window title. Any Cyrillic letter fails the test, printing the class name and
            // the text.
            for (const QAction* action : window->findChildren<QAction*>())
                texts << action->text() << action->toolTip();
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                texts << button->text();
            for (const QLabel* label : window->findChildren<QLabel*>())
                texts << label->text();
            for (const QTreeWidget* tree : window->findChildren<QTreeWidget*>())
                for (int c = 0; c < tree->columnCount(); ++c)
                    texts << tree->headerItem()->text(c);
            texts << window->windowTitle();
            for (const QString& text : std::as_const(texts))
                QVERIFY2(!text.contains(russian),
                         qPrintable(QStringLiteral("%1: %2").arg(
                             QLatin1String(window->metaObject()->className()), text)));
        }
        // Back to Russian, so the shared language state matches what init() expects.
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // Windows made in English and switched to Russian show their lists' headings whole.
    void lateWindowsHeadingsShowWhole() {
        ProgramWindows windows(*FBus);
        windows.LoadSettings();
        // The windows are made in English and then switched, because the Russian headings are the
        // ones that must still fit.
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        TForm3& form = windows.Form3();
        const QList<QWidget*> late{&form.Logs().History(), &form.Logs().ComprLog(),
                                   &form.Logs().PressureLog()};
        form.findChild<QAction*>("miRus")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Each column that is not hidden must be at least as wide as its header's size hint, so
        // that no heading is cut. The heading text is printed on failure.
        for (QWidget* window : late)
            for (const QTreeWidget* tree : window->findChildren<QTreeWidget*>())
                for (int c = 0; c < tree->columnCount(); ++c)
                    QVERIFY2(tree->header()->isSectionHidden(c) ||
                                 tree->header()->sectionSize(c) >= tree->header()->sectionSizeHint(c),
                             qPrintable(tree->headerItem()->text(c)));
    }

    void settingsMenuOpensTheDialog() {
        ProgramWindows windows(*FBus);
        TForm3& form = windows.Form3();
        // N2 opens Form1 modally, so trigger() does not return until the dialog closes. The
        // zero-delay timer runs inside that loop, checks that the dialog is visible and modal, and
        // rejects it to end the loop.
        QTimer::singleShot(0, &windows.Form1(), [&windows] {
            QVERIFY(windows.Form1().isVisible());
            QVERIFY(windows.Form1().isModal());
            windows.Form1().reject();
        });
        form.findChild<QAction*>("N2")->trigger();
        // Once trigger() has returned, the dialog must be hidden.
        QVERIFY(!windows.Form1().isVisible());
    }

private:
    // One test program folder per test, created in init() and removed in cleanup().
    std::unique_ptr<TestProgramFolder> FFolder;
    // The bus holds this clock's address. It is declared before FBus, so it is destroyed after the
    // bus.
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
};

// QTEST_MAIN supplies main() with the application object that the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
