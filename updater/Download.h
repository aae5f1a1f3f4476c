// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// A request the way the update server has always been asked: the browser's Accept line, and no
// redirect followed (an answer that moves elsewhere is a failure, not a new address).
QNetworkRequest UpdateRequest(const QUrl& url);

// Fetches a small file (the version file) into memory: the body of a 200 answer that came within
// timeoutMs, or nothing on any failure (network, status, time-out, larger than maxBytes). done runs
// once, on the event loop, unless context is gone. The reply is returned so that the caller can abort
// it (done then runs with nothing).
QNetworkReply* FetchSmallFile(QNetworkAccessManager& network, const QUrl& url, int timeoutMs, QObject* context,
                              std::function<void(std::optional<QByteArray>)> done, qint64 maxBytes = 1 << 20);

// The installer's download into a file, without blocking the event loop. The bytes go to a temporary
// file beside the target that only Commit puts in place; a download that fails, is aborted or is
// discarded leaves nothing behind. While paused nothing is taken from the connection (the network
// layer's buffer is kept small, so the server is held back too) and the stall time-out does not run.
class InstallerDownload : public QObject {
    Q_OBJECT
public:
    explicit InstallerDownload(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~InstallerDownload() override;

    // No byte for this long ends the download as failed.
    int StallTimeoutMs = 20000;

    // False when the temporary file cannot be made; nothing is requested then.
    bool Start(const QUrl& url, const QString& target);
    void Pause();
    void Resume();
    // Drops the connection and the temporary file; Finished is not emitted.
    void Abort();

    bool Running() const { return FReply != nullptr; }
    bool Paused() const { return FPaused; }
    qint64 Received() const { return FReceived; }
    // The size the server announced; -1 when it did not.
    qint64 Total() const { return FTotal; }
    // The digest of every byte received; meaningful once Finished(true).
    QByteArray Sha256() const { return FHash.result(); }
    // Why the last download failed, in words for the user; empty after an abort or a success.
    QString Failure() const { return FFailure; }

    // After Finished(true): puts the file in place of the target (an existing one is replaced).
    bool Commit();
    // Removes the temporary file.
    void Discard();

signals:
    void Progress(qint64 received, qint64 total);
    // complete: every announced byte arrived with a 200 answer and was written; otherwise the
    // temporary file is already gone.
    void Finished(bool complete);

private:
    void HeadersArrived();
    void Consume();
    void ReplyFinished();
    void Fail(const QString& reason);
    void DropReply();
    static QString StatusFailure(int status);

    QNetworkAccessManager& FNetwork;
    QPointer<QNetworkReply> FReply;
    std::unique_ptr<QSaveFile> FFile;
    QCryptographicHash FHash{QCryptographicHash::Sha256};
    QTimer FStall;
    qint64 FReceived = 0;
    qint64 FTotal = -1;
    bool FPaused = false;
    bool FFinishPending = false; // the reply ended while paused
    QString FFailure;
};
