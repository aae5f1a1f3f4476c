// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>

// The one way the program writes a file the user keeps (settings, histories, the car list, the change
// list, PDFs, CSV, pictures): the bytes go into a new file beside the old one, are flushed to the disk
// and checked, and only then does the new file take the old one's place. On any failure the old file
// stays byte for byte and the reason says which file and why.
//
// QSaveFile alone is not enough: a small write only fills its buffer, the error of a full disk comes
// with the flush inside commit(), and Qt 6.4 then renames the empty file into place anyway. Here every
// write reaches the file at once and the flush to the disk is checked before the rename.
class UserFileWriter {
public:
    explicit UserFileWriter(const QString& file);
    ~UserFileWriter();
    UserFileWriter(const UserFileWriter&) = delete;
    UserFileWriter& operator=(const UserFileWriter&) = delete;

    // Opens the new file; its folder must exist.
    bool open();
    // Where a streaming writer (a picture, a PDF, CSV lines) puts its bytes.
    QIODevice& device() { return FFile; }
    // Appends bytes; false when not all of them reached the file.
    bool write(const QByteArray& bytes);
    // Flushes, checks and puts the new file in place of the old one; false leaves the old file as it was.
    bool commit();
    // Why it failed (the first failure); empty while nothing failed.
    QString errorString() const;

    // Tests on a system where no small file system can be mounted: files for which the predicate holds
    // fail as a full disk would, at the flush. Empty (the default) in the program.
    static void SetFaultForTests(std::function<bool(const QString& file)> fault);

private:
    void fail(const QString& reason);

    QString FName;
    QSaveFile FFile;
    QString FError;
    bool FFailed = false;
};

// The whole file at once. Returns false and sets error to the reason when it was not written; the old
// file then stays as it was.
bool WriteUserFile(const QString& file, const QByteArray& bytes, QString* error = nullptr);

// A copy of source as target, made the same way: target is whole or stays as it was.
bool CopyUserFile(const QString& source, const QString& target, QString* error = nullptr);
