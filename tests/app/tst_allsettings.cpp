// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AllSettings.h"
#include "core/LanguageDispatcher.h"
#include "core/SettingsStore.h"
#include "tests/common/TestFolder.h"
#include "app/Unit1.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

QString windowFile() {
    return SettingsFilePath(QString::fromLatin1(SettingsFiles::Window));
}

QString applicationFile() {
    return SettingsFilePath(QString::fromLatin1(SettingsFiles::Application));
}

QStringList readSettingsSection(const QString& file) {
    QStringList items;
    ReadItemsSection(file, QStringLiteral("settings"), items);
    return items;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

} // namespace

class TestAllSettings : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void roundTrip();
    void applicationFileDefaults_data();
    void applicationFileDefaults();
    void unknownLanguageFollowsSystem();
    void defaultFolderThatCannotBeCreatedIsEmpty();
};

void TestAllSettings::firstStart() {
    TestProgramFolder folder;
    QWidget mainWindow;
    TForm1 settings;
    settings.Edit1->setText(QStringLiteral("stale"));
    // Start from the language the system would not choose, so that following the system shows.
    LanguageDispatcher::instance().SetActiveLanguage(
        LanguageDispatcher::SystemLanguage() == LanguageDispatcher::Russian ? LanguageDispatcher::English
                                                                            : LanguageDispatcher::Russian);

    LoadAllSettings(mainWindow, settings);

    for (const char* sub :
         {"files/settings", "files/screenshot/pressure", "files/report/export", "files/report/history"})
        QVERIFY2(QDir(folder.filePath(QString::fromLatin1(sub))).exists(), sub);
    QCOMPARE(LanguageDispatcher::instance().ActiveLanguage(), LanguageDispatcher::SystemLanguage());
    QCOMPARE(settings.seXTime->value(), 10);
    QCOMPARE(settings.Edit1->text(), folder.filePath(QStringLiteral("files/screenshot/pressure/")));
    QCOMPARE(settings.edExportPatch->text(), folder.filePath(QStringLiteral("files/report/export/")));
    QCOMPARE(settings.edReportHistory->text(), folder.filePath(QStringLiteral("files/report/history/")));
    QCOMPARE(settings.edCompName->text(), QString());
    QCOMPARE(settings.CompLogoPatch, QString());
    QVERIFY(!mainWindow.isMaximized());
}

void TestAllSettings::roundTrip() {
    TestProgramFolder folder;
    {
        QWidget mainWindow;
        mainWindow.resize(1300, 700);
        mainWindow.setWindowState(Qt::WindowMaximized);
        TForm1 settings;
        settings.edCompName->setText(QStringLiteral("ООО «Вардо»"));
        settings.edCompAdress->setText(QStringLiteral("Адрес"));
        settings.edCompEmail->setText(QStringLiteral("mail@example.org"));
        settings.edCompPhone->setText(QStringLiteral("+7 000"));
        settings.edIspolnFirstName->setText(QStringLiteral("Иванов"));
        settings.edIspolnName->setText(QStringLiteral("Иван"));
        settings.edIspolnOtch->setText(QStringLiteral("Иванович"));
        settings.CompLogoPatch = QStringLiteral("/logo/.jpg");
        settings.seXTime->setValue(25);
        settings.Edit1->setText(QStringLiteral("/shots"));
        settings.edExportPatch->setText(QStringLiteral("/pdf"));
        settings.edReportHistory->setText(QStringLiteral("/history"));
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);

        SaveAllSettings(mainWindow, settings);

        const QStringList window = readSettingsSection(windowFile());
        QCOMPARE(window.size(), 6);
        QCOMPARE(window.at(0), QStringLiteral("2"));
        QCOMPARE(window.mid(1, 2), (QStringList{"1300", "700"}));
        QCOMPARE(window.at(5), QStringLiteral("2"));
        QCOMPARE(readSettingsSection(applicationFile()),
                 (QStringList{"ООО «Вардо»", "Адрес", "mail@example.org", "+7 000", "Иванов", "Иван",
                              "Иванович", "/logo/.jpg", "25", "/shots", "/pdf", "/history"}));
    }

    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    QWidget mainWindow;
    TForm1 settings;
    LoadAllSettings(mainWindow, settings);
    QVERIFY(mainWindow.isMaximized());
    QCOMPARE(mainWindow.size(), QSize(1300, 700));
    QCOMPARE(LanguageDispatcher::instance().ActiveLanguage(), int(LanguageDispatcher::English));
    const QStringList loaded{settings.edCompName->text(),        settings.edCompAdress->text(),
                             settings.edCompEmail->text(),       settings.edCompPhone->text(),
                             settings.edIspolnFirstName->text(), settings.edIspolnName->text(),
                             settings.edIspolnOtch->text(),      settings.CompLogoPatch,
                             settings.seXTime->text(),           settings.Edit1->text(),
                             settings.edExportPatch->text(),     settings.edReportHistory->text()};
    QCOMPARE(loaded, readSettingsSection(applicationFile()));

    // A normal window stores state 0 and its place, and a maximised one loads as normal again.
    QWidget normal;
    normal.resize(1100, 650);
    normal.move(40, 30);
    SaveAllSettings(normal, settings);
    QCOMPARE(readSettingsSection(windowFile()), (QStringList{"0", "1100", "650", "40", "30", "2"}));
    QWidget reloaded;
    reloaded.setWindowState(Qt::WindowMaximized);
    LoadAllSettings(reloaded, settings);
    QVERIFY(!reloaded.isMaximized());
    QCOMPARE(reloaded.size(), QSize(1100, 650));
    QCOMPARE(reloaded.pos(), QPoint(40, 30));
}

void TestAllSettings::applicationFileDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("companyName");
    QTest::addColumn<int>("sweep");
    QTest::addColumn<QString>("screenshots"); // relative to the program folder
    QTest::addColumn<bool>("keptAsBad");

    const QString defaultShots = QStringLiteral("files/screenshot/pressure/");
    QTest::newRow("emptied folder returns to default")
        << QByteArray("<head><settings><item>Имя</item><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>30</item><item></item></settings></head>")
        << QStringLiteral("Имя") << 30 << defaultShots << false;
    QTest::newRow("sweep not a decimal integer")
        << QByteArray("<head><settings><item>Имя</item><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>3O</item><item>/shots</item></settings></head>")
        << QStringLiteral("Имя") << 10 << QStringLiteral("/shots") << false;
    QTest::newRow("sweep of no time")
        << QByteArray("<head><settings><item/><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>0</item></settings></head>")
        << QString() << 10 << defaultShots << false;
    QTest::newRow("short section") << QByteArray("<head><settings><item>Имя</item></settings></head>")
                                   << QStringLiteral("Имя") << 10 << defaultShots << false;
    QTest::newRow("not well-formed") << QByteArray("<head><settings><item>Имя</item>") << QString() << 10
                                     << defaultShots << true;
}

void TestAllSettings::applicationFileDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(QString, companyName);
    QFETCH(int, sweep);
    QFETCH(QString, screenshots);
    QFETCH(bool, keptAsBad);
    TestProgramFolder folder;
    writeFile(applicationFile(), content);

    QWidget mainWindow;
    TForm1 settings;
    settings.edCompName->setText(QStringLiteral("before"));
    settings.seXTime->setValue(77);
    LoadAllSettings(mainWindow, settings);

    QCOMPARE(settings.edCompName->text(), companyName);
    QCOMPARE(settings.seXTime->value(), sweep);
    const QString expectedShots =
        screenshots.startsWith(QLatin1Char('/')) ? screenshots : folder.filePath(screenshots);
    QCOMPARE(settings.Edit1->text(), expectedShots);
    QCOMPARE(QFile::exists(applicationFile() + QStringLiteral(".bad")), keptAsBad);
    if (keptAsBad) {
        // The next save writes a fresh file and the broken one stays beside it.
        SaveAllSettings(mainWindow, settings);
        QCOMPARE(readSettingsSection(applicationFile()).size(), 12);
        QFile bad(applicationFile() + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), content);
    }
}

void TestAllSettings::unknownLanguageFollowsSystem() {
    TestProgramFolder folder;
    for (const QByteArray& language : {QByteArray("7"), QByteArray("0"), QByteArray("en")}) {
        writeFile(windowFile(), "<head><settings><item>0</item><item>800</item><item>600</item><item>5</item>"
                                "<item>6</item><item>" +
                                    language + "</item></settings></head>");
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::SystemLanguage() ==
                                                                 LanguageDispatcher::Russian
                                                             ? LanguageDispatcher::English
                                                             : LanguageDispatcher::Russian);
        QWidget mainWindow;
        TForm1 settings;
        LoadAllSettings(mainWindow, settings);
        QCOMPARE(LanguageDispatcher::instance().ActiveLanguage(), LanguageDispatcher::SystemLanguage());
        QCOMPARE(mainWindow.size(), QSize(800, 600));
    }
}

void TestAllSettings::defaultFolderThatCannotBeCreatedIsEmpty() {
    TestProgramFolder folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("files/report"))));
    writeFile(folder.filePath(QStringLiteral("files/report/export")), "a file in the way");

    QWidget mainWindow;
    TForm1 settings;
    settings.edExportPatch->setText(QStringLiteral("before"));
    LoadAllSettings(mainWindow, settings);
    QCOMPARE(settings.edExportPatch->text(), QString());
    QCOMPARE(settings.edReportHistory->text(), folder.filePath(QStringLiteral("files/report/history/")));
}

QTEST_MAIN(TestAllSettings)
#include "tst_allsettings.moc"
