// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

// The small XML files in files/settings/ below the program folder. A file holds named sections under
// one root element; a section is an ordered list of <item> values whose meaning is given only by
// their position, so an older or newer program can read what it knows and keep the rest.
//
// Reading never fails the caller: a missing file or section gives defaults. A file that is not
// well-formed XML is moved aside to "<name>.bad" so that it is neither lost nor silently overwritten.
// Writing replaces the file whole (QSaveFile) and throws SettingsError when that fails, so a failed
// save is never taken for a successful one.

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace SettingsFiles {
// Main window state and language.
inline constexpr char Window[] = "{9EE68464-D6E7-45E0-B892-5AEB94204A85}";
// Company, executor and folder settings of the settings dialog, sweep duration; the cylinder
// comparison's own section.
inline constexpr char Application[] = "{628EFA15-3472-4070-8927-7EB4477F4212}";
// One section per pressure sensor: the chart's vertical scale and the start level.
inline constexpr char SensorView[] = "{192AD913-FE9D-4497-95C3-D03AB5981519}";
// The user's "do not notify" choice for a published program version.
inline constexpr char UpdateNotice[] = "{709C2D1E-58B6-4ECB-92B7-8C04BCA028FF}";
} // namespace SettingsFiles

// Full path of a settings file. Creates files/settings/ first, so a deleted folder comes back at the
// next save; returns an empty string when the folder cannot be created.
QString SettingsFilePath(const QString& fileName);

// Writes values into section of file: an existing section's items are replaced in place (items beyond
// values and other sections stay as they are), a missing section is appended, a missing file is
// created with the root element "head". Throws SettingsError when the file cannot be written.
void WriteItemsSection(const QString& file, const QString& section, const QStringList& values);

// The settings files set aside as "<name>.bad" since the last call, each once: the user is told which
// file was damaged and that its defaults are used.
QStringList TakeSetAsideSettingsFiles();

struct ItemsSectionResult {
    bool found = false;
    int count = 0;
};

// Appends the texts of the section's items to list. Not found (count 0) when the file or the section
// is missing or the file is not well-formed XML.
ItemsSectionResult ReadItemsSection(const QString& file, const QString& section, QStringList& list);

// The ordered value list every settings save and load goes through: put the values in table order
// and write a section, or load a section and take the values in the same order with their defaults.
class SettingsList {
public:
    void open();
    void close();

    void PutString(const QString& value);
    void PutInteger(qint64 value);
    // Integral values kept in floating point by their owners (spin edits, packed versions).
    void PutNumberText(double value);

    void WriteSection(const QString& file, const QString& section);
    bool LoadSection(const QString& file, const QString& section);

    // An empty or missing value reads as the default.
    QString NextString(const QString& defaultValue = QString());
    // An empty, missing or non-decimal value reads as the default.
    qint64 NextInteger(qint64 defaultValue);

private:
    QStringList FValues;
    int FCursor = 0;
    int FLoaded = 0;
};

// The chart's vertical scroll bar and start level saved per pressure sensor.
struct SensorView {
    int VertMax = 0;      // maximum of sb_vert
    int VertPageSize = 0; // page size of sb_vert
    int VertPosition = 0; // position of sb_vert
    int StartLevel = 0;   // SE_Range
};

void SaveSensorView(const QString& section, const SensorView& view);
// Fills view and returns true when the section exists (missing trailing values read 0); otherwise
// leaves view untouched and returns false.
bool LoadSensorView(const QString& section, SensorView& view);

// The user's answer to the program update prompt.
struct UpdateNotice {
    std::uint32_t Version = 0; // packed a.b.c.d, a in the highest byte
    bool DoNotNotify = false;
};

void SaveUpdateNotice(const UpdateNotice& notice);
// Fills notice and returns true when the section exists; otherwise leaves it untouched.
bool LoadUpdateNotice(UpdateNotice& notice);

// The cylinder comparison, in the section "compare" of the application's settings file.
struct CompareSettings {
    static constexpr int DefaultFaultyShare = 80;
    // A finished cylinder whose maximum is below this share of the best one's, in percent (1..100),
    // is marked faulty.
    int FaultyShare = DefaultFaultyShare;
};

void SaveCompareSettings(const CompareSettings& settings);
// Fills settings and returns true when the section exists (a share outside 1..100 reads as the
// default); otherwise leaves it untouched.
bool LoadCompareSettings(CompareSettings& settings);
