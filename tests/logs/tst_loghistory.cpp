// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement history window: both lists grouped by runs of dates, opening an entry, deleting the
// checked ones with their folders (never outside files/logs), entries of a files folder moved from
// another home, a damaged history, the keys, and the entries and numbers the other windows take
// through it.
#include "logs/LogHistory.h"
#include "tests/common/TestFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One history entry as a test writes it into the file: the folder path, the date and time texts
// exactly as given (never reformatted), the name, and the maxima as pairs of cylinder number and
// text, so {0, "120"} becomes <max_0>120</max_0>.
struct Stored {
    QString folder;
    QString date;
    QString time;
    QString name;
    QList<QPair<int, QString>> maxima;
};

// A history file as another program (or another day) left it: dates, times and indices as given.
void WriteHistory(const QString& file, const QList<Stored>& entries, int inc, QList<int> indices = {}) {
    // The XML is built by hand rather than through the code under test, so a test can set the
    // counter (inc) and the stored indices to anything, including indices out of step with the
    // order of the entries.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<LogHistory inc=\"%1\">\n").arg(inc);
    // Each entry becomes an Items_i element numbered by its position i. Its index attribute is
    // indices[i] when a list is given, otherwise i. A non-empty indices list must therefore hold
    // at least as many numbers as there are entries.
    for (int i = 0; i < entries.size(); ++i) {
        const Stored& e = entries[i];
        // The chained arg calls fill %1 with the position, %2 with the stored index, then %3 to %6
        // in one call. Folder and name are escaped because they can hold characters such as & or
        // <, while date and time go in raw.
        xml += QStringLiteral("<Items_%1 index=\"%2\"><FilePatch>%3</FilePatch><Date>%4</Date><Time>%5</Time>"
                              "<Name>%6</Name><Pr_Max>")
                   .arg(i)
                   .arg(indices.isEmpty() ? i : indices[i])
                   .arg(e.folder.toHtmlEscaped(), e.date, e.time, e.name.toHtmlEscaped());
        // The maxima are written as max_N elements in the order given. An empty list leaves Pr_Max
        // empty, which is how an entry without maxima is stored.
        for (const auto& [cylinder, text] : e.maxima)
            xml += QStringLiteral("<max_%1>%2</max_%1>").arg(cylinder).arg(text);
        xml += QStringLiteral("</Pr_Max></Items_%1>\n").arg(i);
    }
    xml += QStringLiteral("</LogHistory>\n");
    // The history folder is made in case it is not there yet. QVERIFY in a void helper only
    // returns from the helper, recording the failure; the calling test goes on.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The QFile closes when it goes out of scope at the end of the function, so the whole text is
    // on disk before the window or HistoryReadEntries reads it.
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
}

// The entries' rows of a list, in the order shown.
QList<QTreeWidgetItem*> Rows(QTreeWidget* view) {
    // Group headers are the top-level items and entries are their children. This collects the
    // children group by group, so a position here counts entries across all groups. For example,
    // groups of 2, 1 and 1 entries give rows 0 to 3, with row 2 the only entry of the second
    // group.
    QList<QTreeWidgetItem*> rows;
    for (int g = 0; g < view->topLevelItemCount(); ++g)
        for (int r = 0; r < view->topLevelItem(g)->childCount(); ++r)
            rows.append(view->topLevelItem(g)->child(r));
    return rows;
}

// Every column's text of one row, with empty strings for empty cells, so a row can be compared
// column by column against the expected list.
QStringList Texts(QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->treeWidget()->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// Positions, counted as Rows counts them, of the entries whose box in column 0 is checked. Group
// headers never appear.
QList<int> Checked(QTreeWidget* view) {
    QList<int> checked;
    const QList<QTreeWidgetItem*> rows = Rows(view);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->checkState(0) == Qt::Checked)
            checked << i;
    return checked;
}

// Positions, counted as Rows counts them, of the selected entries. A selected group header would
// not be counted.
QList<int> Selected(QTreeWidget* view) {
    QList<int> selected;
    const QList<QTreeWidgetItem*> rows = Rows(view);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->isSelected())
            selected << i;
    return selected;
}

} // namespace

// Each test gets a fresh program folder and a fresh window. The window's Notice and Ask hooks are
// replaced by recorders, so no message box opens and every message and question can be counted.
// Ask answers with FAnswer.
class TestLogHistory : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        // The window is made after the program folder because its two history paths lie below that
        // folder; entriesAndNumbersWithoutTheWindow checks them.
        FWindow = std::make_unique<TFLogHistory>();
        FNotices.clear();
        FAsked.clear();
        FAnswer = false;
        // Every notice the window gives is kept. The tests count them to check that a problem is
        // reported exactly once, or not at all.
        FWindow->Notice = [this](const QString& text) { FNotices << text; };
        // The question is recorded as caption|text, which is the form deleteMarked compares. The
        // answer is whatever FAnswer holds when the question comes, so a test sets it before
        // triggering a delete; the default false stands for No.
        FWindow->Ask = [this](const QString& caption, const QString& text) {
            FAsked << caption + "|" + text;
            return FAnswer;
        };
    }
    void cleanup() {
        // The window goes first, then the program folder whose files it uses.
        FWindow.reset();
        FFolder.reset();
    }

    // The two files under files/logs/history/, made ready before the window is shown: entries go to the
    // history of their kind and the numbers come from it.
    void entriesAndNumbersWithoutTheWindow() {
        // The history folder must already exist with only the window constructed; the test creates
        // nothing there itself.
        const QString history = FFolder->filePath("files/logs/history");
        QVERIFY(QDir(history).exists());
        // Each kind has its own fixed file name below files/logs/history.
        QCOMPARE(FWindow->i_history_compress_patch, history + "/{12CB8CC7-B087-4014-A73B-97EB6A01293F}");
        QCOMPARE(FWindow->i_history_pressure_patch, history + "/{B0BF7B2F-917E-4CA9-8CA4-E323F8D61947}");
        // The arguments are folder, kind, name, the measured value, then the cylinder number. The
        // two pressure calls use different folders, so they make two entries and the pressure
        // counter reaches 2.
        FWindow->Add_Items(LogFolder("pressure/01022024101500"), ht_Presure, "rail", 1450, 0);
        FWindow->Add_Items(LogFolder("pressure/01022024101600"), ht_Presure, "vacuum", 12, 0);
        // The same compression folder twice makes one entry, not two: the second call only adds
        // cylinder 5's maximum, giving maxima {4, "120"} and {5, "118"} and a counter of 1.
        FWindow->Add_Items(LogFolder("compres/01022024101700"), ht_Compress, "Golf", 120, 4);
        FWindow->Add_Items(LogFolder("compres/01022024101700"), ht_Compress, "Golf", 118, 5);
        QCOMPARE(FWindow->GetID(ht_Presure), 2);
        QCOMPARE(FWindow->GetID(ht_Compress), 1);
        // Since the number 2 returns neither 2 nor 1, it is neither kind above, and any other
        // number gives 0.
        QCOMPARE(FWindow->GetID(2), 0);
        const QList<HistoryEntry> compres = HistoryReadEntries(FWindow->i_history_compress_patch);
        QCOMPARE(compres.size(), 1);
        QCOMPARE(compres[0].maxima, (QList<QPair<int, QString>>{{4, "120"}, {5, "118"}}));
        QVERIFY(FNotices.isEmpty());
    }

    // Groups follow runs of equal dates in file order (a date coming back heads a second group); each
    // row shows name, time and the maxima under their cylinders' columns, also without a time.
    void fillsBothListsGroupedByDates() {
        // Four compression entries dated 01, 01, 03, 01 make three groups of 2, 1 and 1, because
        // the date that comes back starts a new group. Polo has no time and "Golf again" has no
        // maxima.
        WriteHistory(FWindow->i_history_compress_patch,
                     {{"/a/1", "01.02.2024", "10:15:00", "Golf", {{0, "120"}, {3, "95"}}},
                      {"/a/2", "01.02.2024", "", "Polo", {{5, "88"}}},
                      {"/a/3", "03.02.2024", "09:00:00", "Passat", {{1, "101"}}},
                      {"/a/4", "01.02.2024", "12:00:00", "Golf again", {}}},
                     4);
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{"/b/1", "01.02.2024", "11:00:00", "Rail", {{0, "1450"}}}}, 1);
        // Shown, hidden and shown again. If the second show appended to the lists instead of
        // refilling them, the group sizes below would double.
        FWindow->show();
        FWindow->hide();
        FWindow->show(); // shown again: the lists are filled anew, not added to

        auto* compres = Tree("ReportListCompres");
        QStringList headers;
        QList<int> sizes;
        // Every group row shows its date across all columns, centred, and is expanded so its
        // entries are visible.
        for (int g = 0; g < compres->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = compres->topLevelItem(g);
            headers << group->text(0);
            sizes << group->childCount();
            QVERIFY(group->isFirstColumnSpanned());
            QCOMPARE(group->textAlignment(0), int(Qt::AlignCenter));
            QVERIFY(group->isExpanded());
        }
        QCOMPARE(headers, QStringList({"01.02.2024", "03.02.2024", "01.02.2024"}));
        QCOMPARE(sizes, QList<int>({2, 1, 1}));
        const QList<QTreeWidgetItem*> rows = Rows(compres);
        // Column 0 holds the name, column 1 the time, and cylinder c's maximum goes into column c
        // + 2. So Golf's {0, "120"} lands in column 2 and {3, "95"} in column 5, and Polo's
        // cylinder 5 lands in column 7.
        QCOMPARE(Texts(rows[0]), QStringList({"Golf", "10:15:00", "120", "", "", "95", "", ""}));
        QCOMPARE(Texts(rows[1]), QStringList({"Polo", "", "", "", "", "", "", "88"}));
        QCOMPARE(Texts(rows[2]), QStringList({"Passat", "09:00:00", "", "101", "", "", "", ""}));
        QCOMPARE(Texts(rows[3]), QStringList({"Golf again", "12:00:00", "", "", "", "", "", ""}));
        // Every entry starts unchecked, can be checked by the user, and carries an icon in its
        // first column.
        for (QTreeWidgetItem* row : rows) {
            QCOMPARE(row->checkState(0), Qt::Unchecked);
            QVERIFY(row->flags() & Qt::ItemIsUserCheckable);
            QVERIFY(!row->icon(0).isNull());
        }

        auto* pressure = Tree("ReportPressure");
        QCOMPARE(pressure->topLevelItemCount(), 1);
        // The pressure list has only three columns: name, time and the single maximum.
        QCOMPARE(Texts(Rows(pressure).value(0)), QStringList({"Rail", "11:00:00", "1450"}));

        // The columns keep their widths, widened where a heading would not show whole.
        const auto designed = [](QTreeWidget* view, const QList<int>& widths) {
            QList<int> expected;
            for (int i = 0; i < widths.size(); ++i)
                expected << std::max(widths[i], view->header()->sectionSizeHint(i));
            return expected;
        };
        QCOMPARE(Widths(compres), designed(compres, {200, 100, 60, 60, 60, 60, 60, 60}));
        QCOMPARE(Widths(pressure), designed(pressure, {246, 100, 60}));
        QVERIFY(FNotices.isEmpty());
    }

    // Open hands the selected entry, its folder mapped onto this program's logs, to the main window and
    // ends the modal window; with nothing selected nothing opens and the window stays.
    void open_data() {
        // Each row names the list, how the open is done (an action's object name, or a double
        // click), and whether anything should open.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        QTest::newRow("compression, action") << "ReportListCompres"
                                             << "Open_cprs" << true;
        QTest::newRow("compression, double click") << "ReportListCompres"
                                                   << "double click" << true;
        QTest::newRow("pressure, action") << "ReportPressure"
                                          << "Open_press" << true;
        QTest::newRow("pressure, double click") << "ReportPressure"
                                                << "double click" << true;
        QTest::newRow("nothing selected") << "ReportListCompres"
                                          << "Open_cprs" << false;
    }
    void open() {
        QFETCH(QString, list);
        QFETCH(QString, how);
        QFETCH(bool, opens);
        // The stored paths use backslashes and the root folder of the Windows program. They are
        // expected to map onto this program's files/logs from the files/logs part on.
        const QString windows = "C:\\Program Files (x86)\\Vardo\\files\\logs\\";
        // The four folders are made here, so the mapped paths exist. An entry whose folder is
        // missing opens nothing, as openStoredElsewhere checks.
        for (const char* below : {"compres/01022024101500", "compres/02022024101500",
                                  "pressure/01022024101500", "pressure/02022024101500"})
            LogFolder(below);
        WriteHistory(FWindow->i_history_compress_patch,
                     {{windows + "compres\\01022024101500", "01.02.2024", "10:15:00", "Golf", {{0, "120"}}},
                      {windows + "compres\\02022024101500", "02.02.2024", "10:15:00", "Polo", {{0, "121"}}}},
                     2);
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{windows + "pressure\\01022024101500", "01.02.2024", "10:15:00", "Rail", {{0, "1"}}},
                      {windows + "pressure\\02022024101500", "01.02.2024", "10:16:00", "Vacuum", {{0, "2"}}}},
                     2);
        QStringList opened;
        // Opening a compression entry passes its folder and its name; opening a pressure entry
        // passes only its folder.
        FWindow->OpenCompression = [&](const QString& folder, const QString& name) {
            opened << "compression " + folder + " " + name;
        };
        FWindow->OpenPressure = [&](const QString& folder) { opened << "pressure " + folder; };

        // Execute is modal and blocks until the window ends, so the checks run from a zero-delay
        // timer inside its event loop. ran proves that timer fired. The 5000 ms timer ends a
        // window that would otherwise never close and sets timedOut.
        bool ran = false, stayed = false, timedOut = false;
        QTimer::singleShot(0, FWindow.get(), [&] {
            ran = true;
            auto* view = Tree(list);
            // The second entry of each list. In the compression list that is Polo, heading a group
            // of its own because its date differs; in the pressure list it is Vacuum, in the same
            // group as Rail.
            QTreeWidgetItem* second = Rows(view).value(1);
            // With opens false, nothing is made current or selected, and the action must find no
            // entry to open.
            if (opens)
                view->setCurrentItem(second);
            if (how == "double click") {
                // As a mouse sends it: the first click, then the double click.
                const QPoint at = view->visualItemRect(second).center();
                // The single click comes first so that the row is current and selected, as it is
                // when a real mouse sends a double click.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            } else
                FWindow->findChild<QAction*>(how)->trigger();
            // Visibility is read before reject, so it shows whether the open itself ended the
            // window.
            stayed = FWindow->isVisible();
            // reject ends Execute whether or not the open already closed the window.
            FWindow->reject();
        });
        QTimer::singleShot(5000, FWindow.get(), [&] {
            timedOut = true;
            FWindow->reject();
        });
        FWindow->Execute();
        QVERIFY(!timedOut);
        QVERIFY(ran);
        // A successful open ends the window, and a failed one leaves it shown.
        QCOMPARE(stayed, !opens);
        const QString logs = FFolder->filePath("files/logs/");
        // The pressure open passes only the folder; the compression open passes the folder, a
        // space and the entry's name. Both folders lie below this program's files/logs.
        const QStringList expected = !opens ? QStringList()
                                     : list == "ReportPressure"
                                         ? QStringList{"pressure " + logs + "pressure/02022024101500"}
                                         : QStringList{"compression " + logs + "compres/02022024101500 Polo"};
        QCOMPARE(opened, expected);
    }

    // A files folder moved from another home or computer: its entries open their folders here. An entry
    // whose folder is not here (a Windows path outside the logs, a folder removed) opens nothing and
    // says so; what the main window shows stays, and so does the history window.
    void openStoredElsewhere_data() {
        // Each row names the list, the path stored in the entry, and the call the open should
        // make, with {logs} for this program's files/logs.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened"); // "{logs}" is this program's files/logs; empty: nothing
        // Another user's data folder; only the part from files/logs/ on should count.
        const QString home = "/home/olduser/.local/share/Vardo/VardoVX1/files/logs/";
        QTest::newRow("compression, another home") << "ReportListCompres" << home + "compres/01022024101500"
                                                   << "compression {logs}/compres/01022024101500 Golf";
        QTest::newRow("pressure, another home") << "ReportPressure" << home + "pressure/01022024101500"
                                                << "pressure {logs}/pressure/01022024101500";
        QTest::newRow("compression, Windows outside the logs") << "ReportListCompres"
                                                               << "C:\\Windows"
                                                               << "";
        QTest::newRow("pressure, Windows outside the logs") << "ReportPressure"
                                                            << "C:\\Windows"
                                                            << "";
        // This path maps below the logs, but its folder 03022024101500 is never made here, so
        // nothing can open.
        QTest::newRow("compression, folder gone") << "ReportListCompres" << home + "compres/03022024101500"
                                                  << "";
    }
    void openStoredElsewhere() {
        QFETCH(QString, list);
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        LogFolder("compres/01022024101500");
        LogFolder("pressure/01022024101500");
        // The working folder holds what "C:\Windows" would name when taken as relative.
        QVERIFY(QDir().mkpath(FFolder->filePath("C:/Windows")));
        // The working folder is restored before any comparison, so a failing check cannot leave it
        // changed for the tests after this one.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FFolder->path()));
        // Only the history of the chosen list is written; the other list's file stays unwritten.
        const bool compres = list == "ReportListCompres";
        WriteHistory(compres ? FWindow->i_history_compress_patch : FWindow->i_history_pressure_patch,
                     {{stored, "01.02.2024", "10:15:00", "Golf", {{0, "120"}}}}, 1);
        QStringList calls;
        FWindow->OpenCompression = [&](const QString& folder, const QString& name) {
            calls << "compression " + folder + " " + name;
        };
        FWindow->OpenPressure = [&](const QString& folder) { calls << "pressure " + folder; };
        // show is used rather than Execute, so isVisible afterwards tells whether the open hid the
        // window.
        FWindow->show();
        auto* view = Tree(list);
        // The only entry is made current, which also selects it, so the open action has an entry
        // to act on.
        view->setCurrentItem(Rows(view).value(0));
        FWindow->findChild<QAction*>(compres ? "Open_cprs" : "Open_press")->trigger();
        QVERIFY(QDir::setCurrent(before));

        const QStringList expected =
            opened.isEmpty() ? QStringList()
                             : QStringList{opened.replace("{logs}", FFolder->filePath("files/logs"))};
        QCOMPARE(calls, expected);
        // A successful open hides the window; a failed one keeps it shown.
        QCOMPARE(FWindow->isVisible(), opened.isEmpty());
        // A failed open gives exactly one notice, and a successful one gives none.
        QCOMPARE(FNotices.size(), opened.isEmpty() ? 1 : 0);
        if (opened.isEmpty())
            QVERIFY2(FNotices[0].contains(QDir::toNativeSeparators(stored)), qPrintable(FNotices[0]));
    }

    // Deleting the entries of a files folder moved from another home or computer removes their folders
    // here, without calling them outside; an entry that maps nowhere leaves the history and deletes
    // nothing.
    void deleteStoredElsewhere() {
        const QString home = "/home/olduser/.local/share/Vardo/VardoVX1/files/logs/";
        // The compression and pressure folders that the other home's entries should reach once
        // mapped, and a neighbour in the compression folder that must survive the delete.
        const QString compres = LogFolder("compres/01022024101500");
        const QString pressure = LogFolder("pressure/01022024101500");
        const QString kept = LogFolder("compres/02022024101500");
        WriteHistory(FWindow->i_history_compress_patch,
                     {{home + "compres/01022024101500", "01.02.2024", "10:15:00", "Golf", {}},
                      {"C:\\Windows", "01.02.2024", "10:16:00", "elsewhere", {}}},
                     2);
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{home + "pressure/01022024101500", "01.02.2024", "10:15:00", "Rail", {}}}, 1);
        FWindow->show();
        // Each delete asks a question, and Yes is set before both deletes.
        FAnswer = true;
        // Select all checks every entry of its list, so each delete acts on all entries of that
        // list.
        FWindow->findChild<QAction*>("SellAll_cprs")->trigger();
        FWindow->findChild<QAction*>("Del_cprs")->trigger();
        FWindow->findChild<QAction*>("SellAll_press")->trigger();
        FWindow->findChild<QAction*>("Del_press")->trigger();
        QVERIFY(!QDir(compres).exists());
        QVERIFY(!QDir(pressure).exists());
        // Only the mapped folders are removed; the neighbour that no entry names stays.
        QVERIFY(QDir(kept).exists());
        QVERIFY(HistoryReadEntries(FWindow->i_history_compress_patch).isEmpty());
        QVERIFY(HistoryReadEntries(FWindow->i_history_pressure_patch).isEmpty());
        // The C:\Windows entry maps nowhere, so it is dropped from the history without any notice.
        // That differs from an entry naming a real folder outside the logs, which
        // deletingOutsideTheLogsSaysSo shows does give a notice.
        QVERIFY2(FNotices.isEmpty(), qPrintable(FNotices.join('\n')));
    }

    // Delete marked asks first; on Yes the checked entries go with their folders, the rest is numbered
    // 0, 1, 2 and the counter keeps every entry ever added. Entries are found by the positions shown,
    // also when the stored indices went out of step.
    void deleteMarked_data() {
        // The columns are: the stored indices, the positions to check, the answer to the question,
        // whether a question is expected, and the cars that should remain.
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QList<int>>("remaining");
        const QList<int> inStep = {0, 1, 2, 3, 4};
        QTest::newRow("entries 1 and 3, yes")
            << inStep << QList<int>{1, 3} << true << true << QList<int>{0, 2, 4};
        QTest::newRow("entries 1 and 3, no")
            << inStep << QList<int>{1, 3} << false << true << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("nothing checked")
            << inStep << QList<int>{} << true << false << QList<int>{0, 1, 2, 3, 4};
        // Rows 1 and 3 (car 1 and car 3) carry stored indices 2 and 1 here. The delete must still
        // take car 1 and car 3, so it goes by the position shown, not by the index stored.
        QTest::newRow("stored indices out of step")
            << QList<int>{0, 2, 3, 1, 4} << QList<int>{1, 3} << true << true << QList<int>{0, 2, 4};
    }
    void deleteMarked() {
        QFETCH(QList<int>, indices);
        QFETCH(QList<int>, checked);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(QList<int>, remaining);
        QList<Stored> stored;
        // Five measurement folders, compres/01022024101500 to 01022024101504, each holding one
        // log.
        for (int i = 0; i < 5; ++i)
            stored.append({LogFolder(QStringLiteral("compres/0102202410150%1").arg(i)),
                           "01.02.2024",
                           "10:15:00",
                           QStringLiteral("car %1").arg(i),
                           {{0, QString::number(100 + i)}}});
        WriteHistory(FWindow->i_history_compress_patch, stored, 5, indices);
        FWindow->show();
        auto* view = Tree("ReportListCompres");
        // Entries are checked by their position in the list, counted across groups.
        for (int row : checked)
            Rows(view)[row]->setCheckState(0, Qt::Checked);
        FAnswer = answer;
        // What the window shows of a deleted entry has to go with it: the deleted folders are told.
        QStringList told;
        // The deleted folders are reported to FoldersDeleted. Both sides go through cleanPath, so
        // a trailing slash or a doubled separator does not decide the comparison.
        FWindow->FoldersDeleted = [&told](const QStringList& folders) { told << folders; };
        FWindow->findChild<QAction*>("Del_cprs")->trigger();

        // One question with this exact caption and text. When nothing is checked, no question is
        // asked at all.
        QCOMPARE(FAsked, asked ? QStringList{"Сообщение|Удалить с диска?"} : QStringList());
        QStringList deleted;
        // Folders are reported only when the answer is Yes and something was checked; a No or
        // nothing checked reports none.
        if (answer && asked)
            for (int i : checked)
                deleted << QDir::cleanPath(stored[i].folder);
        for (QString& folder : told)
            folder = QDir::cleanPath(folder);
        QCOMPARE(told, deleted);
        const QList<HistoryEntry> entries = HistoryReadEntries(FWindow->i_history_compress_patch);
        QStringList names, expected, shown;
        for (int i = 0; i < entries.size(); ++i) {
            names << entries[i].name;
            // Renumbering from 0 is checked only after a real delete. Otherwise the stored indices
            // stay as written, out of step ones included.
            if (answer && asked)
                QCOMPARE(entries[i].index, i);
        }
        for (int i : remaining)
            expected << QStringLiteral("car %1").arg(i);
        for (QTreeWidgetItem* row : Rows(view))
            shown << row->text(0);
        QCOMPARE(names, expected);
        // The list is refilled after the delete, so it shows the same entries as the file.
        QCOMPARE(shown, expected);
        // Each folder exists exactly when its entry remains.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QDir(stored[i].folder).exists(), remaining.contains(i));
        // The counter stays at 5 whatever is deleted or answered.
        QCOMPARE(HistoryGetInc(FWindow->i_history_compress_patch), 5);
        QVERIFY(FNotices.isEmpty());
    }

    // An entry pointing outside files/logs leaves that folder alone, says so, and still leaves the history.
    void deletingOutsideTheLogsSaysSo() {
        const QString outside = FFolder->filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        QFile keep(outside + "/keep.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString inside = LogFolder("compres/01022024101500");
        WriteHistory(FWindow->i_history_compress_patch,
                     {{outside, "01.02.2024", "10:15:00", "elsewhere", {}},
                      {inside, "01.02.2024", "10:16:00", "Golf", {}}},
                     2);
        FWindow->show();
        // Both entries are checked, the one outside the logs and the one inside.
        FWindow->findChild<QAction*>("SellAll_cprs")->trigger();
        FAnswer = true;
        FWindow->findChild<QAction*>("Del_cprs")->trigger();
        QVERIFY(QFile::exists(outside + "/keep.txt"));
        QVERIFY(!QDir(inside).exists());
        QVERIFY(HistoryReadEntries(FWindow->i_history_compress_patch).isEmpty());
        // Exactly one notice, for the outside entry only, and it does not mention the folder that
        // was deleted properly.
        QCOMPARE(FNotices.size(), 1);
        QVERIFY2(FNotices[0].contains(QDir::toNativeSeparators(outside)), qPrintable(FNotices[0]));
        QVERIFY(!FNotices[0].contains(inside));
    }

    // A damaged history is reported once and set aside whole as .bad, whichever use meets it first; the
    // window then opens with that list empty, and the history takes new entries from scratch.
    void damagedHistory_data() {
        // Which use meets the damaged file first, and how many compression entries should exist
        // afterwards.
        QTest::addColumn<QString>("use");
        QTest::addColumn<int>("entries");
        QTest::newRow("opening the window") << "show" << 0;
        QTest::newRow("adding an entry") << "Add_Items" << 1;
        QTest::newRow("taking the next number") << "GetID" << 0;
    }
    void damagedHistory() {
        QFETCH(QString, use);
        QFETCH(int, entries);
        // The text is cut off after an opening element, so it cannot be read as a whole document.
        const QByteArray garbage = "<LogHistory inc=\"3\"><Items_1 index=\"0\">";
        // No folder is made here: the history folder already exists once the window has been
        // constructed, as entriesAndNumbersWithoutTheWindow shows.
        const QString file = FWindow->i_history_compress_patch;
        QFile bad(file);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(garbage);
        bad.close();
        // A readable pressure history, to show that the damaged compression file does not empty
        // the other list.
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{"/b/1", "01.02.2024", "11:00:00", "Rail", {{0, "9"}}}}, 1);

        if (use == "show") {
            FWindow->show();
            QVERIFY(FWindow->isVisible());
            QCOMPARE(Tree("ReportListCompres")->topLevelItemCount(), 0);
            QCOMPARE(Rows(Tree("ReportPressure")).size(), 1);
        } else if (use == "Add_Items") {
            FWindow->Add_Items(LogFolder("compres/01022024101500"), ht_Compress, "new", 7, 0);
            // The counter starts again from scratch after the damaged file is set aside, so the
            // new entry brings it to 1, not the 3 the damaged file held.
            QCOMPARE(FWindow->GetID(ht_Compress), 1);
        } else {
            QCOMPARE(FWindow->GetID(ht_Compress), 0);
        }
        QCOMPARE(FNotices.size(), 1);
        QCOMPARE(HistoryReadEntries(file).size(), entries);
        QFile aside(file + ".bad");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The damaged file is set aside byte for byte as .bad.
        QCOMPARE(aside.readAll(), garbage);

        // Showing the window again reads the new or missing file, so no second notice comes and
        // the list holds just the expected entries.
        FWindow->hide();
        FWindow->show();
        QCOMPARE(FNotices.size(), 1);
        QCOMPARE(Rows(Tree("ReportListCompres")).size(), entries);
    }

    // Space checks the focused row (whichever cell has the focus) and moves the selection to the next
    // entry, into the next group too; on the last row, or with nothing selected, the selection stays.
    void space_data() {
        // Each row gives the list, the starting row, the focused column, then the expected current
        // row, selected rows and checked rows after Space.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("start"); // -1: the first row focused but nothing selected
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("checked");
        // Compression entries a and b share one date and c has another, so row 1 to row 2 crosses
        // into the next group. The pressure entries p and q are in separate groups.
        QTest::newRow("first row") << "ReportListCompres" << 0 << 0 << 1 << QList<int>{1} << QList<int>{0};
        QTest::newRow("focus on a maximum")
            << "ReportListCompres" << 0 << 4 << 1 << QList<int>{1} << QList<int>{0};
        QTest::newRow("into the next group")
            << "ReportListCompres" << 1 << 0 << 2 << QList<int>{2} << QList<int>{1};
        QTest::newRow("last compression row")
            << "ReportListCompres" << 2 << 0 << 2 << QList<int>{2} << QList<int>{2};
        QTest::newRow("last pressure row")
            << "ReportPressure" << 1 << 0 << 1 << QList<int>{1} << QList<int>{1};
        QTest::newRow("nothing selected")
            << "ReportListCompres" << -1 << 0 << 0 << QList<int>{} << QList<int>{0};
    }
    void space() {
        QFETCH(QString, list);
        QFETCH(int, start);
        QFETCH(int, column);
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, checked);
        WriteHistory(FWindow->i_history_compress_patch,
                     {{"/a/1", "01.02.2024", "", "a", {}},
                      {"/a/2", "01.02.2024", "", "b", {}},
                      {"/a/3", "02.02.2024", "", "c", {}}},
                     3);
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{"/b/1", "01.02.2024", "", "p", {}}, {"/b/2", "02.02.2024", "", "q", {}}}, 2);
        FWindow->show();
        auto* view = Tree(list);
        const QList<QTreeWidgetItem*> rows = Rows(view);
        // NoUpdate makes the row current without selecting it, which is the nothing-selected case.
        if (start < 0)
            view->setCurrentItem(rows[0], column, QItemSelectionModel::NoUpdate);
        else
            view->setCurrentItem(rows[start], column);
        QTest::keyClick(view, Qt::Key_Space);
        // Positions are counted in Rows order. A group header as the current item would give -1
        // here and fail.
        QCOMPARE(rows.indexOf(view->currentItem()), current);
        QCOMPARE(Selected(view), selected);
        QCOMPARE(Checked(view), checked);
    }

    // Delete in a list runs that list's delete, never the other's.
    void deleteKey_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("compression") << "ReportListCompres";
        QTest::newRow("pressure") << "ReportPressure";
    }
    void deleteKey() {
        QFETCH(QString, list);
        // Real folders, so the delete can remove them without giving a notice.
        WriteHistory(FWindow->i_history_compress_patch,
                     {{LogFolder("compres/1"), "01.02.2024", "", "a", {}},
                      {LogFolder("compres/2"), "01.02.2024", "", "b", {}}},
                     2);
        WriteHistory(FWindow->i_history_pressure_patch,
                     {{LogFolder("pressure/1"), "01.02.2024", "", "p", {}},
                      {LogFolder("pressure/2"), "01.02.2024", "", "q", {}}},
                     2);
        FWindow->show();
        // The first entry of both lists is checked, so a delete that ran in the wrong list, or in
        // both, would change the counts below.
        for (const char* name : {"ReportListCompres", "ReportPressure"})
            Rows(Tree(name))[0]->setCheckState(0, Qt::Checked);
        FAnswer = true;
        QTest::keyClick(Tree(list), Qt::Key_Delete);
        // Exactly one question, so only one list's delete ran.
        QCOMPARE(FAsked.size(), 1);
        const bool compres = list == "ReportListCompres";
        QCOMPARE(HistoryReadEntries(FWindow->i_history_compress_patch).size(), compres ? 1 : 2);
        QCOMPARE(HistoryReadEntries(FWindow->i_history_pressure_patch).size(), compres ? 2 : 1);
    }

    // Select all and remove all act on their own list only.
    void selectAndRemoveAll_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("remove");
        QTest::newRow("compression") << "ReportListCompres"
                                     << "ReportPressure"
                                     << "SellAll_cprs"
                                     << "USellAll_cprs";
        QTest::newRow("pressure") << "ReportPressure"
                                  << "ReportListCompres"
                                  << "SellAll_press"
                                  << "USellAll_press";
    }
    void selectAndRemoveAll() {
        QFETCH(QString, list);
        QFETCH(QString, other);
        QFETCH(QString, select);
        QFETCH(QString, remove);
        // The same three entries go into both lists, so the two lists look alike and only their
        // object names tell them apart.
        const QList<Stored> three = {{"/a/1", "01.02.2024", "", "a", {}},
                                     {"/a/2", "02.02.2024", "", "b", {}},
                                     {"/a/3", "02.02.2024", "", "c", {}}};
        WriteHistory(FWindow->i_history_compress_patch, three, 3);
        WriteHistory(FWindow->i_history_pressure_patch, three, 3);
        FWindow->show();
        // One entry of the other list is checked beforehand and must stay checked through both
        // actions.
        Rows(Tree(other))[1]->setCheckState(0, Qt::Checked);
        FWindow->findChild<QAction*>(select)->trigger();
        QCOMPARE(Checked(Tree(list)), QList<int>({0, 1, 2}));
        QCOMPARE(Checked(Tree(other)), QList<int>({1}));
        FWindow->findChild<QAction*>(remove)->trigger();
        QCOMPARE(Checked(Tree(list)), QList<int>());
        QCOMPARE(Checked(Tree(other)), QList<int>({1}));
    }

private:
    // A missing list stops the whole run with qFatal, instead of returning a null pointer that a
    // later call would dereference.
    QTreeWidget* Tree(const QString& name) const {
        auto* view = FWindow->findChild<QTreeWidget*>(name);
        if (!view)
            qFatal("no list %s", qPrintable(name));
        return view;
    }
    // The width of every column, in column order, for comparing against the designed widths.
    static QList<int> Widths(QTreeWidget* view) {
        QList<int> widths;
        for (int c = 0; c < view->columnCount(); ++c)
            widths << view->columnWidth(c);
        return widths;
    }
    // A measurement's folder with one log in it, below files/logs/.
    QString LogFolder(const QString& below) const {
        // The folder is made if it is absent. A one-byte log is written into it, so the folder is
        // not empty when it is deleted. The path is returned even if making the folder failed.
        const QString folder = FFolder->filePath("files/logs/" + below);
        QDir().mkpath(folder);
        QFile file(folder + "/Compres_cil_0.cprs");
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return folder;
    }

    // The program folder below which the window's history files and files/logs lie.
    std::unique_ptr<TestProgramFolder> FFolder;
    std::unique_ptr<TFLogHistory> FWindow;
    // Every notice text the window gave in the current test.
    QStringList FNotices;
    // Every question asked in the current test, each as caption|text.
    QStringList FAsked;
    // The answer Ask gives to every question until a test changes it.
    bool FAnswer = false;
};

// QTEST_MAIN makes a full application object, which the window and its widgets need.
QTEST_MAIN(TestLogHistory)
#include "tst_loghistory.moc"
