// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Who made a downloaded installer: an Ed25519 signature over the installer's bytes, checked against the
// maker's public key. The key is a build setting (VX_UPDATE_PUBLIC_KEY, base64 of the 32-byte raw
// key); a build without one trusts no download and starts none by itself.

inline constexpr int PublicKeyBytes = 32;
inline constexpr int SignatureBytes = 64;

// The maker's key this program was built with: 32 bytes, or empty when the build has none (or the
// setting was not a key, which counts as none).
QByteArray BuiltInPublicKey();

// Whether signature is the Ed25519 signature of the file's bytes under publicKey. False for a file
// that cannot be read, a key or signature of the wrong length, and any mismatch.
bool VerifyFileSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKey);
