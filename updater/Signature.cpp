// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/Signature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

#ifndef VX_UPDATE_PUBLIC_KEY
#define VX_UPDATE_PUBLIC_KEY ""
#endif

QByteArray BuiltInPublicKey() {
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(VX_UPDATE_PUBLIC_KEY));
    // Any decoded value other than exactly 32 bytes gives an empty key, so a malformed setting
    // counts as no key at all.
    return key.size() == PublicKeyBytes ? key : QByteArray();
}

bool VerifyFileSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKey) {
    // Wrong lengths are rejected before the file is opened or read.
    if (publicKey.size() != PublicKeyBytes || signature.size() != SignatureBytes)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Ed25519 signs the whole message at once; the file is mapped rather than copied.
    const qint64 size = in.size();
    QByteArray empty;
    // A zero-length file is not mapped; the empty array's data pointer then serves as the message
    // of length 0.
    const uchar* data = size > 0 ? in.map(0, size) : reinterpret_cast<const uchar*>(empty.constData());
    if (!data)
        return false;

    // Both handles are freed by their deleters on every return path, the early false returns
    // included.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named: Ed25519 hashes internally and verifies the whole message in the single
    // EVP_DigestVerify call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a result of 1 means a match; errors and mismatches both give false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), data, size_t(size)) == 1;
}
