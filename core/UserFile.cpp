// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UserFile.h"

#include <QFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

std::function<bool(const QString&)>& Fault() {
    static std::function<bool(const QString&)> fault;
    return fault;
}

// The data in the system's cache reaches the disk here; a full disk or a removed stick can first show
// at this point. File systems that cannot sync a file (EINVAL) say nothing about the data.
QString SyncToDisk(QFileDevice& file) {
    const int fd = file.handle();
    if (fd < 0)
        return {};
#ifdef Q_OS_WIN
    if (::_commit(fd) == 0)
        return {};
#else
    if (::fsync(fd) == 0 || errno == EINVAL)
        return {};
#endif
    return qt_error_string(errno);
}

} // namespace

UserFileWriter::UserFileWriter(const QString& file) : FName(file), FFile(file) {}

UserFileWriter::~UserFileWriter() {
    if (FFile.isOpen())
        FFile.cancelWriting();
}

void UserFileWriter::SetFaultForTests(std::function<bool(const QString&)> fault) {
    Fault() = std::move(fault);
}

void UserFileWriter::fail(const QString& reason) {
    if (FFailed)
        return;
    FFailed = true;
    FError = reason.isEmpty() ? QStringLiteral("write error") : reason;
}

bool UserFileWriter::open() {
    if (FName.isEmpty()) {
        fail(QStringLiteral("no file name"));
        return false;
    }
    // Unbuffered: every write goes to the file at once, so its failure is seen by QSaveFile and by us.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(FFile.errorString());
        return false;
    }
    return true;
}

bool UserFileWriter::write(const QByteArray& bytes) {
    if (FFailed || !FFile.isOpen())
        return false;
    if (FFile.write(bytes) != bytes.size()) {
        fail(FFile.errorString());
        return false;
    }
    return true;
}

bool UserFileWriter::commit() {
    if (!FFile.isOpen()) {
        if (!FFailed)
            fail(QStringLiteral("file not open"));
        return false;
    }
    // A streaming writer that met an error (a picture encoder, a PDF writer) left it on the device.
    if (!FFailed && FFile.error() != QFileDevice::NoError)
        fail(FFile.errorString());
    if (!FFailed && !FFile.flush())
        fail(FFile.errorString());
    if (!FFailed && Fault() && Fault()(FName))
        fail(qt_error_string(ENOSPC));
    if (!FFailed) {
        const QString synced = SyncToDisk(FFile);
        if (!synced.isEmpty())
            fail(synced);
    }
    if (FFailed) {
        FFile.cancelWriting();
        FFile.commit(); // removes the new file; the old one is untouched
        return false;
    }
    if (!FFile.commit()) {
        fail(FFile.errorString());
        return false;
    }
    return true;
}

QString UserFileWriter::errorString() const {
    return FError;
}

bool CopyUserFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    UserFileWriter writer(target);
    bool written = writer.open();
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(256 * 1024);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            if (error)
                *error = in.errorString();
            return false; // the writer removes its new file
        }
        written = writer.write(block);
    }
    if (written && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

bool WriteUserFile(const QString& file, const QByteArray& bytes, QString* error) {
    UserFileWriter writer(file);
    if (writer.open() && writer.write(bytes) && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}
