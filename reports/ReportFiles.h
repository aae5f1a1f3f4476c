// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// Names of the files the reports leave, formed from the moment they were made.

// An exported report: "dd-MM-yyyy_hh-mm-ss.pdf", e.g. 05-11-2016_14-07-09.pdf.
QString ReportPdfName(const QDateTime& moment);
// A chart screenshot: "SCP_dd.MM.yyyy_hh.mm.ss.bmp", e.g. SCP_05.11.2016_14.07.09.bmp.
QString ChartScreenshotName(const QDateTime& moment);
