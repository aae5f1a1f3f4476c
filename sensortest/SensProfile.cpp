// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/SensProfile.h"

#include "core/ProgramFolder.h"
#include "sensortest/SqliteDb.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The table as the store has always created it; the declared type STRING belongs to the file format.
const char* const CreateTableSql =
    "CREATE TABLE Data (ID INTEGER PRIMARY KEY UNIQUE, ProfName TEXT, SetPoint TEXT "
    "NOT NULL, SensManufact STRING, SensRange INTEGER, ToleranceTest INTEGER);";

// The file under the folder, and the folder under the program folder.
const char* const BasesFolder = "files/Bases/";
const char* const BaseFile = "SenseTest.db";

// The wait cursor while a database command runs, when there is a screen to show it on.
class WaitCursor {
public:
    // Shows the cursor only when the application object is a QGuiApplication. In a process with
    // only a QCoreApplication, or with no application object at all, the cast gives null and
    // nothing is shown.
    WaitCursor() : FShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (FShown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Restores only what the constructor set, so the override-cursor stack stays balanced on every
    // exit path, thrown errors included.
    ~WaitCursor() {
        if (FShown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the override cursor a second time when it was destroyed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool FShown;
};

// What went wrong, in the user's words, with SQLite's own message for the record.
QString Problem(const SqliteError& e) {
    // The missing-table and missing-column cases are recognised by SQLite's message text, and are
    // checked before the code is. For example, code SQLITE_BUSY with message "database is locked"
    // gives "Файл занят другой программой. (SQLite: database is locked)".
    QString problem;
    if (e.message().startsWith(QLatin1String("no such table")))
        problem = TSensProfile::tr("В базе нет таблицы Data.");
    else if (e.message().startsWith(QLatin1String("no such column")))
        problem = TSensProfile::tr("В таблице Data нет нужного столбца.");
    else
        switch (e.code()) {
        case SQLITE_NOTADB:
            problem = TSensProfile::tr("Файл не является базой данных SQLite.");
            break;
        case SQLITE_CORRUPT:
            problem = TSensProfile::tr("Файл базы данных повреждён.");
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            problem = TSensProfile::tr("Запись в файл запрещена.");
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            problem = TSensProfile::tr("Файл занят другой программой.");
            break;
        case SQLITE_CANTOPEN:
            problem = TSensProfile::tr("Файл не удаётся открыть.");
            break;
        case SQLITE_FULL:
            problem = TSensProfile::tr("Нет места на диске.");
            break;
        case SQLITE_IOERR:
            problem = TSensProfile::tr("Ошибка чтения или записи файла.");
            break;
        default:
            break;
        }
    // A code not listed leaves the problem empty, so the user sees only SQLite's own text after
    // "SQLite: ".
    const QString sqlite = QStringLiteral("SQLite: %1").arg(e.message());
    return problem.isEmpty() ? sqlite : problem + QStringLiteral(" (") + sqlite + QLatin1Char(')');
}

// The action the user asked for goes on the first line, and the cause goes on the second.
ProfileStoreError Failure(const QString& action, const SqliteError& e) {
    return ProfileStoreError(action + QLatin1Char('\n') + Problem(e));
}

// Column gives a negative index when the row has no such column. Throwing a SqliteError whose text
// starts with "no such column" makes Problem choose the column message once the caller wraps the
// error in Failure.
int RequireColumn(const SqliteQuery& query, const char* name) {
    const int column = query.Column(QLatin1String(name));
    if (column < 0)
        throw SqliteError(SQLITE_ERROR, QStringLiteral("no such column: %1").arg(QLatin1String(name)));
    return column;
}

} // namespace

TPRSetting TPRSetting::Create(const QString& ASMan, uint32_t ASRang, int32_t ATol) {
    TPRSetting s;
    s.SenseManufacture = ASMan;
    s.SenseRange = ASRang;
    s.ToleranceTest = ATol;
    return s;
}

TPRProfileData TPRProfileData::Create(const QString& APName, uint32_t ASRang, const QString& AMnf) {
    TPRProfileData d;
    d.ProfileName = APName;
    d.SenseRange = ASRang;
    d.Manufacture = AMnf;
    return d;
}

// what() carries the UTF-8 bytes for std::exception handlers, and message() keeps the QString for
// display.
ProfileStoreError::ProfileStoreError(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message) {}

// An empty folder means files/Bases/ under the program folder. An empty result from
// MakeProgramFolder ends construction before any file is opened. FFileName is still set beforehand
// from the wanted folder.
TSensProfile::TSensProfile(const QString& folder, Access access) {
    const QString wanted = folder.isEmpty() ? JoinPath(ProgramFolder(), QLatin1String(BasesFolder)) : folder;
    const QString dir = MakeProgramFolder(QString(), wanted);
    FFileName = JoinPath(dir.isEmpty() ? wanted : dir, QLatin1String(BaseFile));
    if (dir.isEmpty())
        throw ProfileStoreError(tr("Не удалось создать папку базы профилей %1.").arg(wanted));

    // The table is made only in a file that has nothing yet: a missing one, or an empty one left by a
    // creation that failed half-way. Anything else is the user's file and is opened as it is.
    const QFileInfo info(FFileName);
    // Only read-write access may create the table. For example, a 0-byte SenseTest.db is opened in
    // create mode and gets the table, while a 4 KB file is opened plain read-write and left
    // untouched.
    const bool create =
        access == Access::ReadWrite && (!info.exists() || (info.isFile() && info.size() == 0));
    // One wait cursor covers both the open and the table creation.
    WaitCursor wait;
    try {
        FDb = std::make_unique<SqliteDb>(FFileName, create ? SqliteDb::Mode::ReadWriteCreate
                                                    : access == Access::ReadOnly ? SqliteDb::Mode::ReadOnly
                                                                                 : SqliteDb::Mode::ReadWrite);
    } catch (const SqliteError& e) {
        throw Failure(tr("Не удалось открыть базу профилей %1.").arg(FFileName), e);
    }
    // The table is created only in a file that was just judged to be empty or missing. A failure
    // here leaves FDb open but escapes the constructor as a ProfileStoreError.
    if (create) {
        try {
            FDb->Execute(QLatin1String(CreateTableSql));
        } catch (const SqliteError& e) {
            throw Failure(tr("Не удалось создать базу профилей %1.").arg(FFileName), e);
        }
    }
}

TSensProfile::~TSensProfile() = default;

// For example, {"1", "2.5", "4"} is stored as "1;2.5;4".
QString TSensProfile::JoinSetpoints(const QStringList& values) {
    return values.join(QLatin1Char(';'));
}

QStringList TSensProfile::SplitSetpoints(const QString& text) {
    // Every ";"-separated field, however many: the empty text is one empty field.
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

// With no list, the file is not touched and the empty result reports no compaction problem.
QString TSensProfile::AddProfile(const QString& AName, const QStringList* AValues,
                                 const TPRSetting& ASeting) {
    if (!AValues)
        return {};
    WaitCursor wait;
    try {
        // Set when at least one row already carries this name. It decides between UPDATE, which
        // rewrites every such row, and INSERT.
        bool stored = false;
        {
            // Finished before the write: VACUUM refuses to run beside an open statement.
            SqliteQuery query(*FDb, QStringLiteral("SELECT * FROM Data\nWHERE ProfName=:ProfName"),
                              {{QStringLiteral(":ProfName"), AName}});
            stored = query.Next();
        }
        // Both texts end with VACUUM. A failure in the first statement is therefore a failed save,
        // and a failure in the second is only a failed compaction.
        const QString sql =
            stored
                ? QStringLiteral("UPDATE Data\n"
                                 "SET SetPoint=:SetPoint, SensManufact=:SensManufact, SensRange=:SensRange, "
                                 "ToleranceTest=:ToleranceTest\n"
                                 "WHERE ProfName=:ProfName;\n"
                                 "VACUUM;")
                : QStringLiteral(
                      "INSERT INTO Data (ProfName, SetPoint, SensManufact, SensRange, ToleranceTest)\n"
                      "VALUES(:ProfName, :SetPoint, :SensManufact, :SensRange, :ToleranceTest);\n"
                      "VACUUM;");
        // The write and the compaction run from one text in one call.
        FDb->Execute(sql, {{QStringLiteral(":ProfName"), AName},
                           {QStringLiteral(":SetPoint"), JoinSetpoints(*AValues)},
                           {QStringLiteral(":SensManufact"), ASeting.SenseManufacture},
                           {QStringLiteral(":SensRange"), qint64(ASeting.SenseRange)},
                           {QStringLiteral(":ToleranceTest"), qint64(ASeting.ToleranceTest)}});
    } catch (const SqliteError& e) {
        // The write is its own transaction and was committed before the compaction began.
        if (e.statement() > 0)
            return tr("Профиль «%1» сохранён, но файл базы профилей %2 не удалось сжать.")
                       .arg(AName, FFileName) +
                   QLatin1Char('\n') + Problem(e);
        // Reached when the lookup or the write failed, so nothing new was stored.
        throw Failure(tr("Не удалось сохранить профиль «%1» в базу профилей %2.").arg(AName, FFileName), e);
    }
    return {};
}

// Only the first row of that name is read.
void TSensProfile::GetProfile(const QString& AName, QStringList& AValues, TPRSetting& ASeting) {
    WaitCursor wait;
    try {
        SqliteQuery query(*FDb, QStringLiteral("SELECT * from Data WHERE ProfName=:ProfName;"),
                          {{QStringLiteral(":ProfName"), AName}});
        const bool found = query.Next();
        // The list is emptied only after the lookup ran. A failing SELECT therefore leaves the
        // caller's list as it was, while a missing name leaves it empty.
        AValues.clear();
        if (!found)
            return;
        // The values are read into a local copy, so a missing column throws before ASeting
        // changes.
        TPRSetting read;
        const QString text = query.Text(RequireColumn(query, "SetPoint"));
        read.SenseManufacture = query.Text(RequireColumn(query, "SensManufact"));
        read.SenseRange = uint32_t(query.Integer(RequireColumn(query, "SensRange")));
        read.ToleranceTest = int32_t(query.Integer(RequireColumn(query, "ToleranceTest")));
        // Splitting keeps empty fields, so the text "1;;3" comes back as three setpoints, the
        // middle one empty.
        AValues = SplitSetpoints(text);
        ASeting = read;
    } catch (const SqliteError& e) {
        throw Failure(tr("Не удалось прочитать профиль «%1» из базы профилей %2.").arg(AName, FFileName), e);
    }
}

// GROUP BY gives one entry per name even when several rows share it. The fields are read by
// position in the order the SELECT lists them: name, range, maker.
QList<TPRProfileData> TSensProfile::GetProfils() {
    WaitCursor wait;
    QList<TPRProfileData> result;
    try {
        SqliteQuery query(
            *FDb, QStringLiteral("SELECT ProfName, SensRange, SensManufact FROM Data GROUP BY ProfName;"));
        while (query.Next())
            result.append(TPRProfileData::Create(query.Text(0), uint32_t(query.Integer(1)), query.Text(2)));
    } catch (const SqliteError& e) {
        throw Failure(tr("Не удалось прочитать список профилей из базы профилей %1.").arg(FFileName), e);
    }
    return result;
}

// Reads the whole list through GetProfils, so a read failure arrives as that method's
// ProfileStoreError. The comparison is exact QString equality.
bool TSensProfile::ProfileExcept(const QString& AName) {
    const QList<TPRProfileData> profiles = GetProfils();
    return std::any_of(profiles.begin(), profiles.end(),
                       [&](const TPRProfileData& p) { return p.ProfileName == AName; });
}

// Deletes every row of that name in one statement. Unlike AddProfile, it runs no VACUUM
// afterwards.
void TSensProfile::DeleteProfile(const QString& AName) {
    WaitCursor wait;
    try {
        FDb->Execute(QStringLiteral("DELETE FROM Data WHERE ProfName=:ProfName;"),
                     {{QStringLiteral(":ProfName"), AName}});
    } catch (const SqliteError& e) {
        throw Failure(tr("Не удалось удалить профиль «%1» из базы профилей %2.").arg(AName, FFileName), e);
    }
}
