// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

// What the version file offers for one product: the installer's address and, when the file carries
// it, the installer's SHA-256 digest.
struct UpdateOffer {
    QUrl link;
    QByteArray sha256; // 32 bytes, or empty: the file gives none
};

// The version file: any root element, a child named after the product, in it "link" (an http or
// https address) and optionally "sha256" (64 hex digits). Nothing when the XML is broken, the product
// or its link is missing, or the link or the digest is malformed.
std::optional<UpdateOffer> ReadVersionFile(const QByteArray& xml, const QString& product);
