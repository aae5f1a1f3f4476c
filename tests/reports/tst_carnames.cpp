// SPDX-License-Identifier: GPL-3.0-or-later
// The car-name list auto.txt: remembering names (an equal line adds nothing, a new one is appended, an
// empty one once), clearing, reading files of the Windows program in CP1251, and failures as messages.
#include "reports/CarNames.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "Лада Веста" and "ВАЗ-2107 ёлка" in CP1251, written here byte by byte.
const QByteArray LadaCp1251("\xCB\xE0\xE4\xE0 \xC2\xE5\xF1\xF2\xE0");
const QByteArray VazCp1251("\xC2\xC0\xC7-2107 \xB8\xEB\xEA\xE0");

} // namespace

class TestCarNames : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(FDir.isValid());
        // As the settings may give it: no trailing separator, and not made yet.
        FFolder = FDir.filePath("report history");
    }
    void cleanup() { QDir(FFolder).removeRecursively(); }

    // The names of one file run: an equal line (exactly, case included) adds nothing, a new name goes
    // last, an empty name is appended once; the file is UTF-8 with CRLF ends.
    void rememberAppendsNewNamesOnly() {
        const QList<std::pair<QString, QStringList>> steps = {
            {"Лада Веста", {"Лада Веста"}},         {"Golf", {"Лада Веста", "Golf"}},
            {"Лада Веста", {"Лада Веста", "Golf"}}, {"", {"Лада Веста", "Golf", ""}},
            {"", {"Лада Веста", "Golf", ""}},       {"golf", {"Лада Веста", "Golf", "", "golf"}},
        };
        for (const auto& [name, after] : steps) {
            const CarNames result = RememberCarName(FFolder, name);
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QCOMPARE(result.names, after);
        }
        QCOMPARE(LoadCarNames(FFolder).names, steps.last().second);
        QCOMPARE(FileBytes(), QString("Лада Веста\r\nGolf\r\n\r\ngolf\r\n").toUtf8());
    }

    // What a file's bytes read as: either line end, no end after the last line, an empty line as an empty
    // name, a byte-order mark, and the Windows code page.
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, no end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("one empty name") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty name between") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + QString("Лада\r\n").toUtf8() << QStringList{"Лада"};
        QTest::newRow("CP1251") << LadaCp1251 + "\r\n" + VazCp1251 + "\r\n"
                                << QStringList{"Лада Веста", "ВАЗ-2107 ёлка"};
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QCOMPARE(ParseCarNames(bytes), names);
    }

    // A CP1251 file of the Windows program reads correctly, and a new name rewrites it whole in UTF-8
    // with the old names still readable.
    void cp1251FileKeptReadable() {
        WriteFile(LadaCp1251 + "\r\n" + VazCp1251 + "\r\n");
        QCOMPARE(LoadCarNames(FFolder).names, QStringList({"Лада Веста", "ВАЗ-2107 ёлка"}));
        QCOMPARE(RememberCarName(FFolder, "Лада Веста").names.size(), 2);
        QCOMPARE(FileBytes(), LadaCp1251 + "\r\n" + VazCp1251 + "\r\n"); // nothing added, nothing rewritten
        const CarNames result = RememberCarName(FFolder, "Škoda");
        QVERIFY(result.error.isEmpty());
        const QStringList all = {"Лада Веста", "ВАЗ-2107 ёлка", "Škoda"};
        QCOMPARE(result.names, all);
        QCOMPARE(FileBytes(), QString("Лада Веста\r\nВАЗ-2107 ёлка\r\nŠkoda\r\n").toUtf8());
    }

    // Our table of the code page agrees with Qt's own where Qt has one (built with ICU).
    void cp1251TableAgreesWithQt() {
        QStringDecoder qt("windows-1251");
        if (!qt.isValid())
            QSKIP("this Qt decodes no windows-1251");
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98)
                continue; // undefined in the code page
            const QByteArray byte(1, char(b));
            QCOMPARE(DecodeCp1251(byte), QString(qt.decode(byte)));
        }
    }

    void clear() {
        QVERIFY(ClearCarNames(FFolder).isEmpty()); // no file: nothing to do, no error
        QVERIFY(RememberCarName(FFolder, "Golf").error.isEmpty());
        QVERIFY(ClearCarNames(FFolder).isEmpty());
        QVERIFY(!QFile::exists(FFolder + "/auto.txt"));
        const CarNames after = LoadCarNames(FFolder);
        QVERIFY(after.names.isEmpty() && after.error.isEmpty());
    }

    // Failures come back as messages, never as exceptions or a lost list: a folder that is a file cannot
    // take auto.txt, and an auto.txt that is a folder can be neither read nor cleared nor overwritten.
    void failuresAreMessages() {
        WriteFile("x", FDir.filePath("plain file"));
        const CarNames unwritable = RememberCarName(FDir.filePath("plain file"), "Golf");
        QVERIFY(!unwritable.error.isEmpty());
        QVERIFY(unwritable.names.isEmpty());

        QVERIFY(QDir().mkpath(FFolder + "/auto.txt/inside"));
        QVERIFY(!LoadCarNames(FFolder).error.isEmpty());
        QVERIFY(!RememberCarName(FFolder, "Golf").error.isEmpty());
        QVERIFY(!ClearCarNames(FFolder).isEmpty());
        QVERIFY(QDir(FFolder + "/auto.txt/inside").exists());
    }

private:
    void WriteFile(const QByteArray& bytes, QString path = QString()) {
        if (path.isEmpty()) {
            QVERIFY(QDir().mkpath(FFolder));
            path = FFolder + "/auto.txt";
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray FileBytes() const {
        QFile file(FFolder + "/auto.txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    QString FFolder;
};

QTEST_GUILESS_MAIN(TestCarNames)
#include "tst_carnames.moc"
