// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call: SQLite's primary result code and its own message (English, as SQLite words it).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString& message, int statement = 0);
    int code() const { return FCode; }
    QString message() const { return FMessage; }
    // Which statement of a text run by Execute failed, from 0: those before it ran to their end.
    int statement() const { return FStatement; }

private:
    int FCode;
    QString FMessage;
    int FStatement;
};

// Named parameters of a statement text, ":Name" spelt with its colon. Values: QString (text),
// qint64/quint32/int (integer), a null QVariant (NULL).
using SqliteParams = QList<QPair<QString, QVariant>>;

class SqliteQuery;

// One connection to one database file, closed with the object. Every failure throws SqliteError.
class SqliteDb {
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    // Opens the file as it is: nothing is read or written until the first statement runs.
    SqliteDb(const QString& path, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Runs every statement of sql in order, in this one call, each with the parameters it names; rows a
    // statement returns are dropped. A text such as "UPDATE ...; VACUUM;" runs whole. A statement that
    // fails stops the text there; the error says which one it was.
    void Execute(const QString& sql, const SqliteParams& params = {});

    sqlite3* handle() const { return FDb; }

private:
    friend class SqliteQuery;
    [[noreturn]] void Fail(int code) const;

    sqlite3* FDb = nullptr;
};

// One statement whose rows are read one by one; finalised with the object.
class SqliteQuery {
public:
    SqliteQuery(SqliteDb& db, const QString& sql, const SqliteParams& params = {});
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // Steps to the next row; false when there are no more.
    bool Next();
    // The column's index by name (as the statement names it, case-insensitively), -1 when absent.
    int Column(const QString& name) const;
    QString Text(int column) const;
    qint64 Integer(int column) const;

private:
    SqliteDb& FDb;
    sqlite3_stmt* FStmt = nullptr;
};
