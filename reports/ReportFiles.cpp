// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ReportFiles.h"

// The moment is formatted as given with a 24-hour clock, so 5 November 2016 at 14:07:09 gives
// 05-11-2016_14-07-09.pdf.
QString ReportPdfName(const QDateTime& moment) {
    return moment.toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss")) + QStringLiteral(".pdf");
}

QString ChartScreenshotName(const QDateTime& moment) {
    return QStringLiteral("SCP_") + moment.toString(QStringLiteral("dd.MM.yyyy_hh.mm.ss")) + QStringLiteral(".bmp");
}
