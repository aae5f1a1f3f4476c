// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// Dates and times the histories store as text. They are written as the Windows program writes them on
// the Russian systems it is used on, "dd.MM.yyyy" and "H:mm:ss", whatever this system's locale: a
// workshop moves its files folder between the two programs, and each must read what the other wrote.
QString StoredDateText(const QDate& date);
QString StoredTimeText(const QTime& time);

// A stored date: "dd.MM.yyyy", then the system's short date format (what earlier versions wrote), then
// ISO. Two-digit years belong to this century. Empty when none fits.
std::optional<QDate> ParseStoredDate(const QString& text);

// Runs of equal dates in list order: the index of the first entry of each run. A date that cannot be
// read forms a run of its own raw text.
QList<int> DateRunStarts(const QStringList& dateTexts);
