// SPDX-License-Identifier: GPL-3.0-or-later
// The value editor as the user drives it: typing into the proposed value, the digits-only mode, blanks
// refused, and every way of closing it returning the box's text.
#include "sensortest/FormEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs Execute while user does its part inside the modal loop; the window is closed and the test failed
// when user leaves it open.
QVariant Ask(TFormEditor& editor, const QVariant& value, const QString& prompt, bool numOnly,
             const std::function<void(QLineEdit*)>& user) {
    // Looked up before Execute starts, so the user callback gets the same line edit that the
    // dialog shows during its modal loop.
    auto* box = editor.findChild<QLineEdit*>(QStringLiteral("Setpoint"));
    bool ran = false;
    // A zero-delay single shot fires only once Execute's modal loop is processing events, so user
    // acts on the open dialog; ran records that it fired at all.
    QTimer::singleShot(0, &editor, [&] {
        ran = true;
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("Label1"))->text(), prompt);
        user(box);
    });
    bool leftOpen = false;
    // If user leaves the dialog open, the guard ends the modal loop with done(0) after 5000 ms so
    // the test cannot hang, and leftOpen turns that into a failure.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &editor, [&] {
        leftOpen = true;
        editor.done(0);
    });
    guard.start(5000);
    const QVariant result = editor.Execute(value, prompt, numOnly);
    // Checked after Execute returns, because a failure raised inside the modal loop would not end
    // the test function.
    if (!ran || leftOpen)
        QTest::qFail("the editor was not driven and closed", __FILE__, __LINE__);
    return result;
}

} // namespace

class TestFormEditor : public QObject {
    Q_OBJECT
private slots:
    void typedAndClosed_data();
    void typedAndClosed();
    void modeIsSetForEachQuestion();
};

void TestFormEditor::typedAndClosed_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("numOnly");
    QTest::addColumn<QString>("pasted"); // put on the clipboard and pasted before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<QString>("result");

    // The proposed 0 is replaced by the first accepted key; the letter, the blank and the
    // semicolon are dropped, leaving 123.
    QTest::newRow("digits: letters and blanks refused, OK") << QVariant(0) << true << QString() << "12a 3;"
                                                            << "ok"
                                                            << "123";
    QTest::newRow("digits: typing replaces the value, close button")
        << QVariant(QStringLiteral("500")) << true << QString() << "7"
        << "close"
        << "7";
    // Nothing typed and Escape pressed: the text comes back with its leading zero, so Escape
    // returns the box's text rather than discarding it.
    QTest::newRow("digits: untouched value as given, Escape")
        << QVariant(QStringLiteral("0100")) << true << QString() << ""
        << "escape"
        << "0100";
    // Digits mode filters keys even though the given value holds a letter: b is dropped and 5
    // replaces the proposed 12a.
    QTest::newRow("digits: a value not of digits still takes only digits")
        << QVariant(QStringLiteral("12a")) << true << QString() << "b5"
        << "ok"
        << "5";
    // The whole pasted a1 is refused, not just its letter, so the box keeps 0.
    QTest::newRow("digits: letters not pasted") << QVariant(QStringLiteral("0")) << true << "a1"
                                                << ""
                                                << "ok"
                                                << "0";
    QTest::newRow("name: all but blanks, Enter")
        << QVariant(QStringLiteral("Профиль 1")) << false << QString() << "Ab c;1"
        << "enter"
        << "Abc;1";
    // The backspace in typed clears the selected proposal, and the close button returns the empty
    // text.
    QTest::newRow("name: emptied box, close button")
        << QVariant(QStringLiteral("Name")) << false << QString() << "\b"
        << "close"
        << "";
}

void TestFormEditor::typedAndClosed() {
    QFETCH(QVariant, value);
    QFETCH(bool, numOnly);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QString, closeBy);
    QFETCH(QString, result);
    TFormEditor editor;
    const QVariant got =
        Ask(editor, value, QStringLiteral("Добавить значение"), numOnly, [&](QLineEdit* box) {
            if (!pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(pasted);
                box->paste();
            }
            QTest::keyClicks(box, typed);
            // Any closeBy other than ok or close sends Escape or Return to the box.
            if (closeBy == QLatin1String("ok"))
                QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("sButton1")), Qt::LeftButton);
            else if (closeBy == QLatin1String("close"))
                editor.close(); // what the window's close button sends
            else
                QTest::keyClick(box, closeBy == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        });
    // The result must be a QString even when the value was given as the integer 0.
    QCOMPARE(got.typeId(), QMetaType::QString);
    QCOMPARE(got.toString(), result);
}

void TestFormEditor::modeIsSetForEachQuestion() {
    TFormEditor editor;
    // In digits mode the x is refused and 1 comes back, but in name mode x1 comes back whole,
    // which shows which mode each question used.
    const auto typeAndClose = [&](QLineEdit* box) {
        QTest::keyClicks(box, QStringLiteral("x1"));
        editor.close();
    };
    // Two digit questions in a row, the second with a value that is not all digits, then a name.
    QCOMPARE(Ask(editor, 0, QStringLiteral("Добавить значение"), true, typeAndClose).toString(),
             QStringLiteral("1"));
    // The same editor is reused with a value that is not all digits, and digits mode still
    // applies.
    QCOMPARE(Ask(editor, QStringLiteral("7b"), QStringLiteral("Редактировать значение"), true, typeAndClose)
                 .toString(),
             QStringLiteral("1"));
    // A name question after two digit questions returns x1, so numOnly is set again for every
    // Execute call and does not carry over.
    QCOMPARE(Ask(editor, QStringLiteral("Имя"), QStringLiteral("Название"), false, typeAndClose).toString(),
             QStringLiteral("x1"));
}

QTEST_MAIN(TestFormEditor)
#include "tst_formeditor.moc"
