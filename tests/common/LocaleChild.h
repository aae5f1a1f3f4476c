// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// The system locale is read once per process, so a row that must run under a given locale runs again
// in a child process of the same test with LC_ALL and LANG set to it:
//
//     QFETCH(QString, locale);
//     if (!RunsUnderLocale(locale))
//         return; // the parent: the child ran the row, and its failures are this row's
//
// True in that child. In the parent the row fails when the child fails or has not ended within a
// minute, with the child's output in the message.
inline bool RunsUnderLocale(const QString& locale) {
    const char* const marker = "VX_TEST_UNDER_LOCALE";
    if (qEnvironmentVariable(marker) == locale)
        return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QString::fromLatin1(marker), locale);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString row = QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                    QString::fromLatin1(QTest::currentDataTag()));
    child.start(QCoreApplication::applicationFilePath(), {row});
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray said = child.readAll();
    QTest::qVerify(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                   "the row under its locale", said.constData(), __FILE__, __LINE__);
    return false;
}
