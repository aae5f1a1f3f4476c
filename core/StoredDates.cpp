// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StoredDates.h"

#include <QLocale>

QString StoredDateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString StoredTimeText(const QTime& time) {
    return time.toString(QStringLiteral("H:mm:ss"));
}

std::optional<QDate> ParseStoredDate(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const QString& format :
         {QStringLiteral("dd.MM.yyyy"), QLocale::system().dateFormat(QLocale::ShortFormat),
          QStringLiteral("yyyy-MM-dd")}) {
        QDate date = QDate::fromString(trimmed, format);
        // With a format containing two 'y' letters, Qt puts the year in the 1900s, so a stored
        // "05.03.24" first reads as 1924. Years before 1950 from such a format move forward by 100
        // years, giving 2024.
        if (date.isValid() && date.year() < 1950 && format.count(QLatin1Char('y')) == 2)
            date = date.addYears(100);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QList<int> DateRunStarts(const QStringList& dateTexts) {
    QList<int> starts;
    std::optional<QDate> lastDate;
    QString lastRaw;
    for (int i = 0; i < dateTexts.size(); ++i) {
        const std::optional<QDate> date = ParseStoredDate(dateTexts[i]);
        // A readable date joins the run only when the previous entry read as the same date. An
        // unreadable text joins only an unreadable predecessor with identical raw text.
        // ["01.02.2024", "2024-02-01", "x", "x"] gives starts [0, 2].
        const bool same = i > 0 && (date ? (lastDate && *lastDate == *date) : (!lastDate && lastRaw == dateTexts[i]));
        if (!same)
            starts.append(i);
        lastDate = date;
        lastRaw = dateTexts[i];
    }
    return starts;
}
