// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

// The workshop named on reports.
struct WorkshopDetails {
    QString Name;
    QString Address;
    QString Email;
    QString Phone;
};

// The person who carried out the measurement.
struct ExecutorDetails {
    QString FirstName; // family name
    QString Name;
    QString Patronymic;
};

// What the user set in the settings dialog, as the rest of the program sees it. The dialog's controls
// are the settings of the whole run; the dialog implements this by reading them, so every subsystem
// reads the same values without knowing the dialog. Tests use an implementation in memory.
class ProgramSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProgramSettings() override;

    // Time span of the live chart, seconds.
    virtual int SweepTime() const = 0;
    // Sensor maker chosen: 1 BOSCH, 2 DENSO, 0 neither.
    virtual uint8_t SenseMaker() const = 0;
    // Shows the maker the instrument reports (neither for an unknown code); does not apply it.
    virtual void ShowSenseMaker(uint8_t maker) = 0;
    // The apply flag: set by OK, cleared by the live poll once it has sent the maker.
    virtual bool ApplyPending() const = 0;
    virtual void ClearApplyPending() = 0;
    // The settings are being edited now (the dialog is open): the poll leaves the maker alone.
    virtual bool Editing() const = 0;

    virtual QString ScreenshotFolder() const = 0;
    virtual QString ExportFolder() const = 0;
    virtual QString ReportHistoryFolder() const = 0;
    virtual WorkshopDetails Workshop() const = 0;
    virtual ExecutorDetails Executor() const = 0;
    // The stored company logo; empty for none.
    virtual QString LogoPath() const = 0;

signals:
    // OK with a sweep other than the chart's: stop the live curve and take the new span.
    void SweepTimeChanged(int seconds);
    // OK: empty the chart's two live series.
    void ClearChartSeries();
    // OK: rebuild the sensor list from the chosen maker's table.
    void RebuildSensorList();
};
