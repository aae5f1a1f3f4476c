// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the program has an English translation: the texts are collected from the sources
// afresh and each must be translated, finished and non-empty in the shipped translation file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

QList<Message> ReadTs(const QString& path) {
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name"))
            context = xml.readElementText();
        else if (name == QLatin1String("message"))
            current = Message{context, {}, {}, {}, {}};
        else if (name == QLatin1String("source"))
            current.source = xml.readElementText();
        else if (name == QLatin1String("comment"))
            current.comment = xml.readElementText();
        else if (name == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << current;
        }
    }
    return messages;
}

QString Key(const Message& m) {
    return m.context + QChar(0x1F) + m.source + QChar(0x1F) + m.comment;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Each program's texts, collected from its own source folders, against its own shipped file.
    void everyTextHasAnEnglishTranslation_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("atLeast"); // fewer texts found means the folders were not scanned
        QTest::newRow("program") << QStringList{"app",        "core",        "widgets", "device",
                                                "live",       "compression", "logs",    "reports",
                                                "sensortest", "service",     "update",  "simulator"}
                                 << QStringLiteral("resources/translations/VardoVX1_en.ts") << 50;
        QTest::newRow("updater") << QStringList{"updater"}
                                 << QStringLiteral("updater/translations/Vardo_Updater_en.ts") << 10;
    }
    void everyTextHasAnEnglishTranslation() {
        QFETCH(QStringList, folders);
        QFETCH(QString, file);
        QFETCH(int, atLeast);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString collected = temp.filePath(QStringLiteral("collected.ts"));
        const QDir source(QStringLiteral(VX_SOURCE_DIR));
        // Includes name their folder from the project root.
        QStringList args{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                         QStringLiteral("-I"), source.absolutePath()};
        for (const QString& folder : folders) {
            QVERIFY2(source.exists(folder), qPrintable(folder));
            args << source.filePath(folder);
        }
        args << QStringLiteral("-ts") << collected;
        QProcess lupdate;
        lupdate.start(QStringLiteral(VX_LUPDATE), args);
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QCOMPARE(lupdate.exitCode(), 0);

        const QList<Message> texts = ReadTs(collected);
        QVERIFY2(texts.size() > atLeast, "lupdate found too few texts: the source folders were not scanned");

        QHash<QString, Message> shipped;
        for (const Message& m : ReadTs(source.filePath(file)))
            shipped.insert(Key(m), m);

        QStringList missing;
        for (const Message& text : texts) {
            const auto it = shipped.constFind(Key(text));
            if (it == shipped.constEnd() || it->translation.trimmed().isEmpty() || !it->type.isEmpty())
                missing << QStringLiteral("%1: \"%2\"").arg(text.context, text.source);
        }
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("texts without an English translation (run scripts/update-translations "
                                            "and translate them):\n  ") +
                             missing.join(QStringLiteral("\n  "))));
    }

    // The mechanical faults an English reader sees at once: a blank that joins a text to the number or
    // name after it lost or added in translation ("Level0"), and a doubled blank the Russian text does
    // not have ("25  bar"). Both programs' files.
    void blanksAsInTheSource_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << QStringLiteral("resources/translations/VardoVX1_en.ts");
        QTest::newRow("updater") << QStringLiteral("updater/translations/Vardo_Updater_en.ts");
    }
    void blanksAsInTheSource() {
        QFETCH(QString, file);
        const QList<Message> messages = ReadTs(QDir(QStringLiteral(VX_SOURCE_DIR)).filePath(file));
        QVERIFY(messages.size() > 10);
        QStringList faults;
        for (const Message& m : messages) {
            if (!m.type.isEmpty() || m.translation.isEmpty())
                continue;
            const auto ends = [](const QString& t) { return t.endsWith(QLatin1Char(' ')); };
            if (ends(m.source) != ends(m.translation))
                faults << QStringLiteral("blank at an end: \"%1\" -> \"%2\"").arg(m.source, m.translation);
            if (m.translation.contains(QStringLiteral("  ")) && !m.source.contains(QStringLiteral("  ")))
                faults << QStringLiteral("doubled blank: \"%1\" -> \"%2\"").arg(m.source, m.translation);
        }
        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
