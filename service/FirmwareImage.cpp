// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/FirmwareImage.h"

#include <QtEndian>
#include <algorithm>

std::optional<FirmwareImage> FirmwareImage::FromResource(const QByteArray& resource) {
    if (resource.size() < 4)
        return std::nullopt;
    return FirmwareImage(resource);
}

uint32_t FirmwareImage::Version() const {
    return qFromLittleEndian<uint32_t>(FResource.constData() + FResource.size() - 4);
}

int FirmwareImage::BlockCount() const {
    // Rounds up with 64-bit arithmetic so a length near the top of uint32_t cannot wrap: a
    // 1000-byte image gives (1000 + 511) / 512 = 2 blocks.
    return int((uint64_t(Length()) + BlockSize - 1) / BlockSize);
}

QByteArray FirmwareImage::Block(int n) const {
    QByteArray block(BlockSize, '\0');
    const qsizetype from = qsizetype(n) * BlockSize;
    // A negative n, or one past the data, yields 512 zero bytes. For the last block, count takes
    // only what remains of the data, which still holds the trailing version, and the rest of the
    // block stays zero.
    if (n >= 0 && from < FResource.size()) {
        const qsizetype count = std::min<qsizetype>(BlockSize, FResource.size() - from);
        std::copy_n(FResource.constData() + from, count, block.data());
    }
    return block;
}

int FirmwareImage::Percent(uint64_t sent, uint32_t length) {
    if (length == 0)
        return 100;
    // The last block reaches past the image's end; the gauge stops at 100.
    return int(std::min<uint64_t>(100, sent * 100 / length));
}
