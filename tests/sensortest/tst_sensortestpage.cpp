// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor-test page: setpoints added through the editor, a run of three points with the chart's
// deviations and labels, the tolerance band, releasing and restarting, a value that is not a number,
// saving under a name that is taken, opening a profile, deleting rows.
#include "sensortest/DeviationChart.h"
#include "sensortest/FormEditor.h"
#include "sensortest/FrameSenserTest.h"
#include "sensortest/TestReport.h"
#include "tests/common/TestFolder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestSensorTestPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FPage = std::make_unique<TFrameSenserTest>();
        FAsked.clear();
        FWarned.clear();
        FAnswers.clear();
        FProposed.clear();
        FPage->Ask = [this](const QString&, const QString& text) {
            FAsked << text;
            return !FAnswers.isEmpty() && FAnswers.takeFirst();
        };
        FPage->Warn = [this](const QString&, const QString& text) { FWarned << text; };
        FPage->GetCurSense = [] { return (2u << 24) | (1u << 16) | 1800u; };
        FPage->SetSenserFromValue = [this](uint32_t code) { FSelected = code; };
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
        QCOMPARE(chart.points, (QList<QPair<QString, double>>{{"100(98)", -2}, {"200(203)", 3}, {"300(300)", 0}}));
        QCOMPARE(chart.bottomMax, 2.0);
        QCOMPARE(Column(1), QStringList({"98", "203", "300"}));
        QVERIFY(!Button("btTestStart")->isChecked());
        QVERIFY(!FPage->findChild<QPushButton*>("sbSaveDataTest")->isEnabled());
        QVERIFY(Text("lbMes").isEmpty());
        // The tolerance sets the vertical band; the point at +3 lies outside a band of 2.
        FPage->findChild<QSpinBox*>("sSpinEdit1")->setValue(2);
        QCOMPARE(FPage->Chart().Data().leftMin, -2.0);
        QCOMPARE(FPage->Chart().Data().leftMax, 2.0);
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
        QCOMPARE(Column(1), QStringList({"-4", "0"}));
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

private:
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
};

QTEST_MAIN(TestSensorTestPage)
#include "tst_sensortestpage.moc"
