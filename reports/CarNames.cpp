// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/CarNames.h"

#include "core/ProgramFolder.h"
#include "core/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Bytes 0x80..0xBF of CP1251; 0xC0..0xFF are А..я in order (U+0410..U+044F), below 0x80 it is ASCII.
// Qt decodes windows-1251 only when built with ICU, so the code page is carried here.
constexpr char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Reads auto.txt; a missing file is an empty list.
CarNames Read(const QString& file) {
    CarNames result;
    QFile in(file);
    if (!in.exists())
        return result;
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        if (in.error() == QFileDevice::NoError) {
            result.names = ParseCarNames(bytes);
            return result;
        }
    }
    result.error = QCoreApplication::translate("CarNames", "Не удалось прочитать список автомобилей %1: %2")
                       .arg(file, in.errorString());
    return result;
}

} // namespace

QString CarNamesFile(const QString& folder) {
    return JoinPath(folder, QStringLiteral("auto.txt"));
}

CarNames LoadCarNames(const QString& folder) {
    return Read(CarNamesFile(folder));
}

CarNames RememberCarName(const QString& folder, const QString& name) {
    const QString file = CarNamesFile(folder);
    CarNames current = Read(file);
    if (!current.error.isEmpty())
        return current; // a file we cannot read is not overwritten
    // One name is one line.
    QString line = name;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (current.names.contains(line))
        return current;

    // Written whole: a CP1251 file comes back in UTF-8 with the new name, never half of each.
    QStringList names = current.names;
    names.append(line);
    QByteArray bytes;
    for (const QString& n : names)
        bytes += n.toUtf8() + "\r\n";
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!WriteUserFile(file, bytes, &error)) {
        current.error =
            QCoreApplication::translate("CarNames", "Не удалось записать список автомобилей %1: %2").arg(file, error);
        return current;
    }
    return Read(file);
}

QString ClearCarNames(const QString& folder) {
    QFile file(CarNamesFile(folder));
    if (!file.exists() || file.remove())
        return QString();
    return QCoreApplication::translate("CarNames", "Не удалось удалить список автомобилей %1: %2")
        .arg(file.fileName(), file.errorString());
}

QStringList ParseCarNames(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeCp1251(bytes);
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the end of the last line, not an empty name
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

QString DecodeCp1251(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            text += QChar(b);
        else if (b < 0xC0)
            text += QChar(Cp1251High[b - 0x80]);
        else
            text += QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return text;
}
