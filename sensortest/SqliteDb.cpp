// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/SqliteDb.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Finalises the statement on every way out of one pass of Execute's loop, including a throw from
// Bind or Fail.
struct StmtGuard {
    sqlite3_stmt* stmt;
    ~StmtGuard() { sqlite3_finalize(stmt); }
};

// Binds every parameter the statement names; a parameter without a value is a fault of the caller,
// never left to run as NULL.
void Bind(sqlite3* db, sqlite3_stmt* stmt, const SqliteParams& params) {
    // The names SQLite reports keep their prefix character (":Name"), so the pairs must be keyed
    // with the colon. A nameless "?" parameter gets an empty name and always throws.
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(stmt, i);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        // When two pairs share a name, the first one in the list is the one bound.
        auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
        if (name.isEmpty() || it == params.end())
            throw SqliteError(SQLITE_RANGE, QStringLiteral("no value for the parameter %1").arg(name));
        const QVariant& value = it->second;
        int rc;
        // Only a QVariant that really holds a QString binds as text. A number held as text is not
        // converted.
        if (value.metaType().id() == QMetaType::QString) {
            // Stored as text even when empty: an empty QString must not turn into NULL.
            const QByteArray bytes = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes is
            // destroyed at the end of this block.
            rc = sqlite3_bind_text(stmt, i, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
        } else if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(stmt, i);
        } else {
            bool ok = false;
            // Every other value type is accepted as long as QVariant can convert it to a 64-bit
            // integer. Anything else throws SQLITE_MISMATCH.
            const qint64 number = value.toLongLong(&ok);
            if (!ok)
                throw SqliteError(SQLITE_MISMATCH,
                                  QStringLiteral("the parameter %1 is not a number").arg(name));
            rc = sqlite3_bind_int64(stmt, i, number);
        }
        if (rc != SQLITE_OK)
            throw SqliteError(rc & 0xff, QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace

SqliteError::SqliteError(int code, const QString& message, int statement)
    : std::runtime_error(message.toStdString()), FCode(code), FMessage(message), FStatement(statement) {}

SqliteDb::SqliteDb(const QString& path, Mode mode) {
    int flags = SQLITE_OPEN_EXRESCODE;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    // On failure sqlite3_open_v2 may still hand back a handle. Its message is taken first, then
    // the handle is closed and cleared before the throw.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw SqliteError(rc & 0xff, message);
    }
    // Another program holding the file for a moment is not yet a failure.
    sqlite3_busy_timeout(FDb, 1000);
}

SqliteDb::~SqliteDb() {
    sqlite3_close_v2(FDb);
}

void SqliteDb::Fail(int code) const {
    throw SqliteError(code & 0xff, QString::fromUtf8(sqlite3_errmsg(FDb)));
}

void SqliteDb::Execute(const QString& sql, const SqliteParams& params) {
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* const end = tail + text.size();
    int statement = 0;
    try {
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            // Compiles only the next statement, and tail moves past it to the rest of the text.
            int rc = sqlite3_prepare_v2(FDb, tail, int(end - tail), &stmt, &tail);
            if (rc != SQLITE_OK)
                Fail(rc);
            if (!stmt) // only blanks or a comment were left
                continue;
            StmtGuard guard{stmt};
            // The same list serves every statement. Each statement must find all of its own names
            // in it, and any extra pairs are ignored.
            Bind(FDb, stmt, params);
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                Fail(rc);
            ++statement;
        }
    } catch (const SqliteError& e) {
        // statement counts the statements that finished, so in "A; B; C" a failure in B reports 1.
        throw SqliteError(e.code(), e.message(), statement);
    }
}

SqliteQuery::SqliteQuery(SqliteDb& db, const QString& sql, const SqliteParams& params) : FDb(db) {
    const QByteArray text = sql.toUtf8();
    // Only the first statement is compiled. Because no tail is asked for, any text after it is
    // ignored.
    const int rc = sqlite3_prepare_v2(FDb.FDb, text.constData(), int(text.size()), &FStmt, nullptr);
    if (rc != SQLITE_OK)
        FDb.Fail(rc);
    // Text that is blank or only a comment compiles without error but yields no statement.
    if (!FStmt)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("the query text holds no statement"));
    try {
        Bind(FDb.FDb, FStmt, params);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the statement is finalised
        // here.
        sqlite3_finalize(FStmt);
        throw;
    }
}

SqliteQuery::~SqliteQuery() {
    sqlite3_finalize(FStmt);
}

bool SqliteQuery::Next() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        FDb.Fail(rc);
    return false;
}

// A linear search on every call. Names are those of the result columns, so an AS alias counts and
// the first match wins.
int SqliteQuery::Column(const QString& name) const {
    const int count = sqlite3_column_count(FStmt);
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(sqlite3_column_name(FStmt, i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SqliteQuery::Text(int column) const {
    // A NULL column gives a null pointer and so a null QString. The byte count is read after the
    // text, so it is the UTF-8 length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStmt, column)) : QString();
}

qint64 SqliteQuery::Integer(int column) const {
    // A NULL column reads as 0.
    return sqlite3_column_int64(FStmt, column);
}
