// SPDX-License-Identifier: GPL-3.0-or-later
// The transport: finding the instrument among HID interfaces, framing commands and splitting long
// transfers, and connect/disconnect events from arrivals and removals.
#include "tests/device/FakeHid.h"
#include "device/USBFiture.h"
#include "device/define.h"

#include <QtTest>

namespace {

// Byte i is first + i, so every position differs from its neighbours, and a piece copied to the
// wrong offset or dropped shows up as a mismatch.
QByteArray Bytes(int count, int first = 1) {
    QByteArray bytes(count, 0);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(first + i);
    return bytes;
}

// Byte 0, the report ID slot, stays 0 and the data starts at byte 1, as an instrument reply would
// carry it. Callers pass at most 64 bytes, so the result stays 65 bytes long.
QByteArray ReplyCarrying(const QByteArray& data) {
    QByteArray reply(65, 0);
    reply.replace(1, data.size(), data);
    return reply;
}

} // namespace

class TestTransport : public QObject {
    Q_OBJECT
private slots:
    // Each decoy fails exactly one test: the loader answers the wrong device ID for main,
    // short-report has 64-byte reports instead of 65, two have the wrong vendor or product, and
    // one cannot be opened. Only "instrument" passes all of them for main.
    void searchPicksTheInterfaceThatAnswersItsDeviceId() {
        FakeHid hid;
        hid.Add(0x03EB, 0x6301, 65, BootLoaderDeviceId, "loader");
        hid.Add(0x03EB, 0x6301, 64, MainFirmwareDeviceId, "short-report");
        hid.Add(0x046D, 0x6301, 65, MainFirmwareDeviceId, "other-vendor");
        hid.Add(0x03EB, 0x2404, 65, MainFirmwareDeviceId, "other-product");
        const int locked = hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "no-permission");
        // With openable false the open fails, so this candidate is never probed even though its
        // ids and length match.
        hid.devices[locked].openable = false;
        hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");

        TUSBFiture main(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        TUSBFiture boot(hid, InstrumentProductId, InstrumentVendorId, BootLoaderDeviceId);
        QVERIFY(main.UsbOpen());
        QVERIFY(main.Connectet());
        QVERIFY(boot.UsbOpen());

        // Only the two interfaces with the right ids and report length were probed, in order.
        QStringList probed;
        for (const FakeHid::Transfer& t : hid.traffic)
            if (t.set)
                probed << t.path;
        // main probes loader, rejects its answer and goes on to instrument. boot then accepts
        // loader on its first probe. The sent reports alone show this order.
        QCOMPARE(probed, QStringList({"loader", "instrument", "loader"}));
        const QByteArray probe = hid.traffic.first().report;
        QCOMPARE(probe.left(4), QByteArray::fromHex("00550100"));

        // The rejected loader candidate was closed again: one handle per transport stays open.
        QCOMPARE(hid.open.size(), 2);
        QVERIFY(hid.open.contains(main.usb_Handle));
        QVERIFY(hid.open.contains(boot.usb_Handle));
    }

    void openReportsThroughExactlyOneHandler_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("instrument present") << true;
        QTest::newRow("no instrument") << false;
    }
    // UsbOpen reports its outcome through exactly one callback: connect when an instrument is
    // found, disconnect when none is.
    void openReportsThroughExactlyOneHandler() {
        QFETCH(bool, present);
        FakeHid hid;
        if (present)
            hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");
        int connects = 0, disconnects = 0;
        TUSBFiture usb(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId, [&] { ++connects; },
                       [&] { ++disconnects; });
        QCOMPARE(usb.UsbOpen(), present);
        QCOMPARE(connects, present ? 1 : 0);
        QCOMPARE(disconnects, present ? 0 : 1);
        // Without a handle, every transfer must fail rather than write or read anything.
        if (!present) {
            uint8_t buffer[4];
            QVERIFY(!usb.SetCmd(2, 1, nullptr, 0));
            QVERIFY(!usb.GetData(buffer, 4));
            QVERIFY(!usb.SetData(buffer, 4));
        }
    }

    void arrivalsAndRemovals() {
        FakeHid hid;
        int connects = 0, disconnects = 0;
        TUSBFiture usb(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId, [&] { ++connects; },
                       [&] { ++disconnects; });
        // The first search finds nothing and runs the disconnect handler once. Later counts are
        // measured against this.
        usb.UsbOpen();
        QCOMPARE(disconnects, 1);

        // Add only lists the device; the transport hears about it through Arrive.
        hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");
        hid.Arrive("instrument");
        QCOMPARE(connects, 1);
        QVERIFY(usb.Connectet());

        // An unrelated device coming runs the connect handler again; going changes nothing.
        hid.Add(0x1234, 0x0001, 9, 0, "keyboard");
        hid.Arrive("keyboard");
        QCOMPARE(connects, 2);
        // The keyboard leaves the list before its removal event, so the transport's view matches
        // the fake.
        hid.devices.removeLast();
        hid.Remove("keyboard");
        QCOMPARE(connects, 2);
        QCOMPARE(disconnects, 1);
        QVERIFY(usb.Connectet());
        // The search run on the keyboard's arrival left no extra handle open beside the
        // instrument's.
        QCOMPARE(hid.open.size(), 1);

        // The instrument going away disconnects; its handle is not kept.
        hid.devices.clear();
        hid.Remove("instrument");
        QCOMPARE(disconnects, 2);
        QVERIFY(!usb.Connectet());
        // The handle is reset to 0, so later transfers go nowhere instead of to a stale handle.
        QCOMPARE(usb.usb_Handle, HidAccess::Handle(0));
        QVERIFY(hid.open.isEmpty());

        // A failed search on arrival says nothing.
        hid.Add(0x1234, 0x0001, 9, 0, "keyboard");
        hid.Arrive("keyboard");
        QCOMPARE(connects, 2);
        QCOMPARE(disconnects, 2);
    }

    void commandFraming_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected"); // the whole report
        const QByteArray zeros(65, 0);
        // A 65-byte report of zeros, with the header at the front and the payload right behind it.
        auto report = [&](const QByteArray& head, const QByteArray& payload) {
            QByteArray r = zeros;
            r.replace(0, head.size(), head);
            r.replace(head.size(), payload.size(), payload);
            return r.left(65);
        };
        // Report ID 0, then 0x55, then the two SetCmd arguments (2 and 3, as passed below).
        // SetCmdFull's header has one argument byte, which leaves room for 62 payload bytes
        // instead of 61.
        const QByteArray cmd = QByteArray::fromHex("00550203");
        const QByteArray full = QByteArray::fromHex("005507");
        QTest::newRow("SetCmd 0 bytes: header") << false << 0 << report(cmd, {});
        QTest::newRow("SetCmd 1 byte") << false << 1 << report(cmd, Bytes(1));
        QTest::newRow("SetCmd 61 bytes fill 4..64") << false << 61 << report(cmd, Bytes(61));
        // 62 bytes do not fit behind the 4-byte header. The payload is dropped and only the header
        // goes out, with zeros behind it.
        QTest::newRow("SetCmd 62 bytes: header only") << false << 62 << report(cmd, {});
        QTest::newRow("SetCmdFull 0 bytes: header") << true << 0 << report(full, {});
        QTest::newRow("SetCmdFull 62 bytes fill 3..64") << true << 62 << report(full, Bytes(62));
        QTest::newRow("SetCmdFull 63 bytes: header only") << true << 63 << report(full, {});
    }
    void commandFraming() {
        QFETCH(bool, full);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        FakeHid hid;
        hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");
        TUSBFiture usb(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        QVERIFY(usb.UsbOpen());
        // A long transfer first, so that stale bytes would show.
        const QByteArray stale(64, char(0xEE));
        QVERIFY(usb.SetData(stale.constData(), 64));
        hid.traffic.clear();
        const QByteArray payload = Bytes(size);
        QVERIFY(full ? usb.SetCmdFull(7, payload.constData(), size) : usb.SetCmd(2, 3, payload.constData(), size));
        QCOMPARE(hid.traffic.size(), 1);
        QCOMPARE(hid.traffic.first().report.toHex(), expected.toHex());
    }

    // One report per started 64 bytes, and at least one. For example, 4799 = 74 × 64 + 63, which
    // gives 75.
    void readsAndWritesIn64BytePieces_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("reports");
        QTest::newRow("0 bytes still one transfer") << 0 << 1;
        QTest::newRow("2 bytes") << 2 << 1;
        QTest::newRow("64 bytes") << 64 << 1;
        QTest::newRow("65 bytes: 64 + 1") << 65 << 2;
        QTest::newRow("4799 bytes") << 4799 << 75;
    }
    void readsAndWritesIn64BytePieces() {
        QFETCH(int, size);
        QFETCH(int, reports);
        FakeHid hid;
        const int dev = hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");
        TUSBFiture usb(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        QVERIFY(usb.UsbOpen());
        hid.traffic.clear();

        // Reading: each reply carries 64 bytes; the last piece takes only what is left.
        const QByteArray data = Bytes(reports * 64, 7);
        for (int i = 0; i < reports; ++i)
            hid.devices[dev].replies << ReplyCarrying(data.mid(i * 64, 64));
        QByteArray out(size + 8, char(0xAA));
        QVERIFY(usb.GetData(out.data(), size));
        QCOMPARE(hid.traffic.size(), reports);
        QCOMPARE(out.left(size), data.left(size));
        QCOMPARE(out.mid(size), QByteArray(8, char(0xAA))); // nothing written past the size

        // Writing: report ID 0, then up to 64 data bytes, no marker.
        hid.traffic.clear();
        QVERIFY(usb.SetData(data.constData(), size));
        QCOMPARE(hid.traffic.size(), reports);
        QByteArray sent;
        for (const FakeHid::Transfer& t : hid.traffic) {
            QVERIFY(t.set);
            QCOMPARE(t.report.at(0), char(0));
            sent += t.report.mid(1);
        }
        QCOMPARE(sent.left(size), data.left(size));
        // The unused tail of the last piece is zero. For 65 bytes, the second report carries 1
        // data byte and 63 zeros.
        QCOMPARE(sent.mid(size), QByteArray(sent.size() - size, 0));
    }

    void failedPieceEndsTheTransfer() {
        FakeHid hid;
        const int dev = hid.Add(0x03EB, 0x6301, 65, MainFirmwareDeviceId, "instrument");
        TUSBFiture usb(hid, InstrumentProductId, InstrumentVendorId, MainFirmwareDeviceId);
        QVERIFY(usb.UsbOpen());
        const QByteArray data = Bytes(192);
        for (int i = 0; i < 3; ++i)
            hid.devices[dev].replies << ReplyCarrying(data.mid(i * 64, 64));
        hid.traffic.clear();
        // With failAfter at 1 the first transfer goes through and the next one fails. The
        // transport must stop there: the first 64 bytes are in place, the rest of out stays 0, and
        // only one transfer is recorded.
        hid.failAfter = 1;
        QByteArray out(192, 0);
        QVERIFY(!usb.GetData(out.data(), 192));
        QCOMPARE(out.left(64), data.left(64));
        QCOMPARE(out.mid(64), QByteArray(128, 0));
        QCOMPARE(hid.traffic.size(), 1);

        // Set again for the write, so the write also gets exactly one transfer through before the
        // failure.
        hid.failAfter = 1;
        hid.traffic.clear();
        QVERIFY(!usb.SetData(data.constData(), 192));
        QCOMPARE(hid.traffic.size(), 1);
    }
};

// Runs the slots under a QCoreApplication, since none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
