// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement name window: OK with a name, an empty or blank name, Escape, and the last name offered
// again.
#include "logs/FSesionSave.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestSesionName : public QObject {
    Q_OBJECT
private slots:
    // A name of blanks only is no name, as an empty one is; blanks around a name are no part of it.
    void answers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("name");
        QTest::newRow("a name, OK") << "Golf 1.6" << false << true << "Golf 1.6";
        QTest::newRow("empty, OK") << "" << false << false << "";
        QTest::newRow("blanks only, OK") << " \t  " << false << false << "";
        QTest::newRow("blanks around a name, OK") << "  Golf 1.6 " << false << true << "Golf 1.6";
        QTest::newRow("a name, Escape") << "Golf 1.6" << true << false << "Golf 1.6";
    }
    void answers() {
        QFETCH(QString, typed);
        QFETCH(bool, escape);
        QFETCH(bool, result);
        QFETCH(QString, name);
        TFSesion dialog;
        Answer(dialog, typed, escape);
        QCOMPARE(dialog.Execute(), result);
        QCOMPARE(dialog.i_name, name);
    }

    // The history takes the default name for a name of blanks only.
    void blankNameGivesTheDefault() {
        TFSesion dialog;
        Answer(dialog, "   ", false);
        const auto yes = [](const QString&, const QString&) { return true; };
        QCOMPARE(
            ChooseMeasurementName(dialog, "Изм. давления 4", yes, "Сообщение", "Изменить имя измерения?"),
            QStringLiteral("Изм. давления 4"));
    }

    // The window is made once and offers the name entered before.
    void offersTheLastName() {
        TFSesion dialog;
        Answer(dialog, "first", false);
        QVERIFY(dialog.Execute());
        QString shown;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.findChild<QLineEdit*>("edSesionName")->text();
            dialog.findChild<QPushButton*>("sButton1")->click();
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(shown, QStringLiteral("first"));
    }

private:
    // Answers the next showing of the window: types the text, then OK or Escape.
    static void Answer(TFSesion& dialog, const QString& text, bool escape) {
        QTimer::singleShot(0, &dialog, [&dialog, text, escape] {
            auto* edit = dialog.findChild<QLineEdit*>("edSesionName");
            edit->setText(text);
            if (escape)
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                dialog.findChild<QPushButton*>("sButton1")->click();
        });
    }
};

QTEST_MAIN(TestSesionName)
#include "tst_sesionname.moc"
