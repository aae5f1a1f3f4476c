// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LanguageDispatcher.h"
#include "tests/common/TestFolder.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

struct Message {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// The dialog with every outside dialog replaced: message boxes are recorded, the folder browser and
// the open dialog answer what the test scripted.
struct DialogFixture {
    // Members are built in the order declared, so the program folder and the source folder exist
    // before the dialog and outlive it; the stored logo path is taken from this folder.
    TestProgramFolder folder;
    QTemporaryDir sources; // pictures the user picks, outside the program folder
    TForm1 dialog;
    QList<Message> messages;
    // What the BrowseFolder hook returns; the rows named "cancelled" set it empty, and the edit
    // must then keep its text.
    QString browseAnswer;
    QStringList browseTitles;
    // What the OpenImage hook returns; the logo test clears it to act as a cancelled open dialog.
    QString openAnswer;
    // The tests compare whole lists, so both which signals came and their order matter, e.g.
    // {"sweep 45", "clear", "sensors"}.
    QStringList events; // signals in the order they came

    DialogFixture() {
        // The hooks capture this; they stay valid because the dialog is a member and is destroyed
        // with the fixture.
        dialog.ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
            messages.append({icon, caption, text});
        };
        dialog.BrowseFolder = [this](QWidget*, const QString& title) {
            browseTitles.append(title);
            return browseAnswer;
        };
        dialog.OpenImage = [this](QWidget*, const QString&) { return openAnswer; };
        // Each signal is turned into a short text so a test can compare one list, e.g.
        // SweepTimeChanged(25) gives "sweep 25".
        QObject::connect(&dialog, &TForm1::SweepTimeChanged,
                         [this](int seconds) { events << QStringLiteral("sweep %1").arg(seconds); });
        QObject::connect(&dialog, &TForm1::ClearChartSeries, [this] { events << QStringLiteral("clear"); });
        QObject::connect(&dialog, &TForm1::RebuildSensorList,
                         [this] { events << QStringLiteral("sensors"); });
    }

    // Writes a solid-colour picture into the source folder, always encoded as JPEG whatever the
    // name says, so "logo.JPG" or "logo.jpg.png" still holds real JPEG bytes. A failed save only
    // warns and the path is still returned, so later checks fail instead.
    QString picture(const QString& name, const QColor& color, const QSize& size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = sources.filePath(name);
        if (!image.save(path, "JPEG"))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // Drops files on the logo panel the way the desktop does.
    void drop(const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        QMimeData mime;
        mime.setUrls(urls);
        // The centre of the panel is used as the drop point, so the position lies inside the
        // widget.
        const QPoint pos = dialog.ImgPanel->rect().center();
        // A drag-enter is sent and must be accepted before the drop; QVERIFY here returns from
        // drop itself, so the calling test goes on even though the failure is recorded.
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.ImgPanel, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.ImgPanel, &dropEvent);
    }

    // Hidden files are listed too because the logo is stored under the name ".jpg", a dot-file
    // that a plain Files filter would skip.
    QStringList programFolderFiles() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Reads the middle pixel; gives an invalid QColor for an unreadable file. JPEG coding shifts
// colours a little, which is why the callers use thresholds such as red > 200 and green < 60
// rather than exact values.
QColor centreColour(const QString& path) {
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// English for the few texts the language test looks at, as the compiled translation would give.
class EnglishForTest : public QTranslator {
public:
    // Answers only for the TForm1 context; an empty result means no translation, so Qt keeps the
    // source text. That is why nodes without an entry, such as "Отчет", stay Russian in the
    // language test.
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (QByteArray(context) != "TForm1")
            return QString();
        static const QHash<QString, QString> english{
            {QStringLiteral("Настройки"), QStringLiteral("Settings")},
            {QStringLiteral("График давления"), QStringLiteral("Pressure chart")},
            {QStringLiteral("Организация"), QStringLiteral("Organization")},
            {QStringLiteral("Экспорт"), QStringLiteral("Export")},
            {QStringLiteral("&Наименование"), QStringLiteral("&Name")},
            {QStringLiteral("Название организации..."), QStringLiteral("Name of the organization...")},
            {QStringLiteral("Отмена"), QStringLiteral("Cancel")},
        };
        // value() gives an empty QString for any text not in the table, i.e. the untranslated
        // case.
        return english.value(QString::fromUtf8(sourceText));
    }
    // Reports non-empty so installTranslator accepts this translator although no file was loaded;
    // the language test checks that call's result.
    bool isEmpty() const override { return false; }
};

// Walks the whole tree in pre-order, top-level items and children alike, and collects column 0.
QStringList nodeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

// Every slot builds its own DialogFixture, so dialog state does not carry over; the language,
// however, is global through LanguageDispatcher, so the tests that change it switch back to
// Russian.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void cancelRestoresValuesOfLatestOpening();
    void okApplies_data();
    void okApplies();
    void f5ClosesWithoutApplying();
    void keyboardEnterEscapeAndMnemonics();
    void treeShowsPages();
    void treeKeepsItsWidth_data();
    void treeKeepsItsWidth();
    void labelsShowWholeAndHintsFitTheirFields_data();
    void labelsShowWholeAndHintsFitTheirFields();
    void browseFolder_data();
    void browseFolder();
    void dropRefusesOtherExtensions_data();
    void dropRefusesOtherExtensions();
    void logoChosenTwiceKeepsOneFile();
    void unreadableLogoChangesNothing();
    void missingStoredLogoOpensEmpty();
    void languageSwitchKeepsTypedValues();
};

// The first opening is confirmed with OK, the second is left with Cancel; Tag and events are reset
// in between so only the second opening's effect is checked.
void TestSettingsDialog::cancelRestoresValuesOfLatestOpening() {
    DialogFixture f;
    TForm1& d = f.dialog;
    d.show();
    d.seXTime->setValue(20);
    d.Edit1->setText(QStringLiteral("/first"));
    d.SW_DENSO->setChecked(true);
    d.edCompName->setText(QStringLiteral("Мастерская Север"));
    d.Button1->click();
    QVERIFY(!d.isVisible());
    // OK set Tag to 1 (as okApplies checks), so it is cleared to see whether Cancel touches it.
    d.Tag = 0;
    f.events.clear();

    d.show();
    d.seXTime->setValue(30);
    d.Edit1->setText(QStringLiteral("/second"));
    d.SW_BOSCH->setChecked(true);
    d.edCompName->setText(QStringLiteral("Новая организация"));
    d.edIspolnName->setText(QStringLiteral("Пётр"));
    d.edCompAdress->setText(QStringLiteral("ул. Новая, 1"));
    d.edExportPatch->setText(QStringLiteral("/pdf"));
    d.Button3->click();

    QVERIFY(!d.isVisible());
    QCOMPARE(d.seXTime->value(), 20);
    QCOMPARE(d.Edit1->text(), QStringLiteral("/first"));
    QVERIFY(d.SW_DENSO->isChecked());
    QVERIFY(!d.SW_BOSCH->isChecked());
    // What the report prints comes back to what OK confirmed; a folder chosen stays.
    QCOMPARE(d.edCompName->text(), QStringLiteral("Мастерская Север"));
    // Never confirmed by OK, so Cancel brings these back to empty.
    QCOMPARE(d.edIspolnName->text(), QString());
    QCOMPARE(d.edCompAdress->text(), QString());
    // The export folder is the exception: a folder typed in a cancelled opening is kept.
    QCOMPARE(d.edExportPatch->text(), QStringLiteral("/pdf"));
    QCOMPARE(d.Tag, 0);
    QCOMPARE(f.events, QStringList());
}

// SweepTimeChanged comes only when the new value differs from what CurrentSweepTime reports;
// "clear" and "sensors" come after it on every OK. Example: chart 20, dialog 10 unchanged still
// gives "sweep 10".
void TestSettingsDialog::okApplies_data() {
    QTest::addColumn<int>("chartSweep");
    QTest::addColumn<int>("newSweep");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("unchanged") << 10 << 10 << QStringList{"clear", "sensors"};
    QTest::newRow("changed") << 10 << 45 << QStringList{"sweep 45", "clear", "sensors"};
    // The chart may run another span than the dialog shows (the dialog was never confirmed).
    QTest::newRow("chart differs") << 20 << 10 << QStringList{"sweep 10", "clear", "sensors"};
}

void TestSettingsDialog::okApplies() {
    QFETCH(int, chartSweep);
    QFETCH(int, newSweep);
    QFETCH(QStringList, events);
    DialogFixture f;
    TForm1& d = f.dialog;
    // Set before show, so 10 is the value the opening records.
    d.seXTime->setValue(10);
    // The hook stands for the span the chart is running, which OK compares with the spin box.
    d.CurrentSweepTime = [chartSweep] { return chartSweep; };
    d.show();
    d.seXTime->setValue(newSweep);
    d.Button1->click();
    QCOMPARE(f.events, events);
    QCOMPARE(d.Tag, 1);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

// F5 closes like Cancel as far as Tag and signals go, but unlike Cancel the typed values stay in
// the fields.
void TestSettingsDialog::f5ClosesWithoutApplying() {
    DialogFixture f;
    TForm1& d = f.dialog;
    d.show();
    d.seXTime->setValue(33);
    d.Edit1->setText(QStringLiteral("/kept"));
    d.edCompName->setFocus();
    // The key goes to a focused line edit, so the dialog must act on F5 even while a child has
    // focus.
    QTest::keyClick(d.edCompName, Qt::Key_F5);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Tag, 0);
    QCOMPARE(f.events, QStringList());
    QCOMPARE(d.seXTime->value(), 33);
    QCOMPARE(d.Edit1->text(), QStringLiteral("/kept"));
}

// Enter anywhere is OK, Escape is Cancel (the values of the opening come back), Alt and a label's
// underlined letter go to its field.
void TestSettingsDialog::keyboardEnterEscapeAndMnemonics() {
    DialogFixture f;
    TForm1& d = f.dialog;
    d.seXTime->setValue(10);
    d.show();
    // Mnemonics and keyboard focus only work in the active window, so the test waits for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Д of "&Длительность развертки, с".
    QTest::sendKeyEvent(QTest::Click, &d, Qt::Key(0x0414), QStringLiteral("Д"), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.seXTime));
    d.seXTime->setValue(25);
    // Return pressed in a spin box, not on a button, must still act as OK.
    QTest::keyClick(d.seXTime, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Tag, 1);
    QCOMPARE(f.events, (QStringList{"sweep 25", "clear", "sensors"}));

    d.Tag = 0;
    f.events.clear();
    // Set while hidden, so "/kept" becomes the value recorded at the next opening.
    d.Edit1->setText(QStringLiteral("/kept"));
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.seXTime->setValue(40);
    d.Edit1->setFocus();
    d.Edit1->setText(QStringLiteral("/typed"));
    // Escape restores 25, confirmed by Return above, and "/kept", and emits nothing.
    QTest::keyClick(d.Edit1, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.seXTime->value(), 25);
    QCOMPARE(d.Edit1->text(), QStringLiteral("/kept"));
    QCOMPARE(d.Tag, 0);
    QCOMPARE(f.events, QStringList());
}

// Selecting each node in tree order must show the page of matching object name, five pages in all.
void TestSettingsDialog::treeShowsPages() {
    DialogFixture f;
    TForm1& d = f.dialog;
    d.show();
    const QStringList pages{"page_pressure_graff", "page_report", "page_compani_set", "page_user_set",
                            "page_report_export"};
    QStringList shown;
    for (QTreeWidgetItemIterator it(d.tree_view); *it != nullptr; ++it) {
        d.tree_view->setCurrentItem(*it);
        shown << d.page_control->currentWidget()->objectName();
    }
    QCOMPARE(shown, pages);
    QCOMPARE(nodeTexts(d.tree_view),
             (QStringList{"График давления", "Отчет", "Организация", "Исполнитель", "Экспорт"}));

    // Reopening shows the first page with its node selected, so every node can be clicked again.
    d.close();
    d.show();
    QCOMPARE(d.page_control->currentIndex(), 0);
    QCOMPARE(d.tree_view->currentItem(), d.tree_view->topLevelItem(0));
}

// The third row switches language after the dialog is built, as happens at start when the stored
// language is loaded.
void TestSettingsDialog::treeKeepsItsWidth_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("switchedAfterCreation"); // as at start, when the stored language is loaded
    QTest::newRow("Russian") << int(LanguageDispatcher::Russian) << false;
    QTest::newRow("English") << int(LanguageDispatcher::English) << false;
    QTest::newRow("English after creation") << int(LanguageDispatcher::English) << true;
}

void TestSettingsDialog::treeKeepsItsWidth() {
    QFETCH(int, language);
    QFETCH(bool, switchedAfterCreation);
    // sendPostedEvents delivers the posted LanguageChange events at once, without running an event
    // loop.
    auto switchTo = [](int to) {
        LanguageDispatcher::instance().SetActiveLanguage(to);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    };
    if (!switchedAfterCreation)
        switchTo(language);
    DialogFixture f;
    TForm1& d = f.dialog;
    if (switchedAfterCreation)
        switchTo(language);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The tree column's width depends on neither the page shown, the language nor the dialog's size.
    QList<int> widths;
    // Two dialog widths, the current one and 300 pixels wider, each with every node selected, so
    // the list holds 2 × node count entries.
    for (int width : {d.width(), d.width() + 300}) {
        d.resize(width, d.height());
        for (QTreeWidgetItemIterator it(d.tree_view); *it != nullptr; ++it) {
            d.tree_view->setCurrentItem(*it);
            QCoreApplication::processEvents();
            widths << d.tree_view->width();
        }
    }
    // Switched back before the comparison so a failing QCOMPARE, which returns, does not leave
    // English for later tests.
    switchTo(LanguageDispatcher::Russian);
    // Every recorded width must be exactly 200.
    QCOMPARE(widths, QList<int>(widths.size(), 200));
}

void TestSettingsDialog::labelsShowWholeAndHintsFitTheirFields_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Russian") << int(LanguageDispatcher::Russian);
    QTest::newRow("English") << int(LanguageDispatcher::English);
}

void TestSettingsDialog::labelsShowWholeAndHintsFitTheirFields() {
    QFETCH(int, language);
    LanguageDispatcher::instance().SetActiveLanguage(language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    DialogFixture f;
    TForm1& d = f.dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Every label of every page at the dialog's own size shows all of its text.
    QStringList clipped;
    for (QTreeWidgetItemIterator it(d.tree_view); *it != nullptr; ++it) {
        d.tree_view->setCurrentItem(*it);
        QCoreApplication::processEvents();
        for (QLabel* label : d.page_control->currentWidget()->findChildren<QLabel*>()) {
            // A label counts as clipped when its width is below its size hint; hidden and empty
            // labels are skipped. The entry records the text and both widths, e.g. "Name (80 <
            // 95)".
            if (label->isVisible() && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                clipped << QStringLiteral("%1 (%2 < %3)")
                               .arg(label->text())
                               .arg(label->width())
                               .arg(label->sizeHint().width());
        }
    }
    // Each of the technician's three names hints at itself.
    const QStringList hints{d.edIspolnFirstName->placeholderText(), d.edIspolnName->placeholderText(),
                            d.edIspolnOtch->placeholderText()};
    // Restored before the checks for the same reason as in the tree-width test.
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    // Three placeholders turned into a set still give three, so no two are the same.
    QCOMPARE(QSet<QString>(hints.begin(), hints.end()).size(), 3);
}

// Rows cover a cancelled browse (empty answer keeps "/before"), a trailing separator being dropped
// ("/data/shots/" to "/data/shots"), and the root "/", which stays "/".
void TestSettingsDialog::browseFolder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("screenshots cancelled") << "SpeedButton1"
                                           << "Edit1"
                                           << "Выберите папку"
                                           << ""
                                           << "/before";
    QTest::newRow("screenshots trailing separator") << "SpeedButton1"
                                                    << "Edit1"
                                                    << "Выберите папку"
                                                    << "/data/shots/"
                                                    << "/data/shots";
    QTest::newRow("export") << "sSpeedButton1"
                            << "edExportPatch"
                            << "Выберите папку для экспорта PDF"
                            << "/data/pdf"
                            << "/data/pdf";
    QTest::newRow("export cancelled") << "sSpeedButton1"
                                      << "edExportPatch"
                                      << "Выберите папку для экспорта PDF"
                                      << ""
                                      << "/before";
    QTest::newRow("history root") << "sSpeedButton2"
                                  << "edReportHistory"
                                  << "Выберите папку для хранения истории"
                                  << "/"
                                  << "/";
}

void TestSettingsDialog::browseFolder() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, title);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    DialogFixture f;
    // Widgets are found by the object names in the row; the QVERIFY fails if either name does not
    // match.
    auto* lineEdit = f.dialog.findChild<QLineEdit*>(edit);
    auto* toolButton = f.dialog.findChild<QToolButton*>(button);
    QVERIFY(lineEdit && toolButton);
    lineEdit->setText(QStringLiteral("/before"));
    f.browseAnswer = answer;
    toolButton->click();
    // Exactly one browse call, with the title the row expects.
    QCOMPARE(f.browseTitles, QStringList{title});
    QCOMPARE(lineEdit->text(), expected);
}

// Every row names a file the drop must refuse: a capital "JPG", "jpeg", "jpg" only inside the
// name, and a bare "jpg" with no extension.
void TestSettingsDialog::dropRefusesOtherExtensions_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("capital JPG") << "logo.JPG";
    QTest::newRow("jpeg") << "logo.jpeg";
    QTest::newRow("jpg inside the name") << "logo.jpg.png";
    QTest::newRow("no extension") << "jpg";
}

void TestSettingsDialog::dropRefusesOtherExtensions() {
    QFETCH(QString, name);
    DialogFixture f;
    const QString source = f.picture(name, Qt::red, QSize(40, 40)); // a real JPEG whatever its name
    f.drop({source});
    // Exactly one Critical message; no logo path is set and nothing is written into the program
    // folder.
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.messages.at(0).icon, QMessageBox::Critical);
    QCOMPARE(f.messages.at(0).caption, QStringLiteral("Ошибка"));
    QCOMPARE(f.messages.at(0).text, QStringLiteral("Не верный тип файла"));
    QCOMPARE(f.dialog.CompLogoPatch, QString());
    QCOMPARE(f.programFolderFiles(), QStringList());
}

void TestSettingsDialog::logoChosenTwiceKeepsOneFile() {
    DialogFixture f;
    TForm1& d = f.dialog;
    // The logo is always stored under this one fixed name in the program folder.
    const QString logoFile = f.folder.filePath(QStringLiteral(".jpg"));

    // Only the first dropped file counts.
    f.drop({f.picture(QStringLiteral("red.jpg"), Qt::red, QSize(300, 120)),
            f.picture(QStringLiteral("green.jpg"), Qt::green, QSize(30, 30))});
    // Two files dropped: only the first, red, one is taken and no message is shown.
    QCOMPARE(f.messages.size(), 0);
    QCOMPARE(d.CompLogoPatch, logoFile);
    // The 300×120 source ends up stored as 90×90.
    QCOMPARE(QImage(logoFile).size(), QSize(90, 90));
    QVERIFY2(centreColour(logoFile).red() > 200 && centreColour(logoFile).green() < 60,
             "not the red picture");

    // A 20×500 blue picture chosen through the open dialog replaces the red one at the same path,
    // and the folder still holds one file.
    f.openAnswer = f.picture(QStringLiteral("blue.jpg"), Qt::blue, QSize(20, 500));
    d.sButton2->click();
    QCOMPARE(f.messages.size(), 0);
    QCOMPARE(d.CompLogoPatch, logoFile);
    QCOMPARE(f.programFolderFiles(), QStringList{QStringLiteral(".jpg")});
    const QImage stored(logoFile);
    QCOMPARE(stored.size(), QSize(90, 90));
    QVERIFY2(centreColour(logoFile).blue() > 200 && centreColour(logoFile).red() < 60,
             "not the blue picture");
    QFile file(logoFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are checked, not just the name, so the stored logo must be written as JPEG.
    QVERIFY2(file.read(3) == QByteArray("\xFF\xD8\xFF"), "stored logo is not a JPEG");
    // The preview shows the same 90×90 size as the stored file.
    QCOMPARE(d.imgCompImage->pixmap().size(), QSize(90, 90));

    // Cancelling the open dialog keeps the logo.
    f.openAnswer.clear();
    // An empty answer acts as a cancelled open dialog; path and picture stay blue.
    d.sButton2->click();
    QCOMPARE(d.CompLogoPatch, logoFile);
    QVERIFY(centreColour(logoFile).blue() > 200);
}

// A valid logo is stored first, then a broken file is offered by drop (way 0) and by the open
// dialog (way 1); messages build up, so the count is way + 1.
void TestSettingsDialog::unreadableLogoChangesNothing() {
    DialogFixture f;
    TForm1& d = f.dialog;
    f.drop({f.picture(QStringLiteral("red.jpg"), Qt::red, QSize(50, 50))});
    const QString logoFile = d.CompLogoPatch;
    QVERIFY(!logoFile.isEmpty());

    const QString broken = f.sources.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text under a ".jpg" name passes the extension check but cannot be decoded.
    file.write("this is no picture");
    file.close();
    for (int way = 0; way < 2; ++way) {
        if (way == 0) {
            f.drop({broken});
        } else {
            f.openAnswer = broken;
            d.sButton2->click();
        }
        QCOMPARE(f.messages.size(), way + 1);
        QCOMPARE(f.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(f.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(f.messages.last().text, QStringLiteral("Не удалось прочитать изображение"));
        // Path, stored picture and preview all remain those of the red logo.
        QCOMPARE(d.CompLogoPatch, logoFile);
        QVERIFY(centreColour(logoFile).red() > 200);
        QVERIFY(!d.imgCompImage->pixmap().isNull());
    }
}

// The stored logo file is removed between openings; show must still succeed, with an empty preview
// and no message.
void TestSettingsDialog::missingStoredLogoOpensEmpty() {
    DialogFixture f;
    TForm1& d = f.dialog;
    f.drop({f.picture(QStringLiteral("red.jpg"), Qt::red, QSize(50, 50))});
    d.show();
    QVERIFY(!d.imgCompImage->pixmap().isNull());
    d.close();

    QVERIFY(QFile::remove(d.CompLogoPatch));
    d.show();
    QVERIFY(d.isVisible());
    QVERIFY(d.imgCompImage->pixmap().isNull());
    QCOMPARE(f.messages.size(), 0);
}

void TestSettingsDialog::languageSwitchKeepsTypedValues() {
    DialogFixture f;
    TForm1& d = f.dialog;
    d.show();
    d.edCompName->setText(QStringLiteral("ООО Вардо"));
    d.seXTime->setValue(25);
    auto* label = d.findChild<QLabel*>(QStringLiteral("lbCompName"));
    QVERIFY(label);

    // Lives on the stack; it is removed below before the function ends.
    EnglishForTest english;
    QVERIFY(QCoreApplication::installTranslator(&english));
    // The application posts the change to its windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(d.windowTitle(), QStringLiteral("Settings"));
    // Only texts present in EnglishForTest change; "Отчет" and "Исполнитель" have no entry and
    // stay Russian.
    QCOMPARE(nodeTexts(d.tree_view),
             (QStringList{"Pressure chart", "Отчет", "Organization", "Исполнитель", "Export"}));
    QCOMPARE(label->text(), QStringLiteral("&Name"));
    QCOMPARE(d.edCompName->toolTip(), QStringLiteral("Name of the organization..."));
    QCOMPARE(d.edCompName->placeholderText(), QStringLiteral("Name of the organization..."));
    QCOMPARE(d.Button3->text(), QStringLiteral("Cancel"));
    // Retranslation must not reset typed text or the spin box value.
    QCOMPARE(d.edCompName->text(), QStringLiteral("ООО Вардо"));
    QCOMPARE(d.seXTime->value(), 25);
    // The BOSCH option text is not translated.
    QCOMPARE(d.SW_BOSCH->text(), QStringLiteral("BOSCH"));

    // Removing the translator posts another LanguageChange, which sendPostedEvents delivers so the
    // Russian texts return.
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(nodeTexts(d.tree_view).first(), QStringLiteral("График давления"));
    QCOMPARE(label->text(), QStringLiteral("&Наименование"));
    QCOMPARE(d.edCompName->text(), QStringLiteral("ООО Вардо"));
}

// QTEST_MAIN makes a QApplication, which the widget tests need.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
