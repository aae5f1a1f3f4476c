// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Dates the histories store as text: written in the system's short date format, read back with that
// format, then with "dd.MM.yyyy" (what the Windows program writes under a Russian locale), then ISO.
// Two-digit years belong to this century. Empty when none fits.
std::optional<QDate> ParseStoredDate(const QString& text);

// Runs of equal dates in list order: the index of the first entry of each run. A date that cannot be
// read forms a run of its own raw text.
QList<int> DateRunStarts(const QStringList& dateTexts);
