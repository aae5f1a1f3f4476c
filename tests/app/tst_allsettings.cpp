// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AllSettings.h"
#include "app/ProgramWindows.h"
#include "core/LanguageDispatcher.h"
#include "core/SettingsStore.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/TestFolder.h"
#include "app/Unit1.h"
#include "app/Unit2.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// This file holds six items: window state, width, height, left, top and language, as roundTrip
// reads them.
QString windowFile() {
    return SettingsFilePath(QString::fromLatin1(SettingsFiles::Window));
}

// This file holds twelve items: the workshop's name, address, e-mail and phone, the executor's
// three names, the logo path, the sweep time, and the screenshot, export and history folders.
QString applicationFile() {
    return SettingsFilePath(QString::fromLatin1(SettingsFiles::Application));
}

// Reads the items of the "settings" section in file order. The tests compare these positions
// against the values that were set.
QStringList readSettingsSection(const QString& file) {
    QStringList items;
    ReadItemsSection(file, QStringLiteral("settings"), items);
    return items;
}

// A failed open marks the test as failed and returns from this helper only. The calling test then
// goes on with its next statement.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

} // namespace

// Each slot with a _data companion runs once for every row added there. Every test makes its own
// TestProgramFolder, so the settings files start empty.
class TestAllSettings : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void roundTrip();
    void applicationFileDefaults_data();
    void applicationFileDefaults();
    void unknownLanguageFollowsSystem();
    void defaultFolderThatCannotBeCreatedIsEmpty();
    void saveGoesOnPastAFailedFile_data();
    void saveGoesOnPastAFailedFile();
    void storedFolders_data();
    void storedFolders();
    void fileOfTheWindowsProgram();
    void windowGeometryFitted_data();
    void windowGeometryFitted();
    void windowGeometryLoadedOntoAScreen_data();
    void windowGeometryLoadedOntoAScreen();
    void dialogMadeOnFirstUse_data();
    void dialogMadeOnFirstUse();
};

// With no settings files, loading creates the default folders, follows the system language, sets
// the sweep time to 10 and fills each folder with its default ending in a slash. Edit1 is first
// set to "stale" to show that loading overwrites the field instead of keeping it.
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

// The first block saves from one set of widgets and the second loads into fresh ones, so the
// values can only have come through the files.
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

        // The first item is the state written for the maximised window. The last item is the
        // language set just before the save.
        const QStringList window = readSettingsSection(windowFile());
        QCOMPARE(window.size(), 6);
        QCOMPARE(window.at(0), QStringLiteral("2"));
        // A maximised window still reports the size given by resize, 1300x700, and that size is
        // stored as the second and third items.
        QCOMPARE(window.mid(1, 2), (QStringList{"1300", "700"}));
        QCOMPARE(window.at(5), QStringLiteral("2"));
        QCOMPARE(readSettingsSection(applicationFile()),
                 (QStringList{"ООО «Вардо»", "Адрес", "mail@example.org", "+7 000", "Иванов", "Иван",
                              "Иванович", "/logo/.jpg", "25", "/shots", "/pdf", "/history"}));
    }

    // Switching to Russian before loading proves that the English value really comes back from the
    // window file.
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
    // The twelve texts must match the stored items. seXTime->text() yields "25" as it was written.
    QCOMPARE(loaded, readSettingsSection(applicationFile()));

    // A normal window stores state 0 and its place, and a maximised one loads as normal again.
    QWidget normal;
    normal.resize(1100, 650);
    normal.move(40, 30);
    SaveAllSettings(normal, settings);
    // State "0" replaces the maximised state. The language item is still "2" because the load
    // above made English active.
    QCOMPARE(readSettingsSection(windowFile()), (QStringList{"0", "1100", "650", "40", "30", "2"}));
    QWidget reloaded;
    // The window starts maximised, so the stored normal state must actively clear that state, not
    // merely leave it unset.
    reloaded.setWindowState(Qt::WindowMaximized);
    LoadAllSettings(reloaded, settings);
    QVERIFY(!reloaded.isMaximized());
    QCOMPARE(reloaded.size(), QSize(1100, 650));
    QCOMPARE(reloaded.pos(), QPoint(40, 30));
}

// Each row gives the file's content and the expected outcome. keptAsBad means the unreadable file
// is kept beside the settings file with a ".bad" suffix.
void TestAllSettings::applicationFileDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("companyName");
    QTest::addColumn<int>("sweep");
    QTest::addColumn<QString>("screenshots"); // relative to the program folder
    QTest::addColumn<bool>("keptAsBad");

    const QString defaultShots = QStringLiteral("files/screenshot/pressure/");
    // The tenth item (screenshots) is empty, so it falls back to the default folder, while the
    // sweep time 30 is kept.
    QTest::newRow("emptied folder returns to default")
        << QByteArray("<head><settings><item>Имя</item><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>30</item><item></item></settings></head>")
        << QStringLiteral("Имя") << 30 << defaultShots << false;
    // "3O" with a letter O is not a decimal integer, so the sweep time falls back to 10. The other
    // items are still taken.
    QTest::newRow("sweep not a decimal integer")
        << QByteArray("<head><settings><item>Имя</item><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>3O</item><item>/shots</item></settings></head>")
        << QStringLiteral("Имя") << 10 << QStringLiteral("/shots") << false;
    // A sweep time of 0 also falls back to 10. The empty first item leaves the company name empty
    // rather than the default.
    QTest::newRow("sweep of no time")
        << QByteArray("<head><settings><item/><item/><item/><item/><item/><item/><item/><item/>"
                      "<item>0</item></settings></head>")
        << QString() << 10 << defaultShots << false;
    // Only the first item is present. The missing ones take their defaults, and the file is not
    // treated as broken.
    QTest::newRow("short section") << QByteArray("<head><settings><item>Имя</item></settings></head>")
                                   << QStringLiteral("Имя") << 10 << defaultShots << false;
    // The content cannot be parsed, so nothing is taken from it (not even the name it contains),
    // and it is kept as ".bad".
    QTest::newRow("not well-formed") << QByteArray("<head><settings><item>Имя</item>") << QString() << 10
                                     << defaultShots << true;
}

// Setting the company name to "before" and the sweep to 77 beforehand shows that each expected
// value was written by the load and is not a leftover. The default screenshot folder is relative
// and is resolved under the test folder, while "/shots" is compared as it stands.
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
        // A full section of twelve items shows that the save did not stop at the broken file.
        QCOMPARE(readSettingsSection(applicationFile()).size(), 12);
        QFile bad(applicationFile() + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), content);
    }
}

// The values 7, 0 and "en" are all unknown, and each falls back to the system language. The size
// from the same file still loads (800x600), so one bad item does not discard the rest. Before each
// load the language is set to the one the system would not choose.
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

// A plain file at files/report/export stops that folder from being created, so its field stays
// empty. The history folder beside it is still created and used.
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

// Rows choose which file is blocked and which language the interface uses. The heading is the
// expected start of the error message.
void TestAllSettings::saveGoesOnPastAFailedFile_data() {
    QTest::addColumn<bool>("windowBlocked");
    QTest::addColumn<bool>("applicationBlocked");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("heading");
    QTest::newRow("window file, Russian") << true << false << int(LanguageDispatcher::Russian)
                                          << QStringLiteral("Настройки сохранены не полностью:");
    QTest::newRow("application file, English") << false << true << int(LanguageDispatcher::English)
                                                << QStringLiteral("Not all settings were saved:");
    QTest::newRow("both, Russian") << true << true << int(LanguageDispatcher::Russian)
                                   << QStringLiteral("Настройки сохранены не полностью:");
}

// SaveAllSettings throws SettingsError after trying both files. If it does not throw, message
// stays empty and the heading check fails.
void TestAllSettings::saveGoesOnPastAFailedFile() {
    QFETCH(bool, windowBlocked);
    QFETCH(bool, applicationBlocked);
    QFETCH(int, language);
    QFETCH(QString, heading);
    TestProgramFolder folder;
    // A folder where the file belongs: it can be neither read nor replaced, also for root.
    if (windowBlocked)
        QVERIFY(QDir().mkpath(windowFile()));
    if (applicationBlocked)
        QVERIFY(QDir().mkpath(applicationFile()));
    LanguageDispatcher::instance().SetActiveLanguage(language);

    QWidget mainWindow;
    mainWindow.resize(900, 650);
    TForm1 settings;
    settings.edCompName->setText(QStringLiteral("ООО «Вардо»"));
    QString message;
    try {
        SaveAllSettings(mainWindow, settings);
    } catch (const SettingsError& e) {
        message = QString::fromUtf8(e.what());
    }

    // One report naming each file that failed, in the language of the interface.
    QVERIFY2(message.startsWith(heading), qPrintable(message));
    QCOMPARE(message.contains(windowFile()), windowBlocked);
    QCOMPARE(message.contains(applicationFile()), applicationBlocked);
    const QString failed = language == LanguageDispatcher::Russian ? QStringLiteral("Не удалось прочитать файл настроек")
                                                                   : QStringLiteral("Cannot read the settings file");
    // Each blocked file adds one occurrence of the failure text. With both files blocked the count
    // is 2.
    QCOMPARE(message.count(failed), int(windowBlocked) + int(applicationBlocked));
    // The other file holds this save's values.
    if (!windowBlocked)
        QCOMPARE(readSettingsSection(windowFile()).mid(1, 2), (QStringList{"900", "650"}));
    if (!applicationBlocked)
        QCOMPARE(readSettingsSection(applicationFile()).value(0), QStringLiteral("ООО «Вардо»"));
}

// The three folders follow nine other items in the application file. Rows cover kept absolute
// paths, Windows paths, another user's home, a relative path and a Qt resource path. Only the
// folders from another home fall back without a notice.
void TestAllSettings::storedFolders_data() {
    QTest::addColumn<QStringList>("stored");     // screenshots, PDF export, report history
    QTest::addColumn<QList<bool>>("defaulted"); // which of them fall back to the default folder
    QTest::addColumn<bool>("notice");

    QTest::newRow("absolute") << QStringList{"/srv/shots", "/srv/pdf", "/srv/history"}
                              << QList<bool>{false, false, false} << false;
    QTest::newRow("Windows")
        << QStringList{"C:\\Program Files (x86)\\Vardo\\files\\screenshot\\pressure\\", "D:\\pdf",
                       "\\\\server\\history"}
        << QList<bool>{true, true, true} << true;
    // The files folder moved from another home: its folders are this program's, without a word.
    QTest::newRow("another home")
        << QStringList{"/home/olduser/.local/share/Vardo/VardoVX1/files/screenshot/pressure/",
                       "/home/olduser/.local/share/Vardo/VardoVX1/files/report/export/",
                       "/home/olduser/.local/share/Vardo/VardoVX1/files/report/history/"}
        << QList<bool>{true, true, true} << false;
    QTest::newRow("one relative") << QStringList{"/srv/shots", "pdf/", "/srv/history"}
                                  << QList<bool>{false, true, false} << true;
    QTest::newRow("resource path") << QStringList{"/srv/shots", "/srv/pdf", ":/history"}
                                   << QList<bool>{false, false, true} << true;
}

// The nine items plus three folders make the full twelve-item section. LoadAllSettings returns the
// notice text, which is empty when there is nothing to tell.
void TestAllSettings::storedFolders() {
    QFETCH(QStringList, stored);
    QFETCH(QList<bool>, defaulted);
    QFETCH(bool, notice);
    TestProgramFolder folder;
    WriteItemsSection(applicationFile(), QStringLiteral("settings"),
                      QStringList{"Имя", "", "", "", "", "", "", "/logo.jpg", "20"} + stored);

    QWidget mainWindow;
    TForm1 settings;
    const QString said = LoadAllSettings(mainWindow, settings);

    const QStringList defaults{folder.filePath("files/screenshot/pressure/"), folder.filePath("files/report/export/"),
                               folder.filePath("files/report/history/")};
    const QStringList loaded{settings.Edit1->text(), settings.edExportPatch->text(),
                             settings.edReportHistory->text()};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(loaded.at(i), defaulted.at(i) ? defaults.at(i) : stored.at(i));
    QCOMPARE(!said.isEmpty(), notice);
    // Everything else is taken as it is.
    QCOMPARE(settings.edCompName->text(), QStringLiteral("Имя"));
    QCOMPARE(settings.CompLogoPatch, QStringLiteral("/logo.jpg"));
    QCOMPARE(settings.seXTime->value(), 20);

    // The program shows the notice once, in the status bar's free panel.
    ManualClock clock;
    SimulatedBus bus(&clock);
    ProgramWindows windows(bus);
    windows.LoadSettings();
    QCOMPARE(windows.Form3().StatusPanelText(2), said);
}

// The fixture is in the other program's form. It must load without being set aside as ".bad".
void TestAllSettings::fileOfTheWindowsProgram() {
    TestProgramFolder folder;
    // UTF-8 with a byte order mark, CRLF line ends, Windows folders.
    QFile fixture(QStringLiteral(VX_SOURCE_DIR "/tests/app/fixtures/windows-application-settings.xml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray content = fixture.readAll();
    // The fixture is checked first, so the test keeps covering a byte order mark and CRLF even if
    // the fixture is edited.
    QVERIFY(content.startsWith("\xEF\xBB\xBF") && content.contains("\r\n"));
    writeFile(applicationFile(), content);

    QWidget mainWindow;
    TForm1 settings;
    const QString notice = LoadAllSettings(mainWindow, settings);

    QVERIFY(!QFile::exists(applicationFile() + QStringLiteral(".bad")));
    const QStringList company{settings.edCompName->text(),        settings.edCompAdress->text(),
                              settings.edCompEmail->text(),       settings.edCompPhone->text(),
                              settings.edIspolnFirstName->text(), settings.edIspolnName->text(),
                              settings.edIspolnOtch->text()};
    QCOMPARE(company, (QStringList{"ООО \"Вардо Сервис\"", "г. Казань, ул. Техническая, 12",
                                   "service@vardo.example", "+7 843 000-00-00", "Петров", "Пётр", "Петрович"}));
    // The logo path is not one of the three folders, so it is taken as stored, Windows form
    // included.
    QCOMPARE(settings.CompLogoPatch, QStringLiteral("C:\\Program Files (x86)\\Vardo\\VX1\\.jpg"));
    QCOMPARE(settings.seXTime->value(), 15);
    QCOMPARE(settings.Edit1->text(), folder.filePath(QStringLiteral("files/screenshot/pressure/")));
    QCOMPARE(settings.edExportPatch->text(), folder.filePath(QStringLiteral("files/report/export/")));
    QCOMPARE(settings.edReportHistory->text(), folder.filePath(QStringLiteral("files/report/history/")));
    QVERIFY(!notice.isEmpty());

    // Saved back in our own form, with this system's folders.
    SaveAllSettings(mainWindow, settings);
    const QStringList saved = readSettingsSection(applicationFile());
    QCOMPARE(saved.mid(0, 7), company);
    QCOMPARE(saved.at(9), folder.filePath(QStringLiteral("files/screenshot/pressure/")));
}

// The screens below are available areas, and the main one starts at y 40. "Screen gone to the
// right": x 3500 moves to 1920 - 1000 = 920. "Over the right edge": 1500 to 2500 lies 420 pixels
// on the main screen and 580 on the second, so the window moves to x 1920. "Mostly on the main
// screen": 1000 to 2000 lies 920 pixels on the main screen, so it moves to 920.
void TestAllSettings::windowGeometryFitted_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");
    const QSize none(0, 0);
    // Main screen 1920x1040 below a 40 pixel panel, a second one of 1280x1024 to its right.
    QTest::newRow("inside the main screen") << QRect(40, 70, 1100, 650) << none << QRect(40, 70, 1100, 650);
    QTest::newRow("on the second screen") << QRect(2000, 100, 1000, 700) << none << QRect(2000, 100, 1000, 700);
    QTest::newRow("screen gone to the right") << QRect(3500, 200, 1000, 700) << none << QRect(920, 200, 1000, 700);
    QTest::newRow("screen gone above") << QRect(100, -2000, 1000, 700) << none << QRect(100, 40, 1000, 700);
    QTest::newRow("screen gone to the left") << QRect(-1600, 300, 1000, 700) << none << QRect(0, 300, 1000, 700);
    // A window larger than any screen is clipped to the available area of the screen it starts on:
    // the main screen here, the second one in the next row.
    QTest::newRow("huge") << QRect(0, 0, 100000, 100000) << none << QRect(0, 40, 1920, 1040);
    QTest::newRow("huge on the second screen") << QRect(2500, 10, 100000, 100000) << none
                                               << QRect(1920, 0, 1280, 1024);
    QTest::newRow("over the right edge") << QRect(1500, 100, 1000, 700) << none << QRect(1920, 100, 1000, 700);
    QTest::newRow("mostly on the main screen") << QRect(1000, 100, 1000, 700) << none
                                               << QRect(920, 100, 1000, 700);
    // A minimum of 1024x602 enlarges a smaller stored size in place. A minimum larger than the
    // second screen keeps the minimum size at that screen's top-left corner, and an empty stored
    // rectangle gets the minimum at the main screen's top-left corner.
    QTest::newRow("below the minimum") << QRect(10, 50, 300, 200) << QSize(1024, 602) << QRect(10, 50, 1024, 602);
    QTest::newRow("minimum beyond the screen") << QRect(2200, 300, 1500, 900) << QSize(1400, 1100)
                                               << QRect(1920, 0, 1400, 1100);
    QTest::newRow("nothing stored") << QRect(0, 0, 0, 0) << QSize(1024, 602) << QRect(0, 40, 1024, 602);
}

void TestAllSettings::windowGeometryFitted() {
    QFETCH(QRect, stored);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    const QList<QRect> screens{QRect(0, 40, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(FitWindowGeometry(stored, minimum, screens), fitted);
}

// This layout has no panel, so the main screen starts at y 0: "monitor gone" moves x 5000 to 1920
// - 1000 = 920.
void TestAllSettings::windowGeometryLoadedOntoAScreen_data() {
    QTest::addColumn<QByteArray>("stored"); // width, height, left, top
    QTest::addColumn<QRect>("loaded");
    // The test's two screens: 1920x1080 and 1280x1024 to its right.
    QTest::newRow("second screen") << QByteArray("1000 700 2000 100") << QRect(2000, 100, 1000, 700);
    QTest::newRow("monitor gone") << QByteArray("1000 700 5000 200") << QRect(920, 200, 1000, 700);
    QTest::newRow("huge") << QByteArray("100000 100000 0 0") << QRect(0, 0, 1920, 1080);
}

void TestAllSettings::windowGeometryLoadedOntoAScreen() {
    QFETCH(QByteArray, stored);
    QFETCH(QRect, loaded);
    TestProgramFolder folder;
    // The first item is the normal state, followed by width, height, left and top. There is no
    // language item.
    QByteArray items = "<item>0</item>";
    for (const QByteArray& value : stored.split(' '))
        items += "<item>" + value + "</item>";
    writeFile(windowFile(), "<head><settings>" + items + "</settings></head>");

    QWidget mainWindow;
    TForm1 settings;
    LoadAllSettings(mainWindow, settings);
    QCOMPARE(QRect(mainWindow.pos(), mainWindow.size()), loaded);
}

void TestAllSettings::dialogMadeOnFirstUse_data() {
    QTest::addColumn<bool>("opened");
    QTest::newRow("never opened") << false;
    QTest::newRow("opened after the start") << true;
}

// The settings dialog is made the first time it is opened. Until then the values loaded for it serve the
// program; a dialog made later shows them, and when it was never made they are written back unchanged,
// not as the defaults of a dialog made at close.
void TestAllSettings::dialogMadeOnFirstUse() {
    QFETCH(bool, opened);
    TestProgramFolder folder;
    const QStringList stored{"ООО «Вардо»", "Адрес",    "mail@example.org", "+7 000", "Иванов",
                             "Иван",        "Иванович", "/logo/.jpg",       "25",     "/shots",
                             "/pdf",        "/history"};
    WriteItemsSection(applicationFile(), QStringLiteral("settings"), stored);
    ManualClock clock;
    SimulatedBus bus(&clock);
    ProgramWindows windows(bus);
    windows.LoadSettings();
    TForm3& form = windows.Form3();
    // After loading, no TForm1 child exists yet, so the values below come from ProgramSettings
    // alone.
    QVERIFY(!form.findChild<TForm1*>());

    ProgramSettings& settings = form.Settings();
    QCOMPARE(settings.SweepTime(), 25);
    QCOMPARE(settings.Workshop().Name, QStringLiteral("ООО «Вардо»"));
    QCOMPARE(settings.Executor().Patronymic, QStringLiteral("Иванович"));
    QCOMPARE(settings.ExportFolder(), QStringLiteral("/pdf"));
    // The instrument's sensor maker reaches the dialog made later.
    settings.ShowSenseMaker(2);
    QCOMPARE(settings.SenseMaker(), uint8_t(2));

    if (opened) {
        TForm1& dialog = windows.Form1();
        QCOMPARE(form.findChild<TForm1*>(), &dialog);
        const QStringList shown{dialog.edCompName->text(),        dialog.edCompAdress->text(),
                                dialog.edCompEmail->text(),       dialog.edCompPhone->text(),
                                dialog.edIspolnFirstName->text(), dialog.edIspolnName->text(),
                                dialog.edIspolnOtch->text(),      dialog.CompLogoPatch,
                                dialog.seXTime->text(),           dialog.Edit1->text(),
                                dialog.edExportPatch->text(),     dialog.edReportHistory->text()};
        QCOMPARE(shown, stored);
        QVERIFY(dialog.SW_DENSO->isChecked() && !dialog.SW_BOSCH->isChecked());
        // The change shows in ProgramSettings at once, so the dialog edits the same values the
        // program reads.
        dialog.edCompName->setText(QStringLiteral("Мастерская"));
        QCOMPARE(settings.Workshop().Name, QStringLiteral("Мастерская"));
    }
    // Removing the file makes the comparison read what this save wrote, not the section written at
    // the start.
    QFile::remove(applicationFile());
    windows.SaveSettings();
    QStringList expected = stored;
    if (opened)
        expected[0] = QStringLiteral("Мастерская");
    QCOMPARE(readSettingsSection(applicationFile()), expected);
}

// The platform has to be chosen before QApplication is built. The offscreen configfile gives the
// two screens that the geometry tests expect.
int main(int argc, char** argv) {
    // Two screens larger than the windows the tests store, side by side.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VX_SOURCE_DIR "/tests/app/fixtures/two-screens.json");
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestAllSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_allsettings.moc"
