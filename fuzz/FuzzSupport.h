// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: the Qt application, a folder for the files the readers take, and
// the check that turns a broken invariant into a finding.

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// An invariant that holds for every input; abort() makes libFuzzer keep the input as a crash and
// fails the corpus replay.
#define FUZZ_CHECK(condition) ((condition) ? void() : ::fuzz::Fail(#condition, __FILE__, __LINE__))

// The process's application object, made on first use: the updater's checks ask for the program's
// own file name. Qt's warnings about damaged input are expected here and only slow the runs down.
inline void Init() {
    static const bool done = [] {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
                std::abort();
            }
        });
        static int argc = 1;
        static char name[] = "vx_fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives as long as the process
        return true;
    }();
    (void)done;
}

// A folder of the process's own for the files the readers take, made once and removed at exit; in
// memory (/dev/shm) where the system has it, since every input is written there.
inline const QString& Folder() {
    static QTemporaryDir dir(
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/vx-fuzz-XXXXXX"));
    if (!dir.isValid())
        Fail("the temporary folder cannot be made", __FILE__, __LINE__);
    static const QString path = QFileInfo(dir.path()).canonicalFilePath();
    return path;
}

inline QString Path(const QString& relative) {
    return QDir(Folder()).filePath(relative);
}

inline QByteArray Bytes(const uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
}

// The file's bytes; a missing file reads as a null array, an empty one as an empty, non-null one.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

// Whether some element holds text and markup side by side (<item>a<?pi?>b</item>). The program never
// writes such a value; when it rewrites a file that has one, the indentation it writes lands inside the
// value, which then reads back with line breaks and blanks around the markup. Nothing else changes.
inline bool HasMarkupInText(const QDomNode& node) {
    bool text = false, markup = false;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            text = text || !child.nodeValue().trimmed().isEmpty();
        else
            markup = true;
        if (child.isElement() && HasMarkupInText(child))
            return true;
    }
    return text && markup;
}

// Values as they must read back after a rewrite: exactly, or without white space where the file had
// markup inside a value.
inline QStringList Comparable(QStringList values, bool markupInText) {
    if (markupInText)
        for (QString& value : values)
            value.remove(QRegularExpression(QStringLiteral("\\s")));
    return values;
}

} // namespace fuzz
