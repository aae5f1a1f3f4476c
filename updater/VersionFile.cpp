// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/VersionFile.h"

#include <QDomDocument>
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
    if (!offer.link.isValid() || offer.link.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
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
    return offer;
}
