// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateCheck.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Until the maker's address is configured, a reserved name that never resolves: the check then ends
// silently, as when the PC is offline.
constexpr char DefaultSite[] = "https://update.vardo-vx1.example";
// A version file and a change list are a few kilobytes; anything beyond this is no answer of the site.
constexpr qint64 MaxAnswerBytes = 1 << 20;
// host:port of the reachability probe, overridable through VX_UPDATE_PROBE.
constexpr char DefaultProbe[] = "deb.debian.org:80";

QString Text(const char* source) {
    return QCoreApplication::translate("TForm6", source);
}

QString Dotted(uint32_t v) {
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

uint8_t Byte(uint32_t v, int n) {
    // n = 0 is the lowest byte, which is the last dotted part: Byte(0x01020304, 0) is 4 and
    // Byte(0x01020304, 3) is 1.
    return uint8_t(v >> (8 * n));
}

} // namespace

UpdateSite UpdateSite::Default() {
    UpdateSite site;
    const QString siteEnv = qEnvironmentVariable("VX_UPDATE_SITE");
    // An empty variable counts as unset, and the default site is used.
    site.site = QUrl(siteEnv.isEmpty() ? QString::fromLatin1(DefaultSite) : siteEnv);
    const QString probe = qEnvironmentVariable("VX_UPDATE_PROBE", QString::fromLatin1(DefaultProbe));
    const int colon = probe.lastIndexOf(QLatin1Char(':'));
    site.probeHost = colon > 0 ? probe.left(colon) : probe;
    bool ok = false;
    // The port is taken after the last colon; "host:8080" gives 8080, while "host", "host:abc" and
    // "host:70000" all give 80. A leading colon is not split, so the whole text becomes the host.
    const uint port = colon > 0 ? probe.mid(colon + 1).toUInt(&ok) : 80;
    site.probePort = ok && port > 0 && port < 65536 ? quint16(port) : 80;
    return site;
}

QUrl UpdateSite::VersionFileUrl() const {
    // An absolute path replaces any path of the site URL and keeps its scheme and host.
    return site.resolved(QUrl(QStringLiteral("/sites/default/files/version_update.xml")));
}

QUrl UpdateSite::HistoryFileUrl() const {
    return site.resolved(QUrl(QStringLiteral("/sites/default/files/VardoVX_History.xml")));
}

std::optional<uint32_t> ParseVersionFile(const QByteArray& xml, const QString& product) {
    QDomDocument doc;
    if (!doc.setContent(xml))
        return std::nullopt;
    // The version is looked for at root / product / version; a missing element at any step gives a
    // null element and so no result.
    const QDomElement version = doc.documentElement().firstChildElement(product).firstChildElement(QStringLiteral("version"));
    if (version.isNull())
        return std::nullopt;
    bool ok = false;
    // Surrounding whitespace is allowed, but anything that is not a whole unsigned number gives no
    // result.
    const uint32_t value = version.text().trimmed().toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> ParseHistoryFile(const QByteArray& xml, uint32_t version) {
    QDomDocument doc;
    if (!doc.setContent(xml))
        return std::nullopt;
    const QDomElement entry = doc.documentElement().firstChildElement(QStringLiteral("Ver_%1").arg(version));
    if (entry.isNull())
        return std::nullopt;
    // An entry that exists but is empty gives an empty text, which is still a result.
    return entry.text();
}

QStringList UpdateMessages(uint32_t available, uint32_t current, const QString& history) {
    QStringList lines;
    // Without an offer there is nothing to describe, and the list stays empty.
    if (available == 0)
        return lines;
    lines << Text(QT_TRANSLATE_NOOP("TForm6", "Текущая версия программы v.")) + Dotted(current);
    lines << Text(QT_TRANSLATE_NOOP("TForm6", "Версия обновления v.")) + Dotted(available);
    lines << QString();
    lines << Text(QT_TRANSLATE_NOOP("TForm6", "-------------------------------- Добавления -------------------------------------------"));
    // Every line of the change list is an item of its own.
    lines << history.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    lines << QString(91, QLatin1Char('-'));
    lines << QString();
    // Each part of the version that grew says something of its own; they are independent.
    if (Byte(available, 0) > Byte(current, 0))
        lines << Text(QT_TRANSLATE_NOOP("TForm6", "Обновление содержит новое программное")) << Text(QT_TRANSLATE_NOOP("TForm6", "обеспечение устройства."));
    if (Byte(available, 1) > Byte(current, 1))
        lines << Text(QT_TRANSLATE_NOOP("TForm6", "Обновление содержит некоторые исправления")) << Text(QT_TRANSLATE_NOOP("TForm6", "и добавления."));
    if (Byte(available, 2) > Byte(current, 2))
        lines << Text(QT_TRANSLATE_NOOP("TForm6", "Обновление не работоспособно с предыдущими"))
              << Text(QT_TRANSLATE_NOOP("TForm6", "версиями программного обеспечением устройства!")) << QString()
              << Text(QT_TRANSLATE_NOOP("TForm6", "Для коректоной работы, после обновления программы")) << Text(QT_TRANSLATE_NOOP("TForm6", "так же обновите ПО устройства."));
    if (Byte(available, 3) > Byte(current, 3))
        lines << Text(QT_TRANSLATE_NOOP("TForm6", "Обновление содержит глобальное изменение ")) << Text(QT_TRANSLATE_NOOP("TForm6", "программного обеспечения."));
    // An equal version gets the up-to-date line after the change list, and none of the part texts
    // apply.
    if (available == current)
        lines << Text(QT_TRANSLATE_NOOP("TForm6", "Вы используете последнюю версию программы."));
    return lines;
}

bool ShouldPrompt(uint32_t available, uint32_t current, uint32_t skippedVersion) {
    // No offer, the skipped version, or a version not newer than this program gives no prompt.
    return available != 0 && available != skippedVersion && current < available;
}

FirmwareCurrency JudgeFirmware(uint32_t device, uint32_t carried) {
    // A device at or above the carried firmware needs nothing.
    if (device >= carried)
        return FirmwareCurrency::Current;
    return Byte(device, 2) >= Byte(carried, 2) ? FirmwareCurrency::Older : FirmwareCurrency::Unusable;
}

UpdateCheck::UpdateCheck(UpdateSite site, QObject* parent) : QObject(parent), FSite(std::move(site)) {
    FNet = new QNetworkAccessManager(this);
    // A redirect arrives as a 3xx status, which the finished handler treats like any status other
    // than 200 and fails the check.
    FNet->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

UpdateCheck::~UpdateCheck() {
    if (FReply)
        FReply->abort();
}

void UpdateCheck::Start() {
    // A second Start while a check runs does nothing, so two checks never share the state below.
    if (FRunning)
        return;
    FRunning = true;
    // The previous offer is cleared, so a failed check never passes on an old version.
    FAvailable = 0;
    // Online at all? A plain connection to a public host, given a second.
    FProbe = new QTcpSocket(this);
    FProbeTimer = new QTimer(this);
    FProbeTimer->setSingleShot(true);
    connect(FProbe, &QTcpSocket::connected, this, [this] { Probed(true); });
    connect(FProbe, &QTcpSocket::errorOccurred, this, [this] { Probed(false); });
    // Connected, socket error and timeout all end in Probed; whichever comes first does the work,
    // and the later ones find the socket gone.
    connect(FProbeTimer, &QTimer::timeout, this, [this] { Probed(false); });
    FProbeTimer->start(FSite.probeTimeoutMs);
    FProbe->connectToHost(FSite.probeHost, FSite.probePort);
}

void UpdateCheck::Probed(bool online) {
    if (!FProbe)
        return;
    FProbeTimer->stop();
    FProbeTimer->deleteLater();
    FProbeTimer = nullptr;
    // The socket's signals are cut before abort, so aborting cannot call Probed a second time.
    FProbe->disconnect(this);
    FProbe->abort();
    FProbe->deleteLater();
    FProbe = nullptr;
    if (!online) {
        Fail(QStringLiteral("offline: %1:%2 did not answer").arg(FSite.probeHost).arg(FSite.probePort));
        return;
    }
    // The steps run in sequence: probe, then the version file, then the change list, then Offered.
    Get(FSite.VersionFileUrl(), &UpdateCheck::VersionFileRead);
}

void UpdateCheck::Get(const QUrl& url, void (UpdateCheck::*next)(const QByteArray&)) {
    QNetworkRequest request(url);
    request.setTransferTimeout(FSite.downloadTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FReply = FNet->get(request);
    QNetworkReply* reply = FReply;
    // Bounded in size and in time as a whole, not only between two pieces: a site that sends without
    // end must not fill the memory, nor one that trickles keep the check alive. The answer is taken out of
    // the reply as it comes, so the reply holds no more than one piece.
    auto answer = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, answer] {
        *answer += reply->read(MaxAnswerBytes + 1 - answer->size());
        if (answer->size() > MaxAnswerBytes)
            reply->abort();
    });
    // The timer is a child of the reply, so it goes away with the reply.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(FSite.downloadTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, next, url, answer] {
        // Deletion is deferred, so the reply stays usable for the rest of this handler.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An abort by the size or time limit ends the reply with an error, so it lands here as a
        // failure.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            Fail(QStringLiteral("%1: %2 (HTTP %3)").arg(url.toString(), reply->errorString()).arg(status));
            return;
        }
        *answer += reply->readAll();
        (this->*next)(*answer);
    });
}

void UpdateCheck::VersionFileRead(const QByteArray& data) {
    const std::optional<uint32_t> available = ParseVersionFile(data);
    if (!available) {
        Fail(QStringLiteral("the version file names no version of %1").arg(QLatin1String(ProductElement)));
        return;
    }
    // Kept for the change-list lookup and for the Offered signal.
    FAvailable = *available;
    Get(FSite.HistoryFileUrl(), &UpdateCheck::HistoryFileRead);
}

void UpdateCheck::HistoryFileRead(const QByteArray& data) {
    const std::optional<QString> history = ParseHistoryFile(data, FAvailable);
    if (!history) {
        Fail(QStringLiteral("the change list has no entry Ver_%1").arg(FAvailable));
        return;
    }
    // The check is marked finished before the signal, so a slot that receives it may start a new
    // check.
    FRunning = false;
    emit Offered(FAvailable, *history);
}

void UpdateCheck::Fail(const QString& reason) {
    FRunning = false;
    // A failure is reported only through Silent, with a reason for logging; nothing is shown to
    // the user.
    emit Silent(reason);
}
