// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes one kind of SQLite statement fail, as a full disk or a damaged file would, on every connection
// of this process opened after Install(): while armed with a word, a statement whose text starts with it
// (for example "VACUUM", or "INSERT") is interrupted at its first step, and every statement before and
// after it runs as usual.

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace sqlite_fault {

inline std::string& ArmedWord() {
    static std::string word;
    return word;
}

inline bool& Failing() {
    static bool failing = false;
    return failing;
}

// The text of each statement as it starts; those run inside a statement (the compaction's own) are not
// traced, and fail along with it.
inline int Trace(unsigned type, void*, void*, void* text) {
    if (type == SQLITE_TRACE_STMT) {
        const std::string& word = ArmedWord();
        const char* sql = static_cast<const char*>(text);
        while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\r' || *sql == '\t'))
            ++sql;
        Failing() = !word.empty() && sql && std::strncmp(sql, word.c_str(), word.size()) == 0;
    }
    return 0;
}

inline int Progress(void*) {
    return Failing() ? 1 : 0;
}

inline int OnOpen(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, nullptr);
    sqlite3_progress_handler(db, 1, Progress, nullptr);
    return SQLITE_OK;
}

// Hooks every connection opened from now on; harmless while not armed.
inline void Install() {
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(OnOpen));
}

class Armed {
public:
    explicit Armed(const char* word) { ArmedWord() = word; }
    ~Armed() {
        ArmedWord().clear();
        Failing() = false;
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

} // namespace sqlite_fault
