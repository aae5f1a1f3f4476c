// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;
class QTimer;

// Where the program asks about updates: the maker's web site with the version file and the change
// list, and a public host that tells whether the PC is online at all. Kept in one place; the
// environment can point them elsewhere (VX_UPDATE_SITE="http://host:port", VX_UPDATE_PROBE="host:port").
struct UpdateSite {
    QUrl site;
    QString probeHost;
    quint16 probePort = 80;
    int probeTimeoutMs = 1000;
    int downloadTimeoutMs = 5000;

    static UpdateSite Default();
    QUrl VersionFileUrl() const;
    QUrl HistoryFileUrl() const;
};

// The element the version file names the program by.
inline constexpr char ProductElement[] = "VardoVX-1";

// What the site offers: the available version and its change list. Empty when the version file says
// nothing usable.
struct OfferedUpdate {
    uint32_t available = 0;
    QString history;
};

// The version file's offer for product, or nothing when the file is not well-formed XML, lacks the
// product or its version, or the version is not a whole number.
std::optional<uint32_t> ParseVersionFile(const QByteArray& xml, const QString& product = QLatin1String(ProductElement));
// The change list of version in the change-list file, or nothing when the file or the entry is missing.
std::optional<QString> ParseHistoryFile(const QByteArray& xml, uint32_t version);

// The lines the update window lists for an offered version against the program's own, with the hints
// of what each newer part of the version means; the last line says when the program is current.
QStringList UpdateMessages(uint32_t available, uint32_t current, const QString& history);
// The window is shown by itself only for a newer version the user has not asked to skip.
bool ShouldPrompt(uint32_t available, uint32_t current, uint32_t skippedVersion);

// The instrument's firmware against the image the program carries: current; older, worth a notice;
// or too old to work with (its second number is behind), so that it must be updated first.
enum class FirmwareCurrency { Current, Older, Unusable };
FirmwareCurrency JudgeFirmware(uint32_t device, uint32_t carried);

// The once-per-run check, asynchronous: the probe, then the two downloads, each with a time limit.
// Ends with Offered (the site answered with a version) or Silent (offline, or anything failed).
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(UpdateSite site, QObject* parent = nullptr);
    ~UpdateCheck() override;

    void Start();
    bool Running() const { return FRunning; }

signals:
    void Offered(uint32_t available, const QString& history);
    // Offline or failed: nothing to say. reason is for the log only.
    void Silent(const QString& reason);

private:
    void Probed(bool online);
    void Get(const QUrl& url, void (UpdateCheck::*next)(const QByteArray&));
    void VersionFileRead(const QByteArray& data);
    void HistoryFileRead(const QByteArray& data);
    void Fail(const QString& reason);

    UpdateSite FSite;
    QNetworkAccessManager* FNet = nullptr;
    QTcpSocket* FProbe = nullptr;
    QTimer* FProbeTimer = nullptr;
    QPointer<QNetworkReply> FReply;
    uint32_t FAvailable = 0;
    bool FRunning = false;
};
