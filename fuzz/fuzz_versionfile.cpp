// SPDX-License-Identifier: GPL-3.0-or-later
// The version files from the maker's site on any content: the main program's reader of the offered
// version and of the change list, and the updater's reader of the installer's address and digest.

#include "fuzz/FuzzSupport.h"
#include "update/UpdateCheck.h"
#include "updater/VersionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QByteArray xml = fuzz::Bytes(data, size);

    const std::optional<uint32_t> version = ParseVersionFile(xml);
    ParseVersionFile(xml, QStringLiteral("Vardo_Updater"));
    for (const uint32_t v : {version.value_or(0u), 0x01040000u, 0xFFFFFFFFu})
        ParseHistoryFile(xml, v);

    for (const QString product : {QStringLiteral("VardoVX-1"), QString()}) {
        const std::optional<UpdateOffer> offer = ReadVersionFile(xml, product);
        if (!offer)
            continue;
        FUZZ_CHECK(!product.isEmpty());
        // Only an http or https address with a host is ever fetched, and a digest is whole or absent.
        const QString scheme = offer->link.scheme().toLower();
        FUZZ_CHECK(offer->link.isValid() && !offer->link.host().isEmpty());
        FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
        FUZZ_CHECK(offer->sha256.isEmpty() || offer->sha256.size() == 32);
    }
    return 0;
}
