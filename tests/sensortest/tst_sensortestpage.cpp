// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor-test page: setpoints added through the editor, a run of three points with the chart's
// deviations and labels, the tolerance band, releasing and restarting, a value that is not a number,
// saving under a name that is taken, opening a profile, deleting rows; no reading without a current one,
// the run ended by any change of its list, the verdict and a point taken again, the stored profiles on
// the first visit, the sensor a profile keeps, saves refused or failed, the language switched during a
// run, and columns that hold their texts.
#include "core/LanguageDispatcher.h"
#include "sensortest/DeviationChart.h"
#include "sensortest/FormEditor.h"
#include "sensortest/FrameSenserTest.h"
#include "sensortest/TestReport.h"
#include "tests/common/TestFolder.h"
#include "tests/sensortest/SqliteFault.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <qcustomplot.h>

class TestSensorTestPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Every profile store of the page is opened afterwards: its statements can be made to fail.
        sqlite_fault::Install();
    }
    void init() {
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        FFolder = std::make_unique<TestProgramFolder>();
        FAsked.clear();
        FWarned.clear();
        FAnswers.clear();
        FProposed.clear();
        FSense = (2u << 24) | (1u << 16) | 1800u;
        MakePage();
        FPage->show();
    }
    void cleanup() {
        FPage.reset();
        FFolder.reset();
    }

    // Three setpoints, readings 98, 203 and 300: the deviations and labels on the chart, the readings
    // in the list, and the run over after the third.
    void threePoints() {
        AddSetpoints({"100", "200", "300"});
        Start();
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 100"));
        for (int reading : {98, 203, 300})
            Save(reading);
        const DeviationChartData chart = FPage->Chart().Data();
        // Against the tolerance of 1 the first two lie outside it.
        QCOMPARE(chart.points,
                 (QList<DeviationPoint>{
                     {0, "100(98)", -2, true}, {1, "200(203)", 3, true}, {2, "300(300)", 0, false}}));
        QCOMPARE(chart.bottomMax, 2.0);
        QCOMPARE(Column(1), QStringList({"98", "203", "300"}));
        QVERIFY(!Button("btTestStart")->isChecked());
        QVERIFY(!FPage->findChild<QPushButton*>("sbSaveDataTest")->isEnabled());
        QVERIFY(Text("lbMes").isEmpty());
        // The tolerance sets the band; the point at +3 lies outside a band of 2, and the vertical range
        // widens to keep it on the chart.
        FPage->findChild<QSpinBox*>("sSpinEdit1")->setValue(2);
        const DeviationChartData banded = FPage->Chart().Data();
        QCOMPARE(banded.tolerance, 2.0);
        QVERIFY2(banded.leftMax > 3 && banded.leftMin < -3, qPrintable(QString::number(banded.leftMax)));
        QCOMPARE(banded.points[0].outside, false);
        QCOMPARE(banded.points[1].outside, true);
    }

    // Released midway and pressed again: back at the first setpoint, the readings taken stay.
    void releaseAndRestart() {
        AddSetpoints({"10", "20"});
        Start();
        Save(-4);
        QCOMPARE(Text("sLabel2"), QStringLiteral("-4"));
        Button("btTestStart")->click();
        QCOMPARE(FPage->FCurentIndex, 0);
        QVERIFY(Text("lbMes").isEmpty());
        Start();
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 10"));
        // The second setpoint has no reading: none is shown for it.
        QCOMPARE(Column(1), QStringList({"-4", ""}));
        QCOMPARE(FPage->Chart().PointCount(), 0);
    }

    // No setpoints: the toggle stays up with the message; a setpoint that is not a number: the row
    // named, the run stays at it, no point.
    void notRunnable() {
        FPage->findChild<QToolButton*>("sbNew")->click();
        Start();
        QVERIFY(!Button("btTestStart")->isChecked());
        QCOMPARE(Text("lbMes"), QStringLiteral("Нет ни одного заданого значения для теста."));
        AddSetpoints({""});
        Start();
        Save(50);
        QCOMPARE(FWarned.size(), 1);
        QVERIFY2(FWarned[0].contains(QStringLiteral("Строка 1")), qPrintable(FWarned[0]));
        QCOMPARE(FPage->FCurentIndex, 0);
        QCOMPARE(FPage->Chart().PointCount(), 0);
        QCOMPARE(Column(1), QStringList({"50"}));
    }

    // Save as a name that is taken: No abandons the save; Yes asks again with the name entered.
    // Opening a profile selects its sensor and sets its tolerance.
    void saveAsAndOpen() {
        AddSetpoints({"5", "007"});
        FPage->findChild<QSpinBox*>("sSpinEdit1")->setValue(7);
        Answer({"Рейка"});
        FPage->findChild<QToolButton*>("btSaveAs")->click();
        QCOMPARE(Text("lbProfile"), QStringLiteral("Рейка"));

        Answer({"Рейка"});
        FAnswers = {false};
        FPage->findChild<QToolButton*>("btSaveAs")->click();
        QCOMPARE(FAsked, QStringList({QStringLiteral("Такое имя уже есть в базе! Задать имя заново?")}));
        QCOMPARE(FPage->Store()->GetProfils().size(), 1);

        Answer({"Рейка", "Рейка 2"});
        FAnswers = {true};
        FPage->findChild<QToolButton*>("btSaveAs")->click();
        QCOMPARE(FProposed.last(), QStringLiteral("Рейка"));
        QCOMPARE(Text("lbProfile"), QStringLiteral("Рейка 2"));
        QCOMPARE(FPage->Store()->GetProfils().size(), 2);

        FPage->findChild<QToolButton*>("sbNew")->click();
        FPage->findChild<QSpinBox*>("sSpinEdit1")->setValue(1);
        FPage->findChild<QToolButton*>("sbOpen")->click();
        auto* profiles = FPage->findChild<QTreeWidget*>("ProfileList");
        QCOMPARE(profiles->topLevelItemCount(), 2);
        QCOMPARE(profiles->topLevelItem(0)->text(1), QStringLiteral("1800 бар"));
        QCOMPARE(profiles->topLevelItem(0)->text(2), QStringLiteral("DENSO"));
        profiles->topLevelItem(0)->setSelected(true);
        FPage->OpenProfile();
        QCOMPARE(Column(0), QStringList({"5", "007"}));
        QCOMPARE(FPage->findChild<QSpinBox*>("sSpinEdit1")->value(), 7);
        QCOMPARE(FPage->Chart().Data().leftMin, -7.0);
        QCOMPARE(FSelected, (2u << 24) | (1u << 16) | 1800u);
    }

    // Delete on the first two selected rows removes both after asking.
    void deleteRows() {
        AddSetpoints({"1", "2", "3"});
        auto* list = FPage->findChild<QTreeWidget*>("TestList");
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(1)->setSelected(true);
        FAnswers = {true};
        QTest::keyRelease(list, Qt::Key_Delete);
        QCOMPARE(FAsked, QStringList({QStringLiteral("Удалить 2 пункт(ов)?")}));
        QCOMPARE(Column(0), QStringList({"3"}));
    }

    // Without a current reading there is nothing to take: none before the first, none once the instrument
    // stopped giving one (a stale 812 is neither shown nor stored); the next reading is the one taken.
    void noReadingNoSave() {
        AddSetpoints({"800", "900"});
        Start();
        QVERIFY(Text("sLabel2").isEmpty());
        QVERIFY(!SaveButton()->isEnabled());
        FPage->WMTestPressure(812);
        QCOMPARE(Text("sLabel2"), QStringLiteral("812"));
        QVERIFY(SaveButton()->isEnabled());
        FPage->WMTestPressureLost();
        QVERIFY(Text("sLabel2").isEmpty());
        QVERIFY(!SaveButton()->isEnabled());
        FPage->sbSaveDataTestClick();
        QCOMPARE(Column(1), QStringList({"", ""}));
        QCOMPARE(FPage->Chart().PointCount(), 0);
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 800"));
        Save(805);
        QCOMPARE(Column(1), QStringList({"805", ""}));
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 900"));
    }

    // Any change of the list while the run goes on ends it: the toggle comes up, SAVE goes off and says
    // why; no later SAVE lands in a row, the chart and the report show the rows as they are, and the next
    // start prompts for the first row of the list.
    void listChangesEndTheRun_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("setpoints"); // the list afterwards
        QTest::addColumn<QStringList>("points");    // the chart's labels afterwards
        QTest::newRow("another profile opened") << "open" << QStringList{"5", "6"} << QStringList{};
        QTest::newRow("new profile") << "new" << QStringList{} << QStringList{};
        QTest::newRow("row deleted") << "delete" << QStringList{"100", "300"} << QStringList{"100(98)"};
        QTest::newRow("setpoint added")
            << "add" << QStringList{"100", "200", "300", "400"} << QStringList{"100(98)"};
        QTest::newRow("taken setpoint edited") << "edit" << QStringList{"150", "200", "300"} << QStringList{};
        QTest::newRow("next setpoint edited")
            << "edit next" << QStringList{"100", "250", "300"} << QStringList{"100(98)"};
    }
    void listChangesEndTheRun() {
        QFETCH(QString, change);
        QFETCH(QStringList, setpoints);
        QFETCH(QStringList, points);
        const QStringList other{"5", "6"};
        FPage->Store()->AddProfile(QStringLiteral("Другой"), &other, TPRSetting::Create("DENSO", FSense, 3));
        AddSetpoints({"100", "200", "300"});
        Start();
        Save(98);
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 200"));
        // A reading stays there all along: what stops SAVE is the list.
        FPage->WMTestPressure(203);

        if (change == QLatin1String("open")) {
            Open(QStringLiteral("Другой"));
        } else if (change == QLatin1String("new")) {
            FPage->findChild<QToolButton*>("sbNew")->click();
        } else if (change == QLatin1String("delete")) {
            Select(1);
            FAnswers = {true};
            FPage->findChild<QToolButton*>("btDelete")->click();
        } else if (change == QLatin1String("add")) {
            Answer({"400"});
            FPage->findChild<QToolButton*>("sSpeedButton2")->click();
        } else {
            const bool next = change == QLatin1String("edit next");
            Select(next ? 1 : 0);
            Answer({next ? "250" : "150"});
            FPage->findChild<QToolButton*>("sSpeedButton1")->click();
        }

        QVERIFY(!Button("btTestStart")->isChecked());
        QVERIFY(!SaveButton()->isEnabled());
        QCOMPARE(Text("lbMes"), QStringLiteral("Тест остановлен: список уставок изменен."));
        QCOMPARE(Column(0), setpoints);
        const QStringList readings = Column(1);
        FPage->sbSaveDataTestClick();
        QCOMPARE(Column(1), readings);
        QCOMPARE(Labels(), points);
        // The report has the rows as they are, a reading only where the chart has one.
        FPage->btReportClick();
        const QList<TReportData> data = FPage->Report().TestData;
        QCOMPARE(data.size(), setpoints.size());
        int measured = 0;
        for (const TReportData& row : data)
            measured += row.Measured ? 1 : 0;
        QCOMPARE(measured, points.size());

        if (setpoints.isEmpty())
            return;
        Start();
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: %1").arg(setpoints[0]));
        QVERIFY(SaveButton()->isEnabled());
        FPage->sbSaveDataTestClick();
        QCOMPARE(Column(1)[0], QStringLiteral("203"));
        QCOMPARE(Labels(), QStringList({setpoints[0] + QStringLiteral("(203)")}));
    }

    // Each taken point is marked against the tolerance, in the list and on the chart (whose axis reaches
    // the point outside), and the run ends with its verdict. A point is taken again by selecting its row,
    // during the run (which stays at its next setpoint) and after it (which changes the verdict).
    void verdictAndRetake() {
        AddSetpoints({"100", "200", "300"});
        FPage->findChild<QSpinBox*>("sSpinEdit1")->setValue(2);
        Start();
        Save(104);
        Select(0);
        QCOMPARE(Text("lbMes"), QStringLiteral("Повторное измерение. Установите давление на стенде: 100"));
        Save(100);
        QCOMPARE(FPage->FCurentIndex, 1);
        QCOMPARE(Text("lbMes"), QStringLiteral("Установите давление на стенде: 200"));
        QVERIFY(Text("lbVerdict").isEmpty());
        Save(205);
        Save(299);

        QVERIFY(!Button("btTestStart")->isChecked());
        QCOMPARE(Column(1), QStringList({"100", "205", "299"}));
        QCOMPARE(Column(2), QStringList({"0", "+5", "-1"}));
        auto* list = FPage->findChild<QTreeWidget*>("TestList");
        QCOMPARE(list->topLevelItem(0)->toolTip(2), QStringLiteral("В допуске"));
        QCOMPARE(list->topLevelItem(1)->toolTip(2), QStringLiteral("Вне допуска"));
        QCOMPARE(Text("lbVerdict"), QStringLiteral("Тест не пройден: вне допуска 1 из 3 точек"));
        QVERIFY(FPage->findChild<QLabel*>("lbVerdict")->isVisibleTo(FPage.get()));
        const DeviationChartData chart = FPage->Chart().Data();
        QCOMPARE(chart.points.size(), 3);
        QCOMPARE(chart.points[1].outside, true);
        QCOMPARE(chart.points[0].outside || chart.points[2].outside, false);
        QVERIFY2(chart.leftMax > 5, qPrintable(QString::number(chart.leftMax)));
        QCOMPARE(chart.tolerance, 2.0);

        QVERIFY(!SaveButton()->isEnabled());
        Select(1);
        QVERIFY(SaveButton()->isEnabled());
        QCOMPARE(Text("lbMes"), QStringLiteral("Повторное измерение. Установите давление на стенде: 200"));
        Save(201);
        QCOMPARE(Column(1), QStringList({"100", "201", "299"}));
        QCOMPARE(Text("lbVerdict"), QStringLiteral("Тест пройден: все точки в допуске"));
        QCOMPARE(Labels(), QStringList({"100(100)", "200(201)", "300(299)"}));
        QVERIFY(!SaveButton()->isEnabled());
        QVERIFY(Text("lbMes").isEmpty());
        FPage->btReportClick();
        QCOMPARE(FPage->Report().Tolerance, std::optional<int>(2));
        QCOMPARE(int(FPage->Report().Verdict().outcome()), int(TestVerdict::Passed));
    }

    // The profiles stored before are listed when the page is first shown.
    void storedProfilesOnFirstVisit() {
        FPage.reset();
        {
            TSensProfile store;
            const QStringList values{"1"};
            for (const char* name : {"Первый", "Второй", "Третий"})
                store.AddProfile(QString::fromUtf8(name), &values,
                                 TPRSetting::Create("BOSCH", 0x01010019, 1));
        }
        MakePage();
        auto* profiles = FPage->findChild<QTreeWidget*>("ProfileList");
        QCOMPARE(profiles->topLevelItemCount(), 0);
        FPage->show();
        QCOMPARE(profiles->topLevelItemCount(), 3);
    }

    // Saved again, an opened profile keeps its sensor whatever the main window's list shows, until the
    // user chooses a sensor there.
    void savedProfileKeepsItsSensor() {
        const uint32_t own = 0x010107D0; // BOSCH, 2000 bar
        const QStringList values{"100"};
        FPage->Store()->AddProfile(QStringLiteral("Рейка"), &values, TPRSetting::Create("BOSCH", own, 5));
        FSense = 0x01010019; // the list shows 25 bar
        Open(QStringLiteral("Рейка"));
        QCOMPARE(FSelected, own);
        FPage->findChild<QToolButton*>("sSpeedButton3")->click();
        QCOMPARE(StoredSense(QStringLiteral("Рейка")), own);
        FPage->SensorChosen();
        FPage->findChild<QToolButton*>("sSpeedButton3")->click();
        QCOMPARE(StoredSense(QStringLiteral("Рейка")), 0x01010019u);
        QVERIFY(FWarned.isEmpty());
    }

    // A profile without a sensor (no instrument, or a sensor of no maker) or without a name is refused
    // with a message, and nothing is stored.
    void refusedSaves_data() {
        QTest::addColumn<uint>("sense");
        QTest::addColumn<QString>("name"); // typed into the editor; none when it is not asked
        QTest::addColumn<QString>("message");
        const QString noSensor =
            QStringLiteral("Профиль не сохранен: не выбран датчик. Подключите прибор и выберите датчик.");
        QTest::newRow("no instrument") << 0u << QString() << noSensor;
        QTest::newRow("a sensor of no maker") << 0x00010019u << QString() << noSensor;
        QTest::newRow("empty name") << 0x01010019u << QStringLiteral("")
                                    << QStringLiteral("Профиль не сохранен: название не может быть пустым.");
    }
    void refusedSaves() {
        QFETCH(uint, sense);
        QFETCH(QString, name);
        QFETCH(QString, message);
        FSense = sense;
        AddSetpoints({"1"});
        const qsizetype asked = FProposed.size();
        if (!name.isNull())
            Answer({name});
        FPage->findChild<QToolButton*>("btSaveAs")->click();
        QCOMPARE(FWarned, QStringList({message}));
        QCOMPARE(FProposed.size() - asked, name.isNull() ? 0 : 1);
        QVERIFY(FPage->Store()->GetProfils().isEmpty());
        QVERIFY(Text("lbProfile").isEmpty());
    }

    // A save that failed leaves the page's name as it was, so the next Save asks for one again; a save
    // whose compaction failed took the name, and the message says the profile was saved.
    void failedSaveKeepsTheName() {
        AddSetpoints({"1", "2"});
        const qsizetype asked = FProposed.size();
        {
            sqlite_fault::Armed fault("INSERT");
            Answer({"Рейка"});
            FPage->findChild<QToolButton*>("btSaveAs")->click();
        }
        QVERIFY(Text("lbProfile").isEmpty());
        QCOMPARE(FWarned.size(), 1);
        QVERIFY2(FWarned[0].contains(QStringLiteral("Не удалось сохранить профиль «Рейка»")),
                 qPrintable(FWarned[0]));
        Answer({"Рейка"});
        FPage->findChild<QToolButton*>("sSpeedButton3")->click();
        QCOMPARE(FProposed.size() - asked, 2);
        QCOMPARE(Text("lbProfile"), QStringLiteral("Рейка"));
        QVERIFY(FPage->Store()->ProfileExcept(QStringLiteral("Рейка")));

        FWarned.clear();
        {
            sqlite_fault::Armed fault("VACUUM");
            Answer({"Рейка 2"});
            FPage->findChild<QToolButton*>("btSaveAs")->click();
        }
        QCOMPARE(Text("lbProfile"), QStringLiteral("Рейка 2"));
        QVERIFY(FPage->Store()->ProfileExcept(QStringLiteral("Рейка 2")));
        QCOMPARE(FWarned.size(), 1);
        QVERIFY2(FWarned[0].contains(QStringLiteral("«Рейка 2» сохранён")) &&
                     FWarned[0].contains(QStringLiteral("не удалось сжать")),
                 qPrintable(FWarned[0]));
    }

    // The instruction line, the marks and the verdict follow a language switch made during a run.
    void languageSwitchDuringARun() {
        AddSetpoints({"100", "200"});
        Start();
        Save(150);
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(Text("lbMes"), QStringLiteral("Set the bench pressure to 200"));
        QCOMPARE(FPage->findChild<QTreeWidget*>("TestList")->topLevelItem(0)->toolTip(2),
                 QStringLiteral("Outside tolerance"));
        Button("btTestStart")->click();
        QCOMPARE(Text("lbVerdict"), QStringLiteral("Failed: 1 of 2 points outside tolerance"));
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(Text("lbVerdict"), QStringLiteral("Тест не пройден: вне допуска 1 из 2 точек"));
    }

    // Every column is as wide as its heading and its widest text: a sensor of 2000 bar, a long name.
    void columnsHoldTheirTexts() {
        const QStringList values{"1000", "2000"};
        FPage->Store()->AddProfile(QStringLiteral("Рейка высокого давления, проверка после ремонта"), &values,
                                   TPRSetting::Create("BOSCH", 0x010107D0, 5));
        FPage->findChild<QToolButton*>("sbOpen")->click();
        auto* profiles = FPage->findChild<QTreeWidget*>("ProfileList");
        QCOMPARE(profiles->topLevelItem(0)->text(1), QStringLiteral("2000 бар"));
        Open(QStringLiteral("Рейка высокого давления, проверка после ремонта"));
        Start();
        Save(1998);
        for (QTreeWidget* list : {profiles, FPage->findChild<QTreeWidget*>("TestList")}) {
            for (int column = 0; column < list->columnCount(); ++column) {
                const int needed = std::max(list->header()->sectionSizeHint(column),
                                            static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
                QVERIFY2(list->header()->sectionSize(column) >= needed,
                         qPrintable(QStringLiteral("%1 column %2: %3 < %4")
                                        .arg(list->objectName())
                                        .arg(column)
                                        .arg(list->header()->sectionSize(column))
                                        .arg(needed)));
            }
        }
    }

    // Points too close for every label keep only those outside the band; a few points keep all.
    void crowdedLabels_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("labels");
        QTest::newRow("three points") << 3 << 3;
        QTest::newRow("300 points, 3 outside") << 300 << 3;
    }
    void crowdedLabels() {
        QFETCH(int, points);
        QFETCH(int, labels);
        FPage->resize(1200, 800);
        DeviationChart& chart = FPage->Chart();
        chart.SetBottomMax(points - 1);
        QList<DeviationPoint> list;
        for (int i = 0; i < points; ++i)
            list << DeviationPoint{i, QStringLiteral("1000(1001)"), i % 100 == 0 ? 30.0 : 1.0, i % 100 == 0};
        chart.SetPoints(list);
        int shown = 0;
        for (int i = 0; i < chart.Plot()->itemCount(); ++i)
            if (auto* text = qobject_cast<QCPItemText*>(chart.Plot()->item(i)))
                shown += text->visible() ? 1 : 0;
        QCOMPARE(shown, labels);
    }

private:
    void MakePage() {
        FPage = std::make_unique<TFrameSenserTest>();
        FPage->Ask = [this](const QString&, const QString& text) {
            FAsked << text;
            return !FAnswers.isEmpty() && FAnswers.takeFirst();
        };
        FPage->Warn = [this](const QString&, const QString& text) { FWarned << text; };
        FPage->GetCurSense = [this] { return FSense; };
        FPage->SetSenserFromValue = [this](uint32_t code) { FSelected = code; };
    }
    // Opens the stored profile of that name from the list.
    void Open(const QString& name) {
        FPage->findChild<QToolButton*>("sbOpen")->click();
        auto* profiles = FPage->findChild<QTreeWidget*>("ProfileList");
        const QList<QTreeWidgetItem*> rows = profiles->findItems(name, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        profiles->clearSelection();
        rows.first()->setSelected(true);
        FPage->OpenProfile();
    }
    void Select(int row) {
        auto* list = FPage->findChild<QTreeWidget*>("TestList");
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
    }
    uint32_t StoredSense(const QString& name) {
        QStringList values;
        TPRSetting settings;
        FPage->Store()->GetProfile(name, values, settings);
        return settings.SenseRange;
    }
    QStringList Labels() const {
        QStringList labels;
        for (const DeviationPoint& point : FPage->Chart().Data().points)
            labels << point.label;
        return labels;
    }
    QPushButton* SaveButton() const { return FPage->findChild<QPushButton*>("sbSaveDataTest"); }
    // The editor's answers, in order, each typed into the box before it is confirmed.
    void Answer(const QStringList& texts) {
        auto* timer = new QTimer(FPage.get());
        auto left = std::make_shared<QStringList>(texts);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, timer, [this, timer, left] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || left->isEmpty())
                return;
            auto* box = dialog->findChild<QLineEdit*>("Setpoint");
            FProposed << box->text();
            box->setText(left->takeFirst());
            dialog->accept();
            if (left->isEmpty())
                timer->deleteLater();
        });
        timer->start();
    }
    void AddSetpoints(const QStringList& values) {
        FPage->findChild<QToolButton*>("sbNew")->click();
        for (const QString& value : values) {
            Answer({value});
            FPage->findChild<QToolButton*>("sSpeedButton2")->click();
        }
        QCOMPARE(Column(0), values);
    }
    void Start() {
        QToolButton* start = Button("btTestStart");
        if (start->isChecked())
            start->click();
        start->click();
    }
    void Save(int reading) {
        FPage->WMTestPressure(reading);
        FPage->findChild<QPushButton*>("sbSaveDataTest")->click();
    }
    QToolButton* Button(const char* name) const { return FPage->findChild<QToolButton*>(name); }
    QString Text(const char* name) const { return FPage->findChild<QLabel*>(name)->text(); }
    QStringList Column(int column) const {
        auto* list = FPage->findChild<QTreeWidget*>("TestList");
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    std::unique_ptr<TFrameSenserTest> FPage;
    QStringList FAsked, FWarned, FProposed;
    QList<bool> FAnswers;
    uint32_t FSelected = 0;
    uint32_t FSense = 0; // the sensor the main window shows
};

QTEST_MAIN(TestSensorTestPage)
#include "tst_sensortestpage.moc"
