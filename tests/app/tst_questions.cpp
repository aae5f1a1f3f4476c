// SPDX-License-Identifier: GPL-3.0-or-later
// Every question whose Yes destroys data, asked through the program's own message box: Enter, the key
// a user presses without reading, answers No.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "compression/CompressionTest.h"
#include "logs/LogHistory.h"
#include "logs/LogSettings.h"
#include "logs/LogsView.h"
#include "sensortest/FrameSenserTest.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using Trigger = std::function<void(TForm3&)>;
// Registers the function type so that QTest::addColumn<Trigger> and QFETCH can carry each row's
// action through the data table.
Q_DECLARE_METATYPE(Trigger)

namespace {

// Watches for the question box: notes its text, presses Enter on it and notes the button that took it.
// Then closes the window the question came from, if it is a modal one; a window that refuses (a memory
// test that Enter started) is closed once the instrument is gone, so that the test fails, not hangs.
class QuestionWatcher : public QObject {
public:
    // Holds the bus by reference, so the bus must outlive the watcher; in enterAnswersNo the
    // watcher is a local that dies before cleanup resets FBus.
    explicit QuestionWatcher(SimulatedBus& bus) : FBus(bus) {
        connect(&FTimer, &QTimer::timeout, this, &QuestionWatcher::Look);
        // Polls every 10 ms instead of waiting on a signal, because the question box runs its own
        // exec() inside the trigger call; the timer still fires from that nested event loop.
        FTimer.start(10);
    }

    QString text;
    // Stays NoButton until a box has been answered, and also when Enter activated no button.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Only the first message box is recorded; any later modal window, a second box included, goes
    // to the closing branch.
    bool answered = false;

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && !answered) {
            answered = true;
            text = box->text();
            // Return activates the box's default button, so the recorded answer shows which button
            // is the default.
            QTest::keyClick(box, Qt::Key_Return);
            answer = box->clickedButton() ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
            // Ends the box if Enter left it open, so its exec() returns and the trigger call can
            // finish; the recorded answer keeps whatever Enter produced.
            if (box->isVisible())
                box->done(QMessageBox::No);
        } else if (answered && !modal->close() && FBus.InstrumentPresent()) {
            // Unplugging ends the work that made the window refuse, so a later tick's close() can
            // succeed; the presence check unplugs only once.
            FBus.UnplugInstrument();
        }
    }

    SimulatedBus& FBus;
    QTimer FTimer;
};

// Finds a child by object name anywhere under the form; when none exists it warns with the name
// and returns null.
template <typename T> T* Child(TForm3& form, const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    if (!child)
        qWarning("no %s", name);
    return child;
}

// Adds a row to a list and selects it.
void SelectNewRow(QTreeWidget* list, const QString& text) {
    // The list is passed to the item's constructor, so the list owns the row.
    auto* row = new QTreeWidgetItem(list, QStringList(text));
    row->setSelected(true);
}

} // namespace

class TestQuestions : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, so each row gets a fresh program folder and a bus with the
    // instrument plugged in.
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->PlugInstrument();
    }
    void cleanup() {
        // Windows go first because they were started on the bus, and the bus before the folder.
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    void enterAnswersNo_data() {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("question");
        // Shared by every row whose question is the same lost-results text.
        const QString lost =
            QStringLiteral("Предыдущие результаты текущего измерения будут потеряны. Продолжить?");

        QTest::newRow("full memory test")
            << Trigger([](TForm3& form) { Child<QAction>(form, "mnTestFull")->trigger(); })
            << QStringLiteral("Все данные будут удалены! Продолжить?");
        QTest::newRow("short memory test")
            << Trigger([](TForm3& form) { Child<QAction>(form, "mnTestShort")->trigger(); })
            << QStringLiteral("Все данные будут удалены! Продолжить?");
        QTest::newRow("new compression test")
            << Trigger([](TForm3& form) { form.Compression().sb_new_compressClick(); }) << lost;
        QTest::newRow("measurement history: delete") << Trigger([](TForm3& form) {
            TFLogHistory& history = form.Logs().History();
            history.Add_Items(QDir::current().filePath(QStringLiteral("files/logs/compres/01012024000000")),
                              ht_Compress, QStringLiteral("Нива"), 7, 0);
            history.show();
            // Ticks every checkable row so the delete has something to ask about.
            for (QTreeWidgetItemIterator it(history.findChild<QTreeWidget*>("ReportListCompres")); *it; ++it)
                if ((*it)->flags() & Qt::ItemIsUserCheckable)
                    (*it)->setCheckState(0, Qt::Checked);
            history.Del_cprsExecute();
        }) << QStringLiteral("Удалить с диска?");
        QTest::newRow("report history: delete") << Trigger([](TForm3& form) {
            Child<QAction>(form, "bt_report")->trigger();
            Child<QAction>(form, "acPdfExport")->trigger();
            auto* list = Child<QTreeWidget>(form, "ReportList");
            QTreeWidgetItem* group = list->topLevelItem(0);
            // Returning without a question leaves watcher.answered false, so the row fails after
            // the 10 s wait.
            if (!group || group->childCount() == 0) {
                qWarning("no report in the list");
                return;
            }
            group->child(0)->setSelected(true);
            QTest::keyRelease(list, Qt::Key_Delete);
        }) << QStringLiteral("Удалить 1 файл(а) с диска?");
        QTest::newRow("instrument's recording: new measurement")
            << Trigger([](TForm3& form) { form.Logs().LogSettings().sb_LogClearClick(); }) << lost;
        QTest::newRow("instrument's recording: another mode")
            << Trigger([](TForm3& form) { form.Logs().LogSettings().gb_modeChanging(1); })
            << QStringLiteral(
                   "При изменении режима, предыдущие результаты текущего измерения будут потеряны. "
                   "Изменить режим?");
        QTest::newRow("instrument's recording: another time")
            << Trigger([](TForm3& form) {
                   TFLogSettings& settings = form.Logs().LogSettings();
                   settings.i_log_mode = 1;
                   settings.findChild<QSpinBox*>("seTime")->setValue(20); // the instrument's is 10 s
                   settings.sb_time_write_okClick();
               })
            << QStringLiteral(
                   "При изменении времени, предыдущие результаты текущего измерения будут потеряны. "
                   "Изменить время?");
        QTest::newRow("sensor test: delete a profile") << Trigger([](TForm3& form) {
            TFrameSenserTest* page = &form.SensorTest();
            SelectNewRow(page->findChild<QTreeWidget*>("ProfileList"), QStringLiteral("Профиль"));
            page->profDelClick();
        }) << QStringLiteral("Удалить?");
        QTest::newRow("sensor test: delete setpoints") << Trigger([](TForm3& form) {
            TFrameSenserTest* page = &form.SensorTest();
            SelectNewRow(page->findChild<QTreeWidget*>("TestList"), QStringLiteral("100"));
            page->DeletePoints();
        }) << QStringLiteral("Удалить 1 пункт(ов)?");
    }
    void enterAnswersNo() {
        QFETCH(Trigger, trigger);
        QFETCH(QString, question);
        // The window is started before the watcher exists, so a box shown during start-up is not
        // mistaken for the row's question.
        TForm3& form = StartMainWindow(FWindows, *FBus);
        QuestionWatcher watcher(*FBus);
        trigger(form);
        QTRY_VERIFY_WITH_TIMEOUT(watcher.answered, 10000);
        // Waits until the window the question came from is closed as well, so no modal window is
        // left for the next row.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
        QCOMPARE(watcher.text, question);
        // No is recorded only if Enter pressed the No button, that is, No is the box's default.
        QCOMPARE(watcher.answer, QMessageBox::No);
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    // Declared after FClock because the bus is built with a pointer to it in init.
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

// Creates the application and runs init, each data row of enterAnswersNo, and cleanup.
QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
