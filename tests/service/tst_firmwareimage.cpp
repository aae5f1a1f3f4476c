// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware image as the boot loader takes it: the length announced, the version, the 512-byte
// blocks with the version and zeros past the image's end, and the gauge.
#include "service/FirmwareImage.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray Resource(int imageBytes, uint32_t version) {
    QByteArray data(imageBytes + 4, Qt::Uninitialized);
    for (int i = 0; i < imageBytes; ++i)
        data[i] = char(0x11 + i % 200);
    qToLittleEndian<uint32_t>(version, data.data() + imageBytes);
    return data;
}

} // namespace

class TestFirmwareImage : public QObject {
    Q_OBJECT
private slots:
    // Where the image ends decides what fills the last block.
    void blocks_data() {
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("versionAt");  // offset of the version in the last block; -1: not there
        QTest::addColumn<int>("versionBytes");
        QTest::newRow("room for the version") << 1000 << 2 << 488 << 4;
        QTest::newRow("version cut at the block's end") << 510 << 1 << 510 << 2;
        QTest::newRow("image fills its blocks") << 1024 << 2 << -1 << 0;
        QTest::newRow("one byte") << 1 << 1 << 1 << 4;
    }
    void blocks() {
        QFETCH(int, imageBytes);
        QFETCH(int, blocks);
        QFETCH(int, versionAt);
        QFETCH(int, versionBytes);
        const QByteArray resource = Resource(imageBytes, 0x01040203);
        const std::optional<FirmwareImage> image = FirmwareImage::FromResource(resource);
        QVERIFY(image);
        QCOMPARE(image->Length(), uint32_t(imageBytes));
        QCOMPARE(image->Version(), 0x01040203u);
        QCOMPARE(image->BlockCount(), blocks);
        QByteArray sent;
        for (int n = 0; n < image->BlockCount(); ++n) {
            const QByteArray block = image->Block(n);
            QCOMPARE(block.size(), FirmwareImage::BlockSize);
            sent += block;
        }
        QCOMPARE(sent.left(imageBytes), resource.left(imageBytes));
        const QByteArray last = image->Block(blocks - 1);
        if (versionAt >= 0)
            QCOMPARE(last.mid(versionAt, versionBytes), resource.mid(imageBytes, versionBytes));
        const int filled = versionAt >= 0 ? versionAt + versionBytes : FirmwareImage::BlockSize;
        QCOMPARE(last.mid(filled), QByteArray(FirmwareImage::BlockSize - filled, '\0'));
    }

    void percent_data() {
        QTest::addColumn<quint64>("sent");
        QTest::addColumn<uint>("length");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << quint64(0) << 1000u << 0;
        QTest::newRow("first block") << quint64(512) << 1000u << 51;
        QTest::newRow("past the end") << quint64(1024) << 1000u << 100;
        QTest::newRow("large image") << quint64(40000000) << 80000000u << 50;
    }
    void percent() {
        QFETCH(quint64, sent);
        QFETCH(uint, length);
        QFETCH(int, percent);
        QCOMPARE(FirmwareImage::Percent(sent, length), percent);
    }

    // The program's own image: its version is the one the main window shows as the update version.
    void programImage() {
        QFile resource(QStringLiteral(":/rcdata/UPD"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const std::optional<FirmwareImage> image = FirmwareImage::FromResource(resource.readAll());
        QVERIFY(image);
        QVERIFY(image->BlockCount() > 0);
        QVERIFY(image->Version() != 0);
        QVERIFY(!FirmwareImage::FromResource(QByteArray(3, 'x')));
    }
};

QTEST_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
