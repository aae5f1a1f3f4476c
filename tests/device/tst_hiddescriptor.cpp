// SPDX-License-Identifier: GPL-3.0-or-later
// Report lengths from report descriptors shaped like real devices', each worked out by hand: data bits
// per report ID summed, rounded up to bytes once per report, plus one byte for the report ID.
#include "device/HidDescriptor.h"
#include "tests/common/InstrumentDescriptor.h"

#include <QtTest>
#include <initializer_list>

namespace {

QByteArray bytes(std::initializer_list<uint8_t> list) {
    QByteArray out;
    for (uint8_t b : list)
        out.append(static_cast<char>(b));
    return out;
}

} // namespace

class TestHidDescriptor : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
};

void TestHidDescriptor::lengths_data() {
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("passed"); // bytes handed to the parser; -1 all. The rest must stay unread.
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("feature");
    QTest::addColumn<bool>("error");

    // 64 × 8 = 512 bits = 64 bytes, + 1 for the absent report ID = 65.
    QTest::newRow("instrument") << InstrumentDescriptor << -1 << 0 << 0 << 65 << false;

    // Input: 8 × 1 modifiers + 1 × 8 reserved + 6 × 8 keys = 64 bits = 8 bytes → 9.
    // Output: 5 × 1 LEDs + 1 × 3 padding = 8 bits = 1 byte → 2. No feature report → 0.
    QTest::newRow("boot keyboard") << bytes({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, // Generic Desktop, Keyboard
                                             0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
                                             0x25, 0x01,                         // modifier keys, 0..1
                                             0x75, 0x01, 0x95, 0x08, 0x81, 0x02, // 8 × 1 Input
                                             0x95, 0x01, 0x75, 0x08, 0x81, 0x01, // 1 × 8 Input (Const)
                                             0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01,
                                             0x29, 0x05,                         // LEDs 1..5
                                             0x91, 0x02,                         // 5 × 1 Output
                                             0x95, 0x01, 0x75, 0x03, 0x91, 0x01, // 1 × 3 Output (Const)
                                             0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, // 6 × 8, 0..101
                                             0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, // Input (Array)
                                             0xC0})
                                   << -1 << 9 << 2 << 0 << false;

    // Input: 3 × 1 buttons + 1 × 5 padding + 2 × 16 X, Y (two-byte logical range) + 1 × 8 wheel
    // = 48 bits = 6 bytes → 7.
    QTest::newRow("mouse") << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,
                                     0x09, 0x01, 0xA1, 0x00, // Mouse, Pointer
                                     0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
                                     0x15, 0x00, 0x25, 0x01,             // buttons 1..3
                                     0x95, 0x03, 0x75, 0x01, 0x81, 0x02, // 3 × 1 Input
                                     0x95, 0x01, 0x75, 0x05, 0x81, 0x01, // 1 × 5 Input (Const)
                                     0x05, 0x01, 0x09, 0x30, 0x09, 0x31, // X, Y
                                     0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F, // -32767..32767
                                     0x75, 0x10, 0x95, 0x02, 0x81, 0x06, // 2 × 16 Input (Rel)
                                     0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, // Wheel, -127..127
                                     0x75, 0x08, 0x95, 0x01, 0x81, 0x06, // 1 × 8 Input (Rel)
                                     0xC0, 0xC0})
                           << -1 << 7 << 0 << 0 << false;

    // Feature ID 1: 7 × 8 = 56 bits = 7 bytes → 8.
    // Feature ID 2: 63 × 8 + 4 × 1 + 4 × 1 = 512 bits = 64 bytes → 65 (rounded once per report, not
    // per item: 63 + 1 + 1 + 1 would be 66).
    // Feature ID 3: 2 × 16 = 32 bits → 5. The longest feature report is ID 2: 65.
    // Input and output ID 4: 32 × 8 = 32 bytes → 33 each. Summing over IDs would give far more.
    QTest::newRow("vendor device with report IDs")
        << bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75,
                  0x08, 0x95, 0x07, 0x09, 0x02, 0xB1, 0x02,                   // ID 1: 7 × 8
                  0x85, 0x02, 0x95, 0x3F, 0x09, 0x03, 0xB1, 0x02,             // ID 2: 63 × 8
                  0x75, 0x01, 0x95, 0x04, 0x09, 0x04, 0xB1, 0x02,             //       4 × 1
                  0xB1, 0x03,                                                 //       4 × 1 (Const)
                  0x85, 0x03, 0x75, 0x10, 0x95, 0x02, 0x09, 0x05, 0xB1, 0x02, // ID 3: 2 × 16
                  0x85, 0x04, 0x75, 0x08, 0x95, 0x20, 0x09, 0x06, 0x81, 0x02, // ID 4: 32 × 8 Input
                  0x09, 0x07, 0x91, 0x02,                                     //       32 × 8 Output
                  0xC0})
        << -1 << 33 << 33 << 65 << false;

    // The instrument with a long item of no data first, and one of 4 data bytes that read as short
    // items would be "Feature; Report Size (64)" — then 512 + 512 + 64 × 64 bits, 577. Skipped: 65.
    // Report Count here is a 4-byte item (64).
    QTest::newRow("long items")
        << bytes({0xFE, 0x00, 0xF1, // long item, no data
                  0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09,
                  0x02, 0x75, 0x08, 0x97, 0x40, 0x00, 0x00, 0x00, // Report Size (8), Report Count (64)
                  0xFE, 0x04, 0xF0, 0xB1, 0x02, 0x75, 0x40,       // long item, 4 data bytes
                  0xB1, 0x02, 0xC0})
        << -1 << 0 << 0 << 65 << false;

    // Push saves Report Size 8 / Count 16; 3 × 1 + 1 × 5 = 8 bits; Pop brings back 8 × 16 = 128 bits.
    // 136 bits = 17 bytes → 18. Without the Pop restoring, the last item would add 1 × 5: 13 bits → 3.
    QTest::newRow("push pop report size") << bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75,
                                                    0x08, 0x95, 0x10, // Report Size (8), Report Count (16)
                                                    0xA4,             // Push
                                                    0x75, 0x01, 0x95, 0x03, 0x09, 0x02, 0xB1, 0x02, // 3 × 1
                                                    0x75, 0x05, 0x95, 0x01, 0xB1, 0x03, // 1 × 5 (Const)
                                                    0xB4,                               // Pop
                                                    0x09, 0x03, 0xB1, 0x02,             // 16 × 8
                                                    0xC0})
                                          << -1 << 0 << 0 << 18 << false;

    // Pop brings back report ID 1 too: ID 1 has 16 × 8 + 16 × 8 = 256 bits → 33; ID 2 has 3 × 1 → 2.
    // Left on ID 2, the last item would make ID 2 17 bytes and ID 1 16: 18.
    QTest::newRow("push pop report id")
        << bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                  0x01, 0x75, 0x08, 0x95, 0x10, 0xB1, 0x02, // ID 1: 16 × 8
                  0xA4, 0x85, 0x02, 0x75, 0x01, 0x95, 0x03, // Push; ID 2: 3 × 1
                  0xB1, 0x02, 0xB4, 0xB1, 0x02,             // Pop; ID 1: 16 × 8
                  0xC0})
        << -1 << 0 << 0 << 33 << false;

    // Cut after the Feature prefix: its data byte (the 0x02 behind it) must stay unread, so the Feature
    // item is not counted: 0, and an error.
    QTest::newRow("truncated in an item")
        << InstrumentDescriptor << InstrumentDescriptor.size() - 2 << 0 << 0 << 0 << true;
    // Cut after the Feature item, before End Collection: all items counted, unclosed collection.
    QTest::newRow("truncated before end collection")
        << InstrumentDescriptor << InstrumentDescriptor.size() - 1 << 0 << 0 << 65 << true;
    // A long item claiming 16 data bytes with 2 present, behind a complete feature report: 3 + 16 bytes
    // would run past the end. What came before stands: 2 × 8 → 3.
    QTest::newRow("truncated long item")
        << bytes({0x75, 0x08, 0x95, 0x02, 0xB1, 0x02, 0xFE, 0x10, 0x00, 0x01, 0x02}) << -1 << 0 << 0 << 3
        << true;
    // A long item cut in its header.
    QTest::newRow("truncated long item header") << bytes({0xFE, 0x00}) << -1 << 0 << 0 << 0 << true;
    QTest::newRow("empty") << QByteArray() << -1 << 0 << 0 << 0 << false;

    // Faults a HID parser refuses; the walk stops there: 2 × 8 = 16 bits → 3.
    QTest::newRow("pop without push")
        << bytes({0xA1, 0x01, 0x75, 0x08, 0x95, 0x02, 0xB1, 0x02, 0xB4, 0xB1, 0x02, 0xC0}) << -1 << 0 << 0
        << 3 << true;
    QTest::newRow("end collection without collection")
        << bytes({0x75, 0x08, 0x95, 0x02, 0xB1, 0x02, 0xC0, 0xB1, 0x02}) << -1 << 0 << 0 << 3 << true;
    QTest::newRow("report id 0") << bytes({0x75, 0x08, 0x95, 0x02, 0xB1, 0x02, 0x85, 0x00, 0xB1, 0x02}) << -1
                                 << 0 << 0 << 3 << true;
    // 0xFFFFFFFF × 0xFFFFFFFF bits: no length of that size exists; refused, nothing counted.
    QTest::newRow("absurd report size")
        << bytes({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1, 0x02}) << -1 << 0 << 0
        << 0 << true;
}

void TestHidDescriptor::lengths() {
    QFETCH(QByteArray, descriptor);
    QFETCH(int, passed);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(int, feature);
    QFETCH(bool, error);

    const std::size_t size = static_cast<std::size_t>(passed < 0 ? descriptor.size() : passed);
    const HidReportLengths lengths =
        ParseHidReportDescriptor(reinterpret_cast<const uint8_t*>(descriptor.constData()), size);
    QCOMPARE(lengths.input, input);
    QCOMPARE(lengths.output, output);
    QCOMPARE(lengths.feature, feature);
    QVERIFY2(lengths.error.isEmpty() != error, qPrintable(lengths.error));
}

QTEST_GUILESS_MAIN(TestHidDescriptor)
#include "tst_hiddescriptor.moc"
