// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/Download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

// Small enough that a paused download holds the server back at once, large enough not to slow it.
constexpr qint64 ReadBuffer = 64 * 1024;

// Qt records no HTTP status before the headers arrive, or when the request failed without an
// answer, so this returns 0 then; HeadersArrived lets 0 pass as not yet known, while Consume and
// ReplyFinished treat it as a failure.
int StatusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// The small-file fetch and the installer download both build their requests here. A 3xx answer
// therefore ends the request, and callers reject it by its status. AlwaysNetwork never serves a
// cached version file or installer.
QNetworkRequest UpdateRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

QNetworkReply* FetchSmallFile(QNetworkAccessManager& network, const QUrl& url, int timeoutMs, QObject* context,
                              std::function<void(std::optional<QByteArray>)> done, qint64 maxBytes) {
    QNetworkReply* reply = network.get(UpdateRequest(url));
    // The timer is a child of the reply, so it is deleted with the reply. Its abort makes the
    // reply finish with an error, so done still runs exactly once, with nothing.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(timeoutMs);
    // The limit is checked against the bytes received so far, not the announced size, so a server
    // that sends no length is stopped too. With the default 1 << 20, a report of 1048577 bytes
    // aborts.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    // deleteLater is called first so the reply is freed on both paths, but it stays readable for
    // the rest of this handler.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        // A non-200 status can arrive without a network error, as an unfollowed redirect does, so
        // both are checked.
        if (reply->error() != QNetworkReply::NoError || StatusOf(reply) != 200) {
            done(std::nullopt);
            return;
        }
        done(reply->readAll());
    });
    return reply;
}

InstallerDownload::InstallerDownload(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), FNetwork(network) {
    FStall.setSingleShot(true);
    // The time-out is reported in whole seconds rounded up: 20000 ms gives 20, and 20500 ms gives
    // 21.
    connect(&FStall, &QTimer::timeout, this,
            [this] { Fail(tr("сервер не присылает данных уже %1 с").arg((StallTimeoutMs + 999) / 1000)); });
}

InstallerDownload::~InstallerDownload() {
    Abort();
}

bool InstallerDownload::Start(const QUrl& url, const QString& target) {
    // A second Start first drops the running reply and its temporary file. The counters below are
    // reset only after the file opens, so a false return leaves the last download's figures.
    Abort();
    FFile = std::make_unique<QSaveFile>(target);
    // Unbuffered: a chunk that does not reach the disk fails its own write, not a flush inside commit(),
    // which Qt 6.4 would not stop from renaming the cut-off file into place.
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        FFile.reset();
        return false;
    }
    FHash.reset();
    FReceived = 0;
    FTotal = -1;
    FPaused = false;
    FFinishPending = false;
    FFailure.clear();
    FReply = FNetwork.get(UpdateRequest(url));
    // Qt buffers at most this much unread data, which is what lets Pause hold back the server.
    FReply->setReadBufferSize(ReadBuffer);
    connect(FReply, &QNetworkReply::metaDataChanged, this, &InstallerDownload::HeadersArrived);
    connect(FReply, &QNetworkReply::readyRead, this, &InstallerDownload::Consume);
    connect(FReply, &QNetworkReply::finished, this, &InstallerDownload::ReplyFinished);
    // Started before any answer, so a server that never replies also fails after StallTimeoutMs.
    FStall.start(StallTimeoutMs);
    return true;
}

void InstallerDownload::HeadersArrived() {
    if (!FReply)
        return;
    // A redirect or an error page must not be written where the installer goes.
    const int status = StatusOf(FReply);
    // A real status other than 200, such as 302, fails before a byte is written.
    if (status != 0 && status != 200) {
        Fail(StatusFailure(status));
        return;
    }
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    // Progress is emitted even without data so the window can switch from the busy bar to a
    // percentage as soon as the size is known.
    FTotal = length.isValid() ? length.toLongLong() : -1;
    FStall.start(StallTimeoutMs);
    emit Progress(FReceived, FTotal);
}

void InstallerDownload::Consume() {
    // While paused, nothing is read; the bytes wait in the reply's small buffer until Resume.
    if (!FReply || FPaused)
        return;
    if (StatusOf(FReply) != 200) {
        Fail(StatusFailure(StatusOf(FReply)));
        return;
    }
    const QByteArray chunk = FReply->readAll();
    if (chunk.isEmpty())
        return;
    // The hash and the count are updated only after a full write, so Sha256 and Received cover
    // exactly the bytes on disk.
    if (FFile->write(chunk) != chunk.size()) {
        Fail(tr("файл не записан: %1").arg(FFile->errorString()));
        return;
    }
    FHash.addData(chunk);
    FReceived += chunk.size();
    FStall.start(StallTimeoutMs);
    emit Progress(FReceived, FTotal);
}

void InstallerDownload::ReplyFinished() {
    if (!FReply)
        return;
    // Nothing is judged while paused; Resume replays this call.
    if (FPaused) {
        FFinishPending = true;
        return;
    }
    // Drains the last bytes. A failing Consume clears FReply through Fail, hence the check after
    // it.
    Consume();
    if (!FReply)
        return; // Consume failed
    // With 1000 bytes announced, 1000 received is whole and 900 is cut off. With no announced size
    // (-1), any positive count is whole. An empty 200 body never is.
    const bool whole = FReply->error() == QNetworkReply::NoError && StatusOf(FReply) == 200 && FReceived > 0 &&
                       (FTotal < 0 || FReceived == FTotal);
    if (!whole) {
        if (FReply->error() != QNetworkReply::NoError)
            Fail(FReply->errorString());
        else if (StatusOf(FReply) != 200)
            Fail(StatusFailure(StatusOf(FReply)));
        else if (FTotal > 0)
            Fail(tr("загрузка оборвалась: получено %1 из %2 байт").arg(FReceived).arg(FTotal));
        else
            Fail(tr("сервер не прислал данных"));
        return;
    }
    // The reply is dropped before the signal so that a Finished handler can call Commit, which
    // refuses while a reply is held.
    DropReply();
    emit Finished(true);
}

void InstallerDownload::Pause() {
    if (!FReply)
        return;
    FPaused = true;
    FStall.stop();
}

void InstallerDownload::Resume() {
    if (!FReply || !FPaused)
        return;
    FPaused = false;
    FStall.start(StallTimeoutMs);
    // From the event loop: the caller may be inside a close event, and what is waiting may finish the
    // download at once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FFinishPending) {
                FFinishPending = false;
                // Queued, so no readyRead comes again for bytes that were already waiting. This
                // drains them, or replays the end that arrived while paused.
                ReplyFinished();
            } else {
                Consume();
            }
        },
        Qt::QueuedConnection);
}

// Only Fail emits Finished, so an abort stays silent.
void InstallerDownload::Abort() {
    DropReply();
    Discard();
}

QString InstallerDownload::StatusFailure(int status) {
    // 301 to 399 get the redirect message. Any other status, including 0 and 404, gets the generic
    // one with the number.
    if (status >= 300 && status < 400)
        return tr("сервер отправил загрузку на другой адрес (ответ %1)").arg(status);
    return tr("сервер ответил %1").arg(status);
}

void InstallerDownload::Fail(const QString& reason) {
    // The reason is stored before the cleanup and the signal, so a Finished handler can read
    // Failure and finds the temporary file already gone.
    FFailure = reason;
    Abort();
    emit Finished(false);
}

void InstallerDownload::DropReply() {
    FStall.stop();
    FPaused = false;
    FFinishPending = false;
    if (QNetworkReply* reply = FReply) {
        // FReply is cleared and the reply disconnected before abort, so the finished signal that
        // abort emits cannot re-enter ReplyFinished.
        FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool InstallerDownload::Commit() {
    // Refused while a reply is held, which covers a running or paused download. After one call
    // FFile is gone, so a second call returns false.
    if (!FFile || FReply)
        return false;
    bool done = FFile->flush();
    if (done)
        done = FFile->commit();
    else
        FFile->cancelWriting();
    FFile.reset();
    return done;
}

void InstallerDownload::Discard() {
    if (!FFile)
        return;
    FFile->cancelWriting();
    FFile.reset(); // an uncommitted save file removes its temporary file
}
