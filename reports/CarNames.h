// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The car-name list: auto.txt in the report history folder, one car name per line in the order first
// used, CRLF line ends. Written whole in UTF-8; a file in the Windows code page (CP1251), as the Windows
// program writes it, is read too and rewritten in UTF-8 by the next change, so a file never mixes the
// two. The list is a convenience: none of these routines throws, a failure comes back as a message.

struct CarNames {
    QStringList names; // the list as it is in auto.txt now
    QString error;     // empty when it worked; otherwise a message for the user
};

// auto.txt in folder, joined with one separator.
QString CarNamesFile(const QString& folder);

// The names of auto.txt; none (and no error) when the file does not exist.
CarNames LoadCarNames(const QString& folder);
// Remembers name: a line equal to it exactly adds nothing; otherwise it is appended as the last line,
// creating the folder and the file as needed, an empty name too. Returns the list reloaded, whose last
// entry is the one to select after an append.
CarNames RememberCarName(const QString& folder, const QString& name);
// Deletes auto.txt; a missing file is no error. Returns the message, or empty.
QString ClearCarNames(const QString& folder);

// The names of a file's bytes: UTF-8 when the bytes are valid UTF-8, otherwise CP1251; LF or CRLF ends.
QStringList ParseCarNames(const QByteArray& bytes);
// Single-byte Windows Cyrillic (code page 1251); its one undefined byte, 0x98, reads as U+FFFD.
QString DecodeCp1251(const QByteArray& bytes);
