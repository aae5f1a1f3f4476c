// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>

class SqliteDb;

// The settings of one profile.
struct TPRSetting {
    QString SenseManufacture;  // the maker's name as shown ("BOSCH", "DENSO")
    uint32_t SenseRange = 0;   // the sensor code the profile was made for
    int32_t ToleranceTest = 0; // the allowed deviation, bar
    static TPRSetting Create(const QString& ASMan, uint32_t ASRang, int32_t ATol);
};

// One entry of the profile list.
struct TPRProfileData {
    QString ProfileName;
    uint32_t SenseRange = 0;
    QString Manufacture;
    static TPRProfileData Create(const QString& APName, uint32_t ASRang, const QString& AMnf);
};

// A failed operation of the profile store. The message (translated, UTF-8 in what()) names the
// database file and the problem; the caller shows it.
class ProfileStoreError : public std::runtime_error {
public:
    explicit ProfileStoreError(const QString& message);
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// The sensor test profiles, by name, in the SQLite file SenseTest.db: one row per name in the table
// Data, the setpoints as one text joined with ";". Widget-free; shows nothing itself: every failure
// is a ProfileStoreError, and a file that fails is left as it was.
class TSensProfile {
    Q_DECLARE_TR_FUNCTIONS(TSensProfile)

public:
    enum class Access { ReadWrite, ReadOnly };

    // folder: where SenseTest.db lives (default: files/Bases/ under the program folder); created with
    // its parents when missing. A missing (or empty) file is created with the table; an existing one
    // is opened as it is, neither read nor changed until the first operation.
    explicit TSensProfile(const QString& folder = QString(), Access access = Access::ReadWrite);
    ~TSensProfile();
    TSensProfile(const TSensProfile&) = delete;
    TSensProfile& operator=(const TSensProfile&) = delete;

    // Saves the profile AName (inserted, or every row of that name updated) and compacts the file in the
    // same call. Does nothing without a list. Throws when the profile was not saved; when it was saved but
    // the compaction after it failed, returns what went wrong with the compaction (empty otherwise).
    QString AddProfile(const QString& AName, const QStringList* AValues, const TPRSetting& ASeting);
    // Loads the profile AName: AValues always emptied, then filled with its setpoints; ASeting
    // overwritten only when the profile exists.
    void GetProfile(const QString& AName, QStringList& AValues, TPRSetting& ASeting);
    // Every stored profile, one entry per name.
    QList<TPRProfileData> GetProfils();
    // True when a profile of exactly this name (letter case included) is stored.
    bool ProfileExcept(const QString& AName);
    // Removes the profile AName; a name not stored changes nothing. Does not compact the file.
    void DeleteProfile(const QString& AName);

    QString FileName() const { return FFileName; }

    // The setpoint list as one stored text, and back; any number of setpoints.
    static QString JoinSetpoints(const QStringList& values);
    static QStringList SplitSetpoints(const QString& text);

private:
    QString FFileName;
    std::unique_ptr<SqliteDb> FDb;
};
