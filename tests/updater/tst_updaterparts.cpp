// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's parts without its window: the command line, the installer's file name from "__update",
// the translation, and the real start of a downloaded installer.
#include "updater/InstallerLaunch.h"
#include "updater/InstallerName.h"
#include "updater/LaunchArguments.h"
#include "updater/Signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// Each private slot is one Qt Test case; a slot named X_data fills the table that QFETCH reads in
// the slot X, and X then runs once per row.
class TestUpdaterParts : public QObject {
    Q_OBJECT
private slots:
    // The rows expect the "-lxml" and "-name" pairs in either order, at most one extra argument
    // after both pairs, and refusal for anything placed before the pairs, a missing value, a
    // repeated option or an empty list.
    void launchArguments_data() {
        QTest::addColumn<QStringList>("arguments"); // after the program name
        QTest::addColumn<bool>("accepted");
        const QString url = QStringLiteral("http://example.org/v.xml");
        const QString name = QStringLiteral("VardoVX1");
        QTest::newRow("-lxml first") << QStringList{"-lxml", url, "-name", name} << true;
        QTest::newRow("-name first") << QStringList{"-name", name, "-lxml", url} << true;
        QTest::newRow("one more after the pairs") << QStringList{"-lxml", url, "-name", name, "x"} << true;
        // One trailing argument is accepted but two are not, so the accepted count after the
        // program is four or five.
        QTest::newRow("two more after the pairs") << QStringList{"-lxml", url, "-name", name, "x", "y"} << false;
        QTest::newRow("one before the pairs") << QStringList{"x", "-lxml", url, "-name", name} << false;
        QTest::newRow("three arguments") << QStringList{"-lxml", url, "-name"} << false;
        // This row has four arguments, the same count as an accepted row, but "-lxml" is followed
        // by another option, so the layout is checked and not only the count.
        QTest::newRow("a value missing") << QStringList{"-lxml", "-name", name, "x"} << false;
        QTest::newRow("four arguments, no options") << QStringList{"a", "b", "c", "d"} << false;
        // Repeating "-lxml" leaves "-name" unset, so the row is refused even though the count is
        // right.
        QTest::newRow("the same option twice") << QStringList{"-lxml", url, "-lxml", url} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void launchArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        // ReadLaunchArguments takes the whole list with the program's path first, so a fixed path
        // is put in front of each row's arguments.
        const std::optional<LaunchArguments> read =
            ReadLaunchArguments(QStringList{QStringLiteral("/opt/vardo/Vardo_Updater")} + arguments);
        QCOMPARE(read.has_value(), accepted);
        // The values are checked only for accepted rows; every accepted row uses the same url and
        // name, so fixed strings are enough here.
        if (accepted) {
            QCOMPARE(read->versionUrl, QStringLiteral("http://example.org/v.xml"));
            QCOMPARE(read->productName, QStringLiteral("VardoVX1"));
        }
    }

    // Without a file or an [exe_name] name key, the default "Setup.exe" is expected. A value that
    // is empty, holds a path separator, is absolute, is "." or "..", or names "__update" itself is
    // refused.
    void installerName_data() {
        QTest::addColumn<QByteArray>("ini"); // the "__update" file; null: there is none
        QTest::addColumn<QString>("name");   // empty: refused
        QTest::newRow("no file") << QByteArray() << "Setup.exe";
        QTest::newRow("no value") << QByteArray("[other]\nname=x.run\n") << "Setup.exe";
        QTest::newRow("a name") << QByteArray("[exe_name]\nname=vardo-setup.run\n") << "vardo-setup.run";
        QTest::newRow("up a folder") << QByteArray("[exe_name]\nname=../evil\n") << "";
        QTest::newRow("into a folder") << QByteArray("[exe_name]\nname=a/b\n") << "";
        // The four backslashes in the C++ literal become two in the file's bytes.
        QTest::newRow("a Windows path") << QByteArray("[exe_name]\nname=a\\\\b\n") << "";
        QTest::newRow("absolute") << QByteArray("[exe_name]\nname=/tmp/x\n") << "";
        QTest::newRow("dot") << QByteArray("[exe_name]\nname=.\n") << "";
        QTest::newRow("dot dot") << QByteArray("[exe_name]\nname=..\n") << "";
        QTest::newRow("empty") << QByteArray("[exe_name]\nname=\n") << "";
        QTest::newRow("the settings file itself") << QByteArray("[exe_name]\nname=__update\n") << "";
    }
    void installerName() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, name);
        // Each row gets a new, empty folder, so a row without "ini" really has no "__update" file.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A null array means no file at all; an empty but non-null array would still create an
        // empty "__update".
        if (!ini.isNull()) {
            QFile file(folder.filePath(QStringLiteral("__update")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        const std::optional<QString> read = InstallerFileName(folder.path());
        // A refused name is nullopt, which value_or turns into the empty expected name; the second
        // check then makes sure an accepted name is never empty.
        QCOMPARE(read.value_or(QString()), name);
        QCOMPARE(read.has_value(), !name.isEmpty());
    }

    // "bin" and "program" are sibling folders under one temporary root; creating a share folder
    // under that root turns "bin" into an installed location.
    void updaterFolder() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        QVERIFY(dir.mkpath("bin") && dir.mkpath("program"));
        // The expected cache folder is built the same way the result should be: the user's generic
        // cache location plus the updater's own subfolder.
        const QString cache =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath("Vardo_Updater");
        // The cache must lie outside the temporary root; otherwise the comparisons could not tell
        // the cache from the folder beside the updater.
        QVERIFY(!cache.startsWith(root.path()));
        // A folder of its own, written by the user: the download goes beside the updater.
        QCOMPARE(UpdaterFolder(dir.filePath("bin")), dir.filePath("bin"));
        QCOMPARE(UpdaterFolder(dir.filePath("program")), dir.filePath("program"));
        // Installed: never into <prefix>/bin, even where it could write.
        QVERIFY(dir.mkpath("share/vardo-vx1"));
        QCOMPARE(UpdaterFolder(dir.filePath("bin")), cache);
        // The call is also expected to create the cache folder, not only to name it.
        QVERIFY(QDir(cache).exists());
        // Only "bin" counts as installed; "program" under the same root still returns itself.
        QCOMPARE(UpdaterFolder(dir.filePath("program")), dir.filePath("program"));
    }

    // Every text of the updater is translated in its own file, and the compiled translation is carried in
    // the program.
    void everyTextHasAnEnglishTranslation() {
        // lupdate collects every text of the updater sources into a temporary .ts file, and each
        // collected message must have a finished, non-blank translation in the shipped English .ts
        // file.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString collected = temp.filePath(QStringLiteral("collected.ts"));
        // VX_SOURCE_DIR and VX_LUPDATE are macros that this file does not define, so they must
        // come from the build.
        const QDir source(QStringLiteral(VX_SOURCE_DIR));
        QProcess lupdate;
        // "-locations none" keeps source line references out of the collected file, and "-I" gives
        // lupdate the source root for resolving includes.
        lupdate.start(QStringLiteral(VX_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-I"), source.absolutePath(), source.filePath(QStringLiteral("updater")),
                       QStringLiteral("-ts"), collected});
        // waitForFinished also returns false when the process never started, so a missing lupdate
        // fails here after at most 60 s.
        QVERIFY2(lupdate.waitForFinished(60000), "lupdate did not finish");
        QCOMPARE(lupdate.exitCode(), 0);

        const QHash<QString, QString> shipped =
            Messages(source.filePath(QStringLiteral("updater/translations/Vardo_Updater_en.ts")));
        const QHash<QString, QString> texts = Messages(collected);
        // The lower bound of 10 catches an lupdate run that finds nothing, which would otherwise
        // let the loop below pass with no checks.
        QVERIFY2(texts.size() >= 10, "lupdate found too few texts");
        QStringList missing;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            // A key absent from the shipped file yields an empty QString, and Messages stores
            // unfinished entries as empty, so absent, unfinished and whitespace-only translations
            // all count as missing.
            const QString translation = shipped.value(it.key());
            if (translation.trimmed().isEmpty())
                missing << it.key();
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(QStringLiteral(", "))));

        QTranslator english;
        // A path beginning with ":" is a Qt resource, so this loads only if the compiled
        // translation was built into the test as a resource.
        QVERIFY(english.load(QStringLiteral(":/i18n/Vardo_Updater_en.qm")));
        QCOMPARE(english.translate("TFormUP", "Ошибка загрузки."), QStringLiteral("Download error."));
    }

    // The real start: a "#!" script that was saved without its run bit gets it and runs with "/SILENT".
    void startsAScriptWithSilent() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The shell script is given the default installer name "Setup.exe", so LaunchInstaller has
        // to start it through its "#!" line.
        const QString script = folder.filePath(QStringLiteral("Setup.exe"));
        const QString out = folder.filePath(QStringLiteral("arguments.txt"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script writes each argument on its own line to a ".part" file and then renames
            // it, so the file the test waits for appears only when it is complete.
            file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.part\"\n"
                       "mv \"$(dirname \"$0\")/arguments.part\" \"$(dirname \"$0\")/arguments.txt\"\n");
            file.close();
            // After closing, the file has only owner read and write, with no execute bit for
            // LaunchInstaller to rely on.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QVERIFY(LaunchInstaller(script));
        QVERIFY(QFile::permissions(script) & QFileDevice::ExeOwner);
        // The script runs on its own, so the test polls for up to 5 s until the renamed file
        // exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Exactly one argument is expected, "/SILENT", followed by the newline printf adds.
        QCOMPARE(file.readAll(), QByteArray("/SILENT\n"));
    }

    // A file signed by the maker's script verifies against the key it prints, and against nothing else:
    // not once a byte changed, not under another key, not without a key.
    void releaseSignedByTheScriptVerifies() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString installer = folder.filePath(QStringLiteral("Setup.exe"));
        // Byte i is the low eight bits of i*7, so the content is deterministic and repeats every
        // 256 bytes.
        QByteArray content(70000, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        {
            QFile file(installer);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QProcess script;
        // The release script gets the test private key and the file; its output must hold a
        // <signature> element, a "public key:" line and the file's SHA-256 hex digest.
        script.start(QStringLiteral(VX_SOURCE_DIR "/scripts/sign-release"),
                     {QStringLiteral(VX_SOURCE_DIR "/tests/updater/keys/test-signing-key.pem"), installer});
        QVERIFY(script.waitForFinished(20000));
        QCOMPARE(script.exitCode(), 0);
        const QString out = QString::fromLatin1(script.readAllStandardOutput());
        const QRegularExpression signatureLine(QStringLiteral("<signature>([A-Za-z0-9+/=]+)</signature>"));
        const QRegularExpression keyLine(QStringLiteral("public key: ([A-Za-z0-9+/=]+)"));
        // When a pattern does not match, captured(1) is empty and so is the decoded array, which
        // makes the checks below fail instead of crashing.
        const QByteArray signature = QByteArray::fromBase64(signatureLine.match(out).captured(1).toLatin1());
        const QByteArray key = QByteArray::fromBase64(keyLine.match(out).captured(1).toLatin1());
        QCOMPARE(key, QByteArray::fromBase64("iwjgCh5aZ5SOeXpMXcsuDYEwEcUs1NQub+nsJWUydtw="));
        QVERIFY(out.contains(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())));

        QVERIFY(VerifyFileSignature(installer, signature, key));
        QVERIFY(!VerifyFileSignature(installer, signature, QByteArray()));
        QByteArray otherKey = key;
        // Flipping the lowest bit of the first byte gives a different key of the same length.
        otherKey[0] = char(otherKey[0] ^ 1);
        QVERIFY(!VerifyFileSignature(installer, signature, otherKey));
        // left(63) drops the last byte of the signature, so a shortened signature must not verify.
        QVERIFY(!VerifyFileSignature(installer, signature.left(63), key));
        QVERIFY(!VerifyFileSignature(folder.filePath(QStringLiteral("missing")), signature, key));
        {
            QFile file(installer);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // ReadWrite keeps the rest of the file, so writing at offset 50000 changes one byte
            // without changing the size.
            file.seek(50000);
            file.write("x");
        }
        QVERIFY(!VerifyFileSignature(installer, signature, key));
        // The tests' key is not what the program trusts.
        QVERIFY(BuiltInPublicKey() != key);
    }

private:
    // Translations by context and source, of the messages a .ts file holds; unfinished ones count as none.
    static QHash<QString, QString> Messages(const QString& path) {
        QHash<QString, QString> messages;
        QFile file(path);
        // A file that cannot be opened gives an empty hash: for the collected file the size check
        // then fails, and for the shipped file every text counts as missing.
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        // Only start elements matter: "name" sets the current context and "source" the current
        // text, so a "translation" is stored under "context|source"; this depends on the .ts order
        // of a context's name before its messages and a source before its translation.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                // Any "type" attribute, such as "unfinished" or "obsolete", makes the stored
                // translation empty, so it counts as missing.
                const bool unfinished = !xml.attributes().value(QLatin1String("type")).isEmpty();
                const QString text = xml.readElementText();
                // A duplicate context and source pair keeps the translation read last.
                messages.insert(context + QLatin1Char('|') + source, unfinished ? QString() : text);
            }
        }
        return messages;
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdaterParts)
#include "tst_updaterparts.moc"
