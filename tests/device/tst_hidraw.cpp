// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux HID backend without an instrument: enumeration agrees with sysfs, nothing but a hidraw node
// opens, transfers without a device fail, and the sysfs side of enumeration works on a fake tree.
#include "device/HidrawAccess.h"
#include "tests/common/InstrumentDescriptor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestHidraw : public QObject {
    Q_OBJECT
private slots:
    void enumerationAgreesWithSysfs();
    void openRejects_data();
    void openRejects();
    void transfersWithoutDevice();
    void parseHidId_data();
    void parseHidId();
    void featureReportLengthFromSysfs_data();
    void featureReportLengthFromSysfs();
};

void TestHidraw::enumerationAgreesWithSysfs() {
    // Every hidraw class device with a node is listed once; on a machine without any (or without
    // /sys/class/hidraw) the list is empty. Two backends side by side each have their own udev context
    // and monitor.
    const QStringList nodes =
        QDir(QStringLiteral("/sys/class/hidraw")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList expected;
    for (const QString& node : nodes)
        expected << QStringLiteral("/dev/") + node;
    expected.sort();

    auto first = std::make_unique<HidrawAccess>();
    auto second = std::make_unique<HidrawAccess>();
    qDebug("udev monitor: %s", first->Watching() ? "watching" : "unavailable");
    for (HidrawAccess* access : {first.get(), second.get()}) {
        QStringList paths;
        for (const HidDeviceInfo& info : access->Enumerate())
            paths << info.path;
        paths.sort();
        QCOMPARE(paths, expected);
    }
    QCOMPARE(second->Watching(), first->Watching());
    first.reset();
    QCOMPARE(second->Enumerate().size(), expected.size());
}

void TestHidraw::openRejects_data() {
    QTest::addColumn<QString>("path");
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(65, '\0'));
    out.close();

    QTest::newRow("missing") << dir.filePath(QStringLiteral("hidraw0"));
    QTest::newRow("empty path") << QString();
    QTest::newRow("folder") << dir.path();
    // Both open read-write (the tests may run as root); neither answers as a hidraw node.
    QTest::newRow("regular file") << file;
    QTest::newRow("other character device") << QStringLiteral("/dev/null");
}

void TestHidraw::openRejects() {
    QFETCH(QString, path);
    HidrawAccess access;
    QCOMPARE(access.Open(path), HidAccess::Handle(0));
}

void TestHidraw::transfersWithoutDevice() {
    HidrawAccess access;
    uint8_t report[65] = {0, 0x55, 0x01};
    QVERIFY(!access.SetFeature(0, report, sizeof report));
    QVERIFY(!access.GetFeature(0, report, sizeof report));
    access.Close(0);
}

void TestHidraw::parseHidId_data() {
    QTest::addColumn<QByteArray>("hidId");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");

    QTest::newRow("usb instrument") << QByteArray("0003:000003EB:00006301") << true << 0x03EB << 0x6301;
    QTest::newRow("bluetooth, hex digits")
        << QByteArray("0005:0000046D:0000B01D") << true << 0x046D << 0xB01D;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    QTest::newRow("two fields") << QByteArray("0003:000003EB") << false << 0 << 0;
    QTest::newRow("not hex") << QByteArray("0003:0000XYZ1:00006301") << false << 0 << 0;
    QTest::newRow("vendor beyond 16 bits") << QByteArray("0003:000103EB:00006301") << false << 0 << 0;
}

void TestHidraw::parseHidId() {
    QFETCH(QByteArray, hidId);
    QFETCH(bool, ok);
    QFETCH(int, vendor);
    QFETCH(int, product);
    uint16_t vendorId = 0, productId = 0;
    QCOMPARE(HidrawAccess::ParseHidId(hidId, &vendorId, &productId), ok);
    QCOMPARE(int(vendorId), vendor);
    QCOMPARE(int(productId), product);
}

void TestHidraw::featureReportLengthFromSysfs_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("length");

    QTest::newRow("instrument") << true << InstrumentDescriptor << 65;
    // Its items alone would give 65, but a descriptor Windows refuses yields no length.
    QTest::newRow("collection not closed") << true << InstrumentDescriptor.chopped(1) << 0;
    QTest::newRow("empty") << true << QByteArray() << 0;
    QTest::newRow("no descriptor") << false << QByteArray() << 0;
}

void TestHidraw::featureReportLengthFromSysfs() {
    QFETCH(bool, present);
    QFETCH(QByteArray, descriptor);
    QFETCH(int, length);

    // The layout sysfs has: /sys/class/hidraw/hidrawN/device is the parent HID device's folder.
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    const QString node = sys.filePath(QStringLiteral("hidraw0"));
    QVERIFY(QDir().mkpath(node + QStringLiteral("/device")));
    if (present) {
        QFile file(node + QStringLiteral("/device/report_descriptor"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(descriptor), descriptor.size());
    }
    QCOMPARE(HidrawAccess::FeatureReportLengthAt(node), length);
}

QTEST_GUILESS_MAIN(TestHidraw)
#include "tst_hidraw.moc"
