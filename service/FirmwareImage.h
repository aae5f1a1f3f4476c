// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// The firmware the program carries for the instrument: the enciphered image, followed by its version
// (4 bytes, little-endian). The program neither decodes nor checks the image; the boot loader takes it
// in blocks of 512 bytes.
class FirmwareImage {
public:
    static constexpr int BlockSize = 512;

    // Empty when the data is too short to hold a version.
    static std::optional<FirmwareImage> FromResource(const QByteArray& resource);

    // The image's length without the version: what StartFirmwareLoad announces.
    uint32_t Length() const { return uint32_t(FResource.size() - 4); }
    uint32_t Version() const;
    // Blocks needed to cover the image.
    int BlockCount() const;
    // Block n (from 0), always 512 bytes: the image's bytes from n * 512, then, past the image's end, the
    // version bytes as far as they fit, then zeros.
    QByteArray Block(int n) const;
    // The gauge after sent bytes of the image went out: 0..100.
    static int Percent(uint64_t sent, uint32_t length);

private:
    explicit FirmwareImage(QByteArray resource) : FResource(std::move(resource)) {}
    QByteArray FResource;
};
