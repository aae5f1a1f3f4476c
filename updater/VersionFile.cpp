// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/VersionFile.h"

#include <QDomDocument>
#include <QHostAddress>
#include <QRegularExpression>

std::optional<UpdateOffer> ReadVersionFile(const QByteArray& xml, const QString& product) {
    QDomDocument doc;
    if (product.isEmpty() || !doc.setContent(xml))
        return std::nullopt;
    const QDomElement item = doc.documentElement().firstChildElement(product);
    if (item.isNull())
        return std::nullopt;
    const QDomElement link = item.firstChildElement(QStringLiteral("link"));
    if (link.isNull())
        return std::nullopt;
    UpdateOffer offer;
    offer.link = QUrl(link.text().trimmed(), QUrl::StrictMode);
    const QString scheme = offer.link.scheme().toLower();
    if (!offer.link.isValid() || offer.link.host().isEmpty())
        return std::nullopt;
    // Anyone on the way can answer a plain request; the loopback interface has nobody on the way.
    const QHostAddress host(offer.link.host());
    const bool loopback =
        host.isLoopback() || offer.link.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return std::nullopt;
    const QDomElement digest = item.firstChildElement(QStringLiteral("sha256"));
    if (!digest.isNull()) {
        // A digest that is there but unreadable must not turn into "no digest": that would only ask.
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        const QString text = digest.text().trimmed();
        if (!hex.match(text).hasMatch())
            return std::nullopt;
        offer.sha256 = QByteArray::fromHex(text.toLatin1());
    }
    const QDomElement signature = item.firstChildElement(QStringLiteral("signature"));
    if (!signature.isNull()) {
        // Likewise a signature that cannot be read is no offer, not an unsigned one.
        const auto decoded = QByteArray::fromBase64Encoding(signature.text().trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != 64)
            return std::nullopt;
        offer.signature = decoded.decoded;
    }
    return offer;
}
