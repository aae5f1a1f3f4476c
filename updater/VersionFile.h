// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

// What the version file offers for one product: the installer's address and, when the file carries
// them, the installer's SHA-256 digest and the maker's signature of it.
struct UpdateOffer {
    QUrl link;
    QByteArray sha256;    // 32 bytes, or empty: the file gives none
    QByteArray signature; // 64 bytes (Ed25519 over the installer's bytes), or empty: the file gives none
};

// The version file: any root element, a child named after the product, in it "link" (an https
// address; plain http only on this computer's loopback interface, where a maker tries a release
// out), optionally "sha256" (64 hex digits) and "signature" (base64 of 64 bytes). Nothing when the XML
// is broken, the product or its link is missing, or the link, the digest or the signature is
// malformed.
std::optional<UpdateOffer> ReadVersionFile(const QByteArray& xml, const QString& product);
