// SPDX-License-Identifier: GPL-3.0-or-later
// An exception a handler lets through ends that action with an error box; the program goes on.
#include "app/VardoApplication.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void handlerExceptionShowsAnErrorBoxAndTheProgramGoesOn() {
        QStringList boxes;
        // Answers each error box as a user would, noting its text.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->accept();
            }
        });
        closer.start(10);

        QTimer::singleShot(0, this, [] { throw std::runtime_error("the disk is full"); });
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 5000);
        QTimer::singleShot(0, this, [] { throw 42; });
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 2, 5000);
        QCOMPARE(boxes, QStringList({QStringLiteral("Ошибка|the disk is full"),
                                     QStringLiteral("Ошибка|Неизвестная ошибка")}));
        // The program goes on: the next event is handled as usual.
        int after = 0;
        QTimer::singleShot(0, this, [&after] { ++after; });
        QTRY_COMPARE_WITH_TIMEOUT(after, 1, 5000);
    }
};

int main(int argc, char** argv) {
    VardoApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
