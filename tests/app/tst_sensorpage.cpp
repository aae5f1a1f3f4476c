// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor-test page in the main window: the live poll's reading reaches it and leaves with the
// instrument, a saved profile takes the main window's sensor and selects it again when opened (for good,
// a poll under way notwithstanding), and the test's report exports to PDF from its preview as every
// report does.
#include "app/ProgramWindows.h"
#include "app/Unit2.h"
#include "core/LanguageDispatcher.h"
#include "core/ProgramSettings.h"
#include "device/DeviceLink.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "live/SensorSelection.h"
#include "reports/ReportPrewiew.h"
#include "reports/ReportsView.h"
#include "sensortest/FrameSenserTest.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "tests/common/TestFolder.h"
#include "tests/reports/PdfTools.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestSensorPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FBus->WithInstrument([](SimInstrument& sim) {
            sim.SetSignal(SimInstrument::Signal::Constant);
            sim.SetConstantPressure(-7);
        });
        FBus->PlugInstrument();
    }
    void cleanup() {
        FWindows.reset();
        FBus.reset();
        FFolder.reset();
    }

    void readingAndSensor() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Link().WaitIdle(5000));
        TFrameSenserTest* page = &form.SensorTest();

        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(form.Link().WaitIdle(5000));
        QCOMPARE(page->findChild<QLabel*>("sLabel2")->text(), QStringLiteral("-7"));

        // The sensor chosen now is what a profile stores, and what opening it selects again.
        auto* sensors = form.findChild<QComboBox*>("SenseList");
        QVERIFY(sensors->count() > 3);
        sensors->setCurrentIndex(3);
        const uint32_t code = page->GetCurSense();
        QCOMPARE(code, form.Live().Sensors().GetCurSense());
        sensors->setCurrentIndex(1);
        page->SetSenserFromValue(code);
        QVERIFY(form.Link().WaitIdle(5000));
        QCOMPARE(sensors->currentIndex(), 3);
    }

    // Unplugged during a run, the instrument takes its reading along: the page shows none and SAVE is
    // off until it is back.
    void readingLeavesWithTheInstrument() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        TFrameSenserTest* page = ShowPage(form);
        Open(page, StoreProfile(page, QStringLiteral("Рейка"), {"800", "900"}, 0x01010708u, 20));
        page->findChild<QToolButton*>("btTestStart")->click();
        Poll(form, 812);
        auto* save = page->findChild<QPushButton*>("sbSaveDataTest");
        QCOMPARE(page->findChild<QLabel*>("sLabel2")->text(), QStringLiteral("812"));
        QVERIFY(save->isEnabled());

        FBus->UnplugInstrument();
        QVERIFY(form.Link().WaitIdle(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!form.Link().Connected(), 5000);
        QVERIFY(page->findChild<QLabel*>("sLabel2")->text().isEmpty());
        QVERIFY(!save->isEnabled());
        save->click();
        QVERIFY(page->findChild<QTreeWidget*>("TestList")->topLevelItem(0)->text(1).isEmpty());

        FBus->PlugInstrument();
        QVERIFY(form.Link().WaitIdle(5000));
        QTRY_VERIFY_WITH_TIMEOUT(form.Link().Connected(), 5000);
        Poll(form, 801);
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(page->findChild<QTreeWidget*>("TestList")->topLevelItem(0)->text(1), QStringLiteral("801"));
    }

    // Opening a profile selects its sensor for good, though a poll whose reads went out before the
    // selection answers after it; the instrument follows, and the profile saved again keeps its sensor.
    void openedProfileSelectsItsSensor() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        auto* sensors = form.findChild<QComboBox*>("SenseList");
        Poll(form, 10);
        Poll(form, 10);
        QVERIFY(sensors->count() > 3);
        const int before = sensors->currentIndex();
        const int target = before == 3 ? 2 : 3;
        const uint32_t code = form.Live().State.CurSenseMaker == 1
                                  ? form.Live().State.BoschTable.value(target)
                                  : form.Live().State.DensoTable.value(target);
        QVERIFY(code != 0);
        TFrameSenserTest* page = ShowPage(form);
        Open(page, StoreProfile(page, QStringLiteral("Рейка"), {"100"}, code, 5));
        form.Live().Poll().Timer2Timer();
        QVERIFY(form.Link().WaitIdle(5000));
        Poll(form, 10);
        Poll(form, 10);
        QCOMPARE(sensors->currentIndex(), target);
        QCOMPARE(form.Live().Sensors().GetCurSense(), code);
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.SenseIndex(); }), target);

        page->findChild<QToolButton*>("sSpeedButton3")->click();
        QStringList values;
        TPRSetting settings;
        page->Store()->GetProfile(QStringLiteral("Рейка"), values, settings);
        QCOMPARE(settings.SenseRange, code);
    }

    // The test's report exports to PDF from its preview as the compression report does: a file named
    // after the moment in the export folder, listed with the reports, with the verdict in it.
    void reportExportsToPdf() {
        TForm3& form = StartMainWindow(FWindows, *FBus);
        TFrameSenserTest* page = ShowPage(form);
        Open(page, StoreProfile(page, QStringLiteral("Рейка"), {"100", "200"}, 0x01010708u, 5));
        page->findChild<QLineEdit*>("edNumberSense")->setText(QStringLiteral("SN-4711"));
        page->findChild<QToolButton*>("btTestStart")->click();
        auto* save = page->findChild<QPushButton*>("sbSaveDataTest");
        Poll(form, 103);
        save->click();
        Poll(form, 190);
        save->click();
        QVERIFY(!page->findChild<QToolButton*>("btTestStart")->isChecked());

        TFReportPrew& preview = form.Reports().Preview();
        bool pdfButton = false;
        QTimer::singleShot(0, &preview, [&] {
            auto* button = preview.findChild<QToolButton*>(QStringLiteral("ButtPdfExport"));
            pdfButton = button->isVisible();
            button->click();
            preview.reject();
        });
        QTimer::singleShot(10000, &preview, &QDialog::reject); // never hang on a window left open
        page->findChild<QToolButton*>("btReport")->click();
        QVERIFY(pdfButton);

        const QString pdf = form.Reports().LastPdf();
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(QFileInfo(pdf).absolutePath(), QDir(form.Settings().ExportFolder()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.pdf$"))
                     .match(QFileInfo(pdf).fileName())
                     .hasMatch(),
                 qPrintable(pdf));
        QStringList rows;
        auto* list = form.findChild<QTreeWidget*>("ReportList");
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int r = 0; r < list->topLevelItem(g)->childCount(); ++r)
                rows << list->topLevelItem(g)->child(r)->text(0);
        QCOMPARE(rows, QStringList({QStringLiteral("Тест датчика SN-4711 ") + QFileInfo(pdf).fileName()}));
        QString failure;
        const QStringList text = pdf::Pages(pdf, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(text.size(), 1);
        QVERIFY2(text[0].contains(QStringLiteral("Тест не пройден: вне допуска 1 из 2 точек")),
                 qPrintable(text[0]));
        QVERIFY2(text[0].contains(QStringLiteral("Страница 1 из 1")), qPrintable(text[0]));
        QCOMPARE(pdf::InfoField(pdf::Info(pdf, &failure), QStringLiteral("Author")),
                 QStringLiteral("Вардо VX1"));
    }

private:
    // One tick of the live poll with the instrument reading value.
    void Poll(TForm3& form, int value) {
        FBus->WithInstrument([value](SimInstrument& sim) { sim.SetConstantPressure(value); });
        FClock.Advance(50);
        form.Live().Poll().Timer2Timer();
        QVERIFY(form.Link().WaitIdle(5000));
    }
    TFrameSenserTest* ShowPage(TForm3& form) {
        form.findChild<QToolButton*>("sSpeedButton5")->click();
        auto* page = form.findChild<TFrameSenserTest*>("FrameSenserTest1");
        page->Ask = [](const QString&, const QString&) { return false; };
        page->Warn = [](const QString& caption, const QString& text) { qWarning() << caption << text; };
        return page;
    }
    QString StoreProfile(TFrameSenserTest* page, const QString& name, const QStringList& values,
                         uint32_t code, int tolerance) {
        const QString problem = page->Store()->AddProfile(
            name, &values, TPRSetting::Create(QStringLiteral("BOSCH"), code, tolerance));
        if (!problem.isEmpty())
            qWarning() << problem;
        return name;
    }
    void Open(TFrameSenserTest* page, const QString& name) {
        page->findChild<QToolButton*>("sbOpen")->click();
        auto* profiles = page->findChild<QTreeWidget*>("ProfileList");
        const QList<QTreeWidgetItem*> rows = profiles->findItems(name, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        rows.first()->setSelected(true);
        page->OpenProfile();
    }

    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestSensorPage)
#include "tst_sensorpage.moc"
