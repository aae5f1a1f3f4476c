// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/SimClock.h"
#include "simulator/SimInstrument.h"
#include "simulator/SimProtocol.h"
#include "simulator/SimulatedBus.h"
#include "simulator/window/SimulatorWindow.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QThread>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using Signal = SimInstrument::Signal;

// Reports built by hand, as the transport frames them.
QByteArray CommandReport(uint8_t cmd, uint8_t sub, const QByteArray& payload = {}) {
    // The report is ReportLength bytes with byte 0 left zero. The marker goes at byte 1, the
    // command at 2, the sub-command at 3 and the payload from byte 4 on, so CommandReport(2, 1)
    // gives 00 55 02 01 followed by zeros.
    QByteArray r(SimProtocol::ReportLength, '\0');
    r[1] = char(0x55);
    r[2] = char(cmd);
    r[3] = char(sub);
    r.replace(4, payload.size(), payload);
    return r;
}

// Like CommandReport but with no sub-command byte: the payload starts right after the command at
// byte 3. firmwareUpload frames the announced length of command 5 this way.
QByteArray FullCommandReport(uint8_t cmd, const QByteArray& payload) {
    QByteArray r(SimProtocol::ReportLength, '\0');
    r[1] = char(0x55);
    r[2] = char(cmd);
    r.replace(3, payload.size(), payload);
    return r;
}

// A data report is a zero byte followed by the data, so a full 64-byte piece makes a 65-byte
// report.
QByteArray DataReport(const QByteArray& data64) {
    return QByteArray(1, '\0') + data64;
}

// Low byte first: Le16(1234) gives D2 04, the bytes the "pressure" row expects.
QByteArray Le16(uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Low byte first: Le32(7000) gives 58 1B 00 00.
QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Each int is cast to char. The rows only pass byte values.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Packs the range into the low 16 bits, the unit into bits 16–23 and the maker into bits 24–31.
// Code(1800, 1, 2) = 0x708 | 0x10000 | 0x2000000 = 0x02010708.
uint32_t Code(uint16_t range, uint8_t unit, uint8_t maker) {
    return range | uint32_t(unit) << 16 | uint32_t(maker) << 24;
}

// The codes are laid out in list order as consecutive 32-bit little-endian words, four bytes per
// code.
QByteArray Codes(const QList<uint32_t>& codes) {
    QByteArray b;
    for (uint32_t c : codes)
        b += Le32(c);
    return b;
}

QByteArray SampleBytes(const QVector<uint16_t>& samples) {
    QByteArray b;
    for (uint16_t s : samples)
        b += Le16(s);
    return b;
}

struct Sample {
    uint32_t value;
    uint32_t time;
};

// A chart sample is 8 bytes: the value in bytes 0–3 and the time in bytes 4–7, both little-endian.
// A tail shorter than 8 bytes is dropped, so 320 bytes give 40 samples.
QList<Sample> Samples(const QByteArray& bytes) {
    QList<Sample> out;
    for (int i = 0; i + 8 <= bytes.size(); i += 8)
        out << Sample{qFromLittleEndian<uint32_t>(bytes.constData() + i),
                      qFromLittleEndian<uint32_t>(bytes.constData() + i + 4)};
    return out;
}

// One simulated instrument on a bus with a hand-driven clock, and an open handle to it.
struct Rig {
    // The clock is declared before the bus so it already exists when the bus takes its address.
    // Because members are destroyed in reverse order, the clock also outlives the bus.
    ManualClock clock;
    SimulatedBus bus{&clock};
    HidAccess::Handle h = 0;

    explicit Rig(bool loader = false) {
        bus.PlugInstrument(loader);
        // The handle may need replacing: after a re-enumeration the tests open a new one, because
        // the old handle stops answering.
        h = bus.Open(SimulatedBus::InstrumentPath);
    }

    bool Send(const QByteArray& report) {
        return bus.SetFeature(h, reinterpret_cast<const uint8_t*>(report.constData()), report.size());
    }
    // n answer bytes, 64 per feature read; empty when a read failed. A size beyond any answer of the
    // instrument (a length decoded in the wrong byte order) fails the test instead of reading on for minutes.
    static constexpr int MaxAnswer = 1 << 16;
    // Reads ceil(n/64) feature reports, taking bytes 1..64 of each and trimming the last piece to
    // what is still wanted. For example, n = 320 takes five reads and n = 3 takes one read kept to
    // 3 bytes. Because of the do-while, n = 0 still makes one read and returns an empty array, the
    // same result as a failed read.
    QByteArray Read(int n) {
        if (n < 0 || n > MaxAnswer) {
            QTest::qFail(qPrintable(QStringLiteral("asked to read %1 bytes").arg(n)), __FILE__, __LINE__);
            return QByteArray();
        }
        QByteArray out;
        do {
            uint8_t r[SimProtocol::ReportLength] = {};
            // A failed read throws away the bytes gathered so far, so the caller gets either all n
            // bytes or none.
            if (!bus.GetFeature(h, r, sizeof r))
                return QByteArray();
            out.append(reinterpret_cast<const char*>(r + 1), std::min(64, n - int(out.size())));
        } while (out.size() < n);
        return out;
    }
    // The answer is read only if the request was accepted. A refused send gives an empty array
    // without touching the bus again.
    QByteArray Ask(uint8_t cmd, uint8_t sub, int n, const QByteArray& payload = {}) {
        return Send(CommandReport(cmd, sub, payload)) ? Read(n) : QByteArray();
    }
    // Command 3 carries settings. Only whether the report was accepted is returned; nothing is
    // read after it.
    bool Set(uint8_t sub, const QByteArray& payload = {}) { return Send(CommandReport(3, sub, payload)); }
    // Asks command 2 for a 4-byte little-endian count. A failed read gives 0xFFFFFFFF, so a
    // failure is never mistaken for an empty size of 0.
    uint32_t Size(uint8_t sub, const QByteArray& payload = {}) {
        const QByteArray a = Ask(2, sub, 4, payload);
        return a.size() == 4 ? qFromLittleEndian<uint32_t>(a.constData()) : 0xFFFFFFFF;
    }
    // Command 1 answers the 16-bit device id. A failed probe gives 0, which the re-enumeration
    // tests use to spot dead handles.
    uint16_t Probe() {
        const QByteArray a = Ask(1, 0, 2);
        return a.size() == 2 ? qFromLittleEndian<uint16_t>(a.constData()) : 0;
    }
    // Runs f on the bus's instrument and passes its return value through, so the same call can set
    // up the instrument or read its state back.
    template <typename F> auto Instrument(F&& f) { return bus.WithInstrument(std::forward<F>(f)); }
};

// One row of commandAnswers. setup prepares the rig, then cmd/sub with payload is asked for
// answer.size() bytes, and those bytes must equal answer.
struct CommandRow {
    const char* name;
    std::function<void(Rig&)> setup;
    uint8_t cmd, sub;
    QByteArray payload;
    QByteArray answer;
};

// A function-local static built once on first use, so commandAnswers_data and commandAnswers index
// the same rows by position.
const QList<CommandRow>& CommandRows() {
    static const QList<CommandRow> rows = {
        {"pressure",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetConstantPressure(1234); }); },
         2,
         1,
         {},
         Bytes({0xD2, 0x04})},
        {"vacuum pressure has the sign bit",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetConstantPressure(-5); }); },
         2,
         1,
         {},
         Bytes({0x05, 0x80})},
        {"held maximum of a vacuum is valid",
         [](Rig& r) {
             // Sub-command 2 with 0 resets the held maximum before the vacuum is applied. The 10
             // ms advance lets the instrument measure it, so the answer is 05 80 with F0 as the
             // third byte.
             r.Set(2, Le16(0));
             r.Instrument([](SimInstrument& i) { i.SetConstantPressure(-5); });
             r.clock.Advance(10);
         },
         2,
         2,
         {},
         Bytes({0x05, 0x80, 0xF0})},
        {"held maximum keeps the larger magnitude",
         [](Rig& r) {
             // 300 is measured first and 200 after it. The held value stays 300 (2C 01), the
             // larger of the two magnitudes.
             r.Instrument([](SimInstrument& i) { i.SetConstantPressure(300); });
             r.clock.Advance(10);
             r.Instrument([](SimInstrument& i) { i.SetConstantPressure(200); });
             r.clock.Advance(10);
         },
         2,
         2,
         {},
         Bytes({0x2C, 0x01, 0xF0})},
        {"held maximum not valid right after a reset",
         [](Rig& r) {
             // Here the reset comes after the measurement and no time passes after it, so all
             // three bytes answer zero, the third one included.
             r.Instrument([](SimInstrument& i) { i.SetConstantPressure(300); });
             r.clock.Advance(10);
             r.Set(2, Le16(0));
         },
         2,
         2,
         {},
         Bytes({0x00, 0x00, 0x00})},
        {"held maximum loaded", [](Rig& r) { r.Set(2, Le16(105)); }, 2, 2, {}, Bytes({105, 0x00, 0xF0})},
        {"sensor index default", [](Rig&) {}, 2, 3, {}, Bytes({1})},
        {"sensor index set", [](Rig& r) { r.Set(3, Bytes({3})); }, 2, 3, {}, Bytes({3})},
        {"sensor index beyond the table ignored", [](Rig& r) { r.Set(3, Bytes({9})); }, 2, 3, {}, Bytes({1})},
        {"sensor maker set", [](Rig& r) { r.Set(6, Bytes({2})); }, 2, 9, {}, Bytes({2})},
        {"sensor maker other than 1 or 2 ignored",
         [](Rig& r) { r.Set(6, Bytes({7})); },
         2,
         9,
         {},
         Bytes({1})},
        {"BOSCH count", [](Rig&) {}, 2, 16, {}, Bytes({5})},
        {"BOSCH list",
         [](Rig&) {},
         2,
         15,
         {},
         Codes({Code(100, 0, 1), Code(25, 1, 1), Code(1600, 1, 1), Code(1800, 1, 1), Code(2200, 1, 1)})},
        {"DENSO count of a set table",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetSensorTable(2, {Code(100, 0, 2)}); }); },
         2,
         18,
         {},
         Bytes({1})},
        {"DENSO list of a set table",
         [](Rig& r) {
             // SetSensorTable replaces maker 2's table. The list answer is the two codes as 8
             // little-endian bytes.
             r.Instrument([](SimInstrument& i) { i.SetSensorTable(2, {Code(100, 0, 2), Code(1800, 1, 2)}); });
         },
         2,
         17,
         {},
         Codes({Code(100, 0, 2), Code(1800, 1, 2)})},
        {"battery set",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetBattery(2); }); },
         2,
         8,
         {},
         Bytes({2})},
        {"battery drains a level per interval",
         [](Rig& r) {
             // Two whole 15-minute intervals plus 1 ms take level 4 down by two, to 2.
             r.Instrument([](SimInstrument& i) { i.SetBattery(4); });
             r.clock.Advance(2 * 15 * 60 * 1000 + 1);
         },
         2,
         8,
         {},
         Bytes({2})},
        {"battery stops at empty",
         [](Rig& r) {
             // Ten hours are forty intervals. Starting from level 1, the answer stops at 0 instead
             // of wrapping below it.
             r.Instrument([](SimInstrument& i) { i.SetBattery(1); });
             r.clock.Advance(10ull * 3600 * 1000);
         },
         2,
         8,
         {},
         Bytes({0})},
        {"firmware version",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetFirmwareVersion(0x01030004); }); },
         6,
         0,
         {},
         Bytes({0x04, 0x00, 0x03, 0x01})},
        {"flash state unusable",
         [](Rig& r) { r.Instrument([](SimInstrument& i) { i.SetFlashState(false); }); },
         2,
         25,
         {},
         Bytes({0})},
        {"flash type", [](Rig&) {}, 2, 28, {}, Bytes({3})},
        {"log mode set", [](Rig& r) { r.Set(12, Bytes({2})); }, 2, 14, {}, Bytes({2})},
        {"log time set", [](Rig& r) { r.Set(10, Le32(7000)); }, 2, 19, Bytes({1}), Le32(7000)},
        {"start level set", [](Rig& r) { r.Set(9, Le16(300)); }, 2, 20, {}, Le16(300)},
        {"cylinder index set", [](Rig& r) { r.Set(13, Bytes({4})); }, 2, 22, {}, Bytes({4})},
        {"recording armed below the start level",
         [](Rig& r) {
             // With no signal the chart reads zero, so once sub-command 11 starts recording the
             // state reads 1. instrumentRecordsItsOwnLogs sees 2 instead, once a pressure of 50
             // passes its start level of 10.
             r.Instrument([](SimInstrument& i) { i.SetSignal(Signal::None); });
             r.Set(15, Bytes({5}));
             r.Set(11, Bytes({1}));
             r.clock.Advance(1000);
         },
         2,
         21,
         {},
         Bytes({1})},
        {"no chart samples while stopped", [](Rig& r) { r.clock.Advance(1000); }, 2, 10, {}, Le32(0)},
        {"a new command drops an unread answer",
         [](Rig& r) {
             // The pressure request is sent but never read. Sub-command 99 then answers 00 00, not
             // the pending D2 04 of 1234.
             r.Instrument([](SimInstrument& i) { i.SetConstantPressure(1234); });
             r.Send(CommandReport(2, 1));
         },
         2,
         99,
         {},
         Bytes({0, 0})},
    };
    return rows;
}

// The English texts of one window, read from the translation source, so that the test needs neither the
// compiled translation nor the program's language switch.
class TsTranslator : public QTranslator {
public:
    // Walks the .ts file element by element. Each <name> sets the current context and each
    // <source> the current source text. A <translation> is stored under that source only while the
    // context matches, so this relies on the file's name, source, translation order.
    bool Load(const QString& file, const QString& context) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&f);
        QString name, source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"name")
                name = xml.readElementText();
            else if (xml.name() == u"source")
                source = xml.readElementText();
            else if (xml.name() == u"translation" && name == context)
                texts_.insert(source, xml.readElementText());
        }
        // Kept as UTF-8 so translate can compare it directly with the char* context that Qt passes
        // in.
        context_ = context.toUtf8();
        // Fails on a parse error and also when the context has no translations, so a renamed
        // context fails at loading instead of leaving the window untranslated.
        return !xml.hasError() && !texts_.isEmpty();
    }
    bool isEmpty() const override { return texts_.isEmpty(); }
    // Gives a null string for other contexts and for sources with no entry.
    // QCoreApplication::translate then moves on to other translators and finally to the source
    // text itself.
    QString translate(const char* context, const char* source, const char*, int) const override {
        return context_ == context ? texts_.value(QString::fromUtf8(source)) : QString();
    }

private:
    QByteArray context_;
    QHash<QString, QString> texts_;
};

// Texts of the window's labels, buttons and list items wider than the room their widget gives them.
QStringList CutTexts(QWidget& window) {
    QStringList cut;
    // A text counts as cut when its width in the widget's font is larger than the room the style
    // leaves for text, or larger than the whole widget.
    auto check = [&cut](const QWidget* w, const QString& text, int room) {
        const int needed = w->fontMetrics().horizontalAdvance(text);
        if (needed > room || needed > w->width())
            cut << QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room);
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        check(label, label->text(), label->contentsRect().width());
    // A button's room is the style's contents rectangle for an option built from that button,
    // which lies inside the frame the style draws.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        check(button, button->text(),
              button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width());
    }
    // Every item is checked against the edit field's width, not only the current one, since any
    // item can be shown there.
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const int room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width();
        for (int i = 0; i < combo->count(); ++i)
            check(combo, combo->itemText(i), room);
    }
    return cut;
}

} // namespace

// QtTest runs the slots in declaration order, and each _data slot supplies the rows for the slot
// of the same name without the suffix.
class TestSimulator : public QObject {
    Q_OBJECT
private slots:
    void enumeratesEveryKindWithItsReportLength();
    void probeAnswersDeviceId_data();
    void probeAnswersDeviceId();
    void commandAnswers_data();
    void commandAnswers();
    void chartStreamsTimedSamples();
    void chartHandsOutOnlyWhatWasAnnounced();
    void compressionStrokesBuildUpToPlateau();
    void steadySignals_data();
    void steadySignals();
    void logReadOut_data();
    void logReadOut();
    void instrumentRecordsItsOwnLogs();
    void memoryTest_data();
    void memoryTest();
    void enterLoaderReenumeratesAsBootLoader();
    void firmwareUpload_data();
    void firmwareUpload();
    void failedTransfersNeverReachTheDevice();
    void trafficKeepsTheNewestInARing_data();
    void trafficKeepsTheNewestInARing();
    void trafficRecordedOnlyWhileRecording();
    void unplugAtTransfer();
    void handleFromBeforeReenumerationFails();
    void workerThreadWhilePlugging();
    void windowDrivesTheBus();
    void windowTextsFit_data();
    void windowTextsFit();
};

// Devices are listed in plugging order as path, four-digit hex vendor:product and feature report
// length. The short-report device is the one with 64 instead of 65.
void TestSimulator::enumeratesEveryKindWithItsReportLength() {
    ManualClock clock;
    SimulatedBus bus(&clock);
    QVERIFY(bus.Enumerate().isEmpty());
    const QString foreign = bus.PlugForeignDevice(0x5A12);
    bus.PlugInstrument();
    const QString other = bus.PlugOtherDevice();
    const QString shortOne = bus.PlugShortReportDevice();

    QStringList seen;
    for (const HidDeviceInfo& d : bus.Enumerate())
        seen << QStringLiteral("%1 %2:%3 %4")
                    .arg(d.path)
                    .arg(d.vendorId, 4, 16, QChar('0'))
                    .arg(d.productId, 4, 16, QChar('0'))
                    .arg(d.featureReportLength);
    const QStringList expected = {foreign + " 03eb:6301 65", "sim://instrument 03eb:6301 65",
                                  other + " 046d:c52b 20", shortOne + " 03eb:6301 64"};
    QCOMPARE(seen, expected);
    QVERIFY(other.startsWith("sim://other-"));

    // After the other device and the instrument leave, only the foreign and short-report devices
    // remain, and the instrument path no longer opens, giving handle 0.
    bus.UnplugDevice(other);
    bus.UnplugInstrument();
    QCOMPARE(bus.Enumerate().size(), 2);
    QCOMPARE(bus.Open(SimulatedBus::InstrumentPath), HidAccess::Handle(0));
}

// The short-report device still answers the main id, so the probe alone cannot tell it apart. Only
// the report length from enumeration does.
void TestSimulator::probeAnswersDeviceId_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("deviceId");
    QTest::newRow("main firmware") << "main" << 0x5A11;
    QTest::newRow("boot loader") << "loader" << 0x5A12;
    QTest::newRow("another device id") << "foreign" << 0x5A13;
    QTest::newRow("wrong report length") << "short" << 0x5A11;
}

void TestSimulator::probeAnswersDeviceId() {
    QFETCH(QString, kind);
    QFETCH(int, deviceId);
    ManualClock clock;
    SimulatedBus bus(&clock);
    QString path = SimulatedBus::InstrumentPath;
    if (kind == "main" || kind == "loader")
        bus.PlugInstrument(kind == "loader");
    else if (kind == "foreign")
        path = bus.PlugForeignDevice();
    else
        path = bus.PlugShortReportDevice();
    const HidAccess::Handle h = bus.Open(path);
    QVERIFY(h != 0);

    const QByteArray probe = CommandReport(1, 0);
    QVERIFY(bus.SetFeature(h, reinterpret_cast<const uint8_t*>(probe.constData()), probe.size()));
    uint8_t answer[65];
    // The answer buffer is prefilled with 0xAA so the checks below show that the bus really wrote
    // byte 0 and the id bytes.
    std::fill(std::begin(answer), std::end(answer), 0xAA);
    QVERIFY(bus.GetFeature(h, answer, sizeof answer));
    QCOMPARE(answer[0], uint8_t(0));
    QCOMPARE(int(qFromLittleEndian<uint16_t>(answer + 1)), deviceId);

    // One set and one get leave exactly two entries, out then in, and the in entry holds all 65
    // bytes that were handed back.
    const QList<SimulatedBus::TrafficEntry> traffic = bus.Traffic();
    QCOMPARE(traffic.size(), 2);
    QCOMPARE(traffic[0].direction, SimulatedBus::TrafficEntry::Out);
    QCOMPARE(traffic[0].path, path);
    QCOMPARE(traffic[0].report, probe);
    QCOMPARE(traffic[1].direction, SimulatedBus::TrafficEntry::In);
    QCOMPARE(traffic[1].report, QByteArray(reinterpret_cast<const char*>(answer), 65));
    QVERIFY(traffic[0].ok && traffic[1].ok);
    bus.ClearTraffic();
    QVERIFY(bus.Traffic().isEmpty());
}

void TestSimulator::commandAnswers_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < CommandRows().size(); ++i)
        QTest::newRow(CommandRows()[i].name) << i;
}

// Each row gets a fresh rig. Answers are compared as space-separated hex so a mismatch prints byte
// by byte.
void TestSimulator::commandAnswers() {
    QFETCH(int, row);
    const CommandRow& c = CommandRows()[row];
    Rig rig;
    c.setup(rig);
    QCOMPARE(rig.Ask(c.cmd, c.sub, c.answer.size(), c.payload).toHex(' '), c.answer.toHex(' '));
}

void TestSimulator::chartStreamsTimedSamples() {
    Rig rig;
    rig.Instrument([](SimInstrument& i) { i.SetSignal(Signal::RailPressure); });
    QVERIFY(rig.Set(7, Bytes({1})));

    // Samples every 5 ms of instrument time since the start, first one at most a period after it.
    rig.clock.Advance(200);
    // 200 ms at 5 ms per sample gives 40 samples at times 5..200, so the size is 40 × 8 = 320
    // bytes.
    uint32_t size = rig.Size(10);
    QCOMPARE(size, 40u * 8);
    QList<Sample> batch = Samples(rig.Ask(2, 11, int(size)));
    QCOMPARE(batch.size(), 40);
    for (int i = 0; i < batch.size(); ++i) {
        QCOMPARE(batch[i].time, uint32_t(5 * (i + 1)));
        QVERIFY2(batch[i].value > 700 && batch[i].value < 900, qPrintable(QString::number(batch[i].value)));
    }
    // A batch once read is gone, so with no time passed the next size is 0.
    QCOMPARE(rig.Size(10), 0u);

    // 300 ms more give 60 samples at times 205 to 500, continuing the instrument's own time.
    rig.clock.Advance(300);
    batch = Samples(rig.Ask(2, 11, int(rig.Size(10))));
    QCOMPARE(batch.size(), 60);
    QCOMPARE(batch.first().time, 205u);
    QCOMPARE(batch.last().time, 500u);

    // Left unread for long, the instrument keeps only the newest samples, below what the program skips.
    rig.clock.Advance(10000);
    // 10 s left unread would be 2000 samples. The size must stay under 4800 bytes (600 samples),
    // and the kept samples must be consecutive and end at 10500.
    size = rig.Size(10);
    QVERIFY2(size < 4800 && size % 8 == 0, qPrintable(QString::number(size)));
    batch = Samples(rig.Ask(2, 11, int(size)));
    QCOMPARE(batch.size(), SimInstrument::MaxChartSamples);
    QCOMPARE(batch.last().time, 10500u);
    for (int i = 1; i < batch.size(); ++i)
        QCOMPARE(batch[i].time, batch[i - 1].time + 5);

    // Restarting the chart restarts its time; stopping it stops the samples.
    QVERIFY(rig.Set(7, Bytes({1})));
    rig.clock.Advance(20);
    batch = Samples(rig.Ask(2, 11, int(rig.Size(10))));
    QCOMPARE(batch.size(), 4);
    QCOMPARE(batch.first().time, 5u);
    QVERIFY(rig.Set(7, Bytes({0})));
    rig.clock.Advance(1000);
    QCOMPARE(rig.Size(10), 0u);
}

void TestSimulator::chartHandsOutOnlyWhatWasAnnounced() {
    Rig rig;
    QVERIFY(rig.Set(7, Bytes({1})));
    rig.clock.Advance(100);
    // With the default signal, 100 ms give 20 samples, which is 160 bytes.
    const uint32_t size = rig.Size(10);
    QCOMPARE(size, 20u * 8);
    rig.clock.Advance(50); // samples taken between the size and the data wait for the next batch
    QList<Sample> batch = Samples(rig.Ask(2, 11, int(size)));
    QCOMPARE(batch.size(), 20);
    QCOMPARE(batch.last().time, 100u);
    // The 50 ms taken after the size was asked arrive as the next batch: 10 samples starting at
    // 105.
    batch = Samples(rig.Ask(2, 11, int(rig.Size(10))));
    QCOMPARE(batch.size(), 10);
    QCOMPARE(batch.first().time, 105u);
}

void TestSimulator::compressionStrokesBuildUpToPlateau() {
    Rig rig;
    rig.Instrument([](SimInstrument& i) { i.SetSignal(Signal::Compression, 12); });
    QVERIFY(rig.Set(7, Bytes({1})));
    QList<Sample> all;
    // 50 reads of 200 ms each at 5 ms per sample make 2000 samples.
    for (int tick = 0; tick < 50; ++tick) { // 10 s in the program's 200 ms batches
        rig.clock.Advance(200);
        all += Samples(rig.Ask(2, 11, int(rig.Size(10))));
    }
    QCOMPARE(all.size(), 2000);

    // Peak of each 480 ms stroke while cranking (the first 6 s), then rest.
    QList<uint32_t> peaks;
    for (const Sample& s : all) {
        if (s.time >= 6000) {
            QCOMPARE(s.value, 0u);
            continue;
        }
        // Times 0..5995 fall into strokes 0..12 of 480 ms each, so there are 13 peaks. Stroke 12
        // covers only 5760..5995 and is left out of the plateau check.
        const int stroke = int(s.time / 480);
        while (peaks.size() <= stroke)
            peaks << 0;
        peaks[stroke] = std::max(peaks[stroke], s.value);
    }
    QCOMPARE(peaks.size(), 13);
    QVERIFY2(peaks[0] < peaks[1] && peaks[1] < peaks[2] && peaks[2] < peaks[3],
             qPrintable(QString::number(peaks[3])));
    QVERIFY(peaks[0] > 0);
    // Strokes 6 to 11 must each peak at exactly 12, the value passed to SetSignal, and no stroke
    // may go above it.
    for (int k = 6; k < 12; ++k)
        QCOMPARE(peaks[k], 12u);
    QCOMPARE(*std::max_element(peaks.begin(), peaks.end()), 12u);
}

void TestSimulator::steadySignals_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("negative");
    QTest::newRow("rail pressure") << int(Signal::RailPressure) << 776 << 824 << false;
    QTest::newRow("vacuum") << int(Signal::Vacuum) << 62 << 68 << true;
    QTest::newRow("none") << int(Signal::None) << 0 << 0 << false;
}

void TestSimulator::steadySignals() {
    QFETCH(int, signal);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, negative);
    Rig rig;
    rig.Instrument([signal](SimInstrument& i) { i.SetSignal(Signal(signal)); });
    // The held maximum is reset first so that it ends up holding the chart's own maximum, which
    // the last check compares.
    QVERIFY(rig.Set(2, Le16(0)));
    QVERIFY(rig.Set(7, Bytes({1})));
    rig.clock.Advance(2000);
    const QList<Sample> batch = Samples(rig.Ask(2, 11, int(rig.Size(10))));
    // 2000 ms at 5 ms per sample is 400 samples.
    QCOMPARE(batch.size(), 400);
    uint32_t lo = UINT32_MAX, hi = 0;
    for (const Sample& s : batch) {
        lo = std::min(lo, s.value);
        hi = std::max(hi, s.value);
    }
    // Chart samples are unsigned: a vacuum is drawn as its depth.
    QVERIFY2(int(lo) >= low && int(hi) <= high, qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
    // The none row has high 0, so a flat line is expected there and the ripple check is skipped.
    if (high > 0)
        QVERIFY2(hi > lo, "a live signal ripples");

    // The pressure word keeps the sign in bit 15 and the magnitude in the low 15 bits. For
    // example, a vacuum of depth 65 reads 0x8041.
    const uint16_t word = qFromLittleEndian<uint16_t>(rig.Ask(2, 1, 2).constData());
    QCOMPARE(bool(word & 0x8000), negative);
    QVERIFY(int(word & 0x7FFF) >= low && int(word & 0x7FFF) <= high);
    const QByteArray max = rig.Ask(2, 2, 3);
    QCOMPARE(uint8_t(max[2]), uint8_t(0xF0));
    // The held maximum must equal the chart's highest magnitude hi, with bit 15 added for a
    // vacuum.
    QCOMPARE(qFromLittleEndian<uint16_t>(max.constData()), uint16_t((negative ? 0x8000 : 0) | hi));
}

void TestSimulator::logReadOut_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("samples");
    QTest::newRow("compression channel 2") << 1 << 2 << 200;
    QTest::newRow("compression, blocks filled exactly") << 1 << 4 << 63;
    QTest::newRow("compression channel without data") << 1 << 5 << 0;
    QTest::newRow("pressure log") << 2 << 0 << 131;
}

void TestSimulator::logReadOut() {
    QFETCH(int, mode);
    QFETCH(int, channel);
    QFETCH(int, samples);
    Rig rig;
    QVector<uint16_t> log;
    // Values cycle below 1000 except the middle sample, which gets 40000 added so it is the
    // maximum. With 200 samples, sample 100 is (3700 + 11) % 1000 + 40000 = 40711.
    for (int i = 0; i < samples; ++i)
        log << uint16_t((i * 37 + 11) % 1000 + (i == samples / 2 ? 40000 : 0));
    rig.Instrument([&](SimInstrument& i) {
        i.SetLogTimeMs(3000);
        if (mode == 1)
            i.SetCompressionLog(channel, log);
        else
            i.SetPressureLog(log);
    });

    // In the order the log reader asks.
    const uint32_t time = rig.Size(19, Bytes({mode}));
    // For compression the log time set on the instrument comes back. For the pressure log it is
    // samples × LogSamplePeriodMs.
    QCOMPARE(time, mode == 1 ? 3000u : uint32_t(samples * SimInstrument::LogSamplePeriodMs));
    // Only compression logs have channels, so the channel is chosen before the maximum and the
    // size are asked.
    if (mode == 1)
        QVERIFY(rig.Set(8, Bytes({channel})));
    const QByteArray max = rig.Ask(2, 23, 2, Bytes({mode}));
    QCOMPARE(qFromLittleEndian<uint16_t>(max.constData()),
             samples ? *std::max_element(log.begin(), log.end()) : uint16_t(0));
    // Two bytes per sample: 200 samples make 400 bytes.
    const uint32_t size = rig.Size(12);
    QCOMPARE(size, uint32_t(2 * samples));
    if (size == 0)
        return;

    // Sub-command 13 starts the stream, and from then on each 64-byte read returns one block.
    QVERIFY(rig.Send(CommandReport(2, 13)));
    // The data blocks, then one with status 0; a stream that never ends fails after one block too many.
    const int expectedBlocks = int((size + 62) / 63) + 1;
    QByteArray received;
    int blocks = 0;
    bool ended = false;
    while (!ended && blocks <= expectedBlocks) {
        const QByteArray block = rig.Read(64);
        QCOMPARE(block.size(), 64);
        ++blocks;
        ended = block[63] == 0;
        if (ended)
            QCOMPARE(block.left(63), QByteArray(63, '\0'));
        else
            received += block.left(63);
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("no end of the log after %1 blocks").arg(blocks)));
    QCOMPARE(blocks, expectedBlocks);
    // The last data block can be padded past size, so only the first size bytes are compared.
    QCOMPARE(received.left(int(size)).toHex(), SampleBytes(log).toHex());
    QCOMPARE(int(rig.Read(64)[63]), 0); // the stream stays ended
}

void TestSimulator::instrumentRecordsItsOwnLogs() {
    Rig rig;
    rig.Instrument([](SimInstrument& i) { i.SetConstantPressure(50); });
    QVERIFY(rig.Size(12) > 0); // the demonstration log

    // Compression: one channel of the log time, after the start level is passed.
    QVERIFY(rig.Set(12, Bytes({1})));
    QVERIFY(rig.Set(9, Le16(10)));
    QVERIFY(rig.Set(10, Le32(1000))); // a new time discards the earlier channels
    QVERIFY(rig.Set(13, Bytes({3})));
    QVERIFY(rig.Set(15, Bytes({5})));
    QVERIFY(rig.Set(11, Bytes({1})));
    rig.clock.Advance(100);
    // After 100 ms at pressure 50, above the start level, the state reads 2. After 1500 ms more
    // the 1000 ms log time is over and it reads 0.
    QCOMPARE(rig.Ask(2, 21, 1), Bytes({2}));
    rig.clock.Advance(1500);
    QCOMPARE(rig.Ask(2, 21, 1), Bytes({0}));
    // Cylinder 3's channel holds 100 samples, all 50, and channel 0 stays empty. RecordParam keeps
    // the 5 sent with sub-command 15.
    QCOMPARE(rig.Instrument([](SimInstrument& i) { return i.CompressionLog(3); }),
             QVector<uint16_t>(100, 50));
    QCOMPARE(int(rig.Instrument([](SimInstrument& i) { return i.CompressionLog(0).size(); })), 0);
    QCOMPARE(rig.Instrument([](SimInstrument& i) { return i.RecordParam(); }), 5);

    // Pressure: until the next SetRecord.
    QVERIFY(rig.Set(12, Bytes({2})));
    QVERIFY(rig.Set(15, Bytes({0})));
    QVERIFY(rig.Set(11, Bytes({1})));
    rig.clock.Advance(2000);
    QCOMPARE(rig.Ask(2, 21, 1), Bytes({2}));
    // Sending 15 and 11 a second time ends the pressure recording. That gives a log time of 2000
    // and 400 bytes, which is 200 two-byte samples over the 2000 ms.
    QVERIFY(rig.Set(15, Bytes({0})));
    QVERIFY(rig.Set(11, Bytes({1})));
    QCOMPARE(rig.Ask(2, 21, 1), Bytes({0}));
    QCOMPARE(rig.Size(19, Bytes({2})), 2000u);
    QCOMPARE(rig.Size(12), 400u);

    // Sub-command 14 with no payload empties the log, so the size drops to 0.
    QVERIFY(rig.Set(14));
    QCOMPARE(rig.Size(12), 0u);
}

void TestSimulator::memoryTest_data() {
    QTest::addColumn<bool>("shortTest");
    QTest::addColumn<int>("errors");
    QTest::newRow("short, no errors") << true << 0;
    QTest::newRow("full, no errors") << false << 0;
    QTest::newRow("short, injected errors") << true << 4;
}

void TestSimulator::memoryTest() {
    QFETCH(bool, shortTest);
    QFETCH(int, errors);
    Rig rig;
    rig.Instrument([errors](SimInstrument& i) { i.InjectMemTestErrors(errors); });
    // Progress is checked at a quarter, three quarters and the end of the chosen test's length.
    const uint64_t length = shortTest ? SimInstrument::ShortMemTestMs : SimInstrument::FullMemTestMs;
    auto state = [&rig] {
        // Seven state bytes: byte 0 is the running flag, byte 1 the operation, bytes 2–3 the
        // percent and bytes 4–5 the error count, both little-endian. Byte 6 is not checked.
        const QByteArray s = rig.Ask(2, 26, 7);
        return QStringLiteral("run %1 op %2 %3% err %4")
            .arg(int(s[0]))
            .arg(int(s[1]))
            .arg(qFromLittleEndian<uint16_t>(s.constData() + 2))
            .arg(qFromLittleEndian<uint16_t>(s.constData() + 4));
    };

    // The first payload byte picks the short test (1) or the full one (0). The second byte is 1 in
    // every row.
    QVERIFY(rig.Set(17, Bytes({shortTest ? 1 : 0, 1})));
    QCOMPARE(state(), QString("run 1 op 0 0% err 0"));
    rig.clock.Advance(length / 4);
    QCOMPARE(state(), QString("run 1 op 0 25% err 0"));
    rig.clock.Advance(length / 2);
    // At three quarters the operation reads 1 and half the injected errors are counted, so 4
    // injected errors show 2.
    QCOMPARE(state(), QString("run 1 op 1 75% err %1").arg(errors / 2));
    rig.clock.Advance(length / 4);
    // At the end the test has stopped. The final operation reads 2 when errors were found and 1
    // when none were.
    QCOMPARE(state(), QString("run 0 op %1 100% err %2").arg(errors ? 2 : 1).arg(errors));
    QCOMPARE(rig.Size(12), 0u); // the test overwrote the logs
}

void TestSimulator::enterLoaderReenumeratesAsBootLoader() {
    Rig rig;
    QStringList events;
    connect(&rig.bus, &HidAccess::DeviceRemoved, this, [&](const QString& p) { events << "removed " + p; });
    connect(&rig.bus, &HidAccess::DeviceArrived, this, [&](const QString& p) { events << "arrived " + p; });

    // Command 4 sends the instrument to the loader. The removal and arrival signals are queued, so
    // none are seen until processEvents runs.
    QVERIFY(rig.Send(CommandReport(4, 0)));
    QVERIFY2(events.isEmpty(), "never signalled in the middle of a transfer");
    QCoreApplication::processEvents();
    QCOMPARE(events, QStringList({"removed sim://instrument", "arrived sim://instrument"}));
    QVERIFY(rig.bus.InstrumentInLoader());

    // The handle opened before the switch is dead. A newly opened one reaches the loader, which
    // answers its own id and version.
    QCOMPARE(rig.Probe(), uint16_t(0)); // the old handle is gone
    rig.h = rig.bus.Open(SimulatedBus::InstrumentPath);
    QCOMPARE(rig.Probe(), SimProtocol::LoaderDeviceId);
    QCOMPARE(rig.Ask(6, 0, 4), Le32(SimInstrument::LoaderVersion));
    QCOMPARE(rig.Ask(2, 1, 2), Bytes({0, 0})); // the loader measures nothing
}

void TestSimulator::firmwareUpload_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("versionSent");
    QTest::addColumn<uint32_t>("versionAfter"); // an image that does not take; 0: it does
    QTest::newRow("version bytes inside the last block") << 1300 << true << 0u;
    QTest::newRow("image fills its last block") << 1024 << false << 0u;
    QTest::newRow("version bytes cut off") << 1022 << false << 0u;
    QTest::newRow("an image that does not take") << 1300 << true << 0x01020000u;
}

void TestSimulator::firmwareUpload() {
    QFETCH(int, length);
    QFETCH(bool, versionSent);
    QFETCH(uint32_t, versionAfter);
    // Rig(true) plugs the instrument already in the loader.
    Rig rig(true);
    rig.Instrument([&](SimInstrument& i) {
        i.SetFirmwareVersion(0x01020000);
        if (versionAfter)
            i.SetVersionAfterUpload(versionAfter);
    });

    // The resource as the program carries it: the image, then its 4 version bytes.
    QByteArray image(length, '\0');
    for (int i = 0; i < length; ++i)
        image[i] = char((i * 131 + 7) & 0xFF);
    // Places the marker and command bytes from CommandReport at offset 128. The upload must keep
    // them as image data.
    image.replace(128, 3, Bytes({0x55, 0x06, 0x00})); // data that looks like a command must stay data
    const QByteArray resource = image + Le32(0x02000000);
    // A version set with SetVersionAfterUpload wins. Otherwise the result is the sent version
    // bytes, or, when they were not all sent, the last four bytes within the announced length.
    const uint32_t expected = versionAfter  ? versionAfter
                              : versionSent ? 0x02000000
                                            : qFromLittleEndian<uint32_t>(image.constData() + length - 4);

    QStringList events;
    connect(&rig.bus, &HidAccess::DeviceRemoved, this, [&](const QString& p) { events << "removed " + p; });
    connect(&rig.bus, &HidAccess::DeviceArrived, this, [&](const QString& p) { events << "arrived " + p; });

    // Announces the image length, not the resource's, in the 4 bytes after command 5.
    QVERIFY(rig.Send(FullCommandReport(5, Le32(uint32_t(length)))));
    QByteArray block(512, '\0');
    int reports = 0;
    // Whole 512-byte blocks go out as eight 64-byte reports each. With 1300 bytes, the third block
    // takes resource bytes 1024..1303, so the version goes out with it. With 1022, the second
    // block ends at resource byte 1023 and cuts the version after two bytes. With 1024, the
    // version would start a third block that is never sent.
    for (int o = 0; o < length; o += 512) {
        const QByteArray piece = resource.mid(o, 512);
        block.replace(0, piece.size(), piece); // the rest keeps the previous block's bytes
        for (int p = 0; p < 512; p += 64) {
            QVERIFY(rig.Send(DataReport(block.mid(p, 64))));
            ++reports;
        }
    }
    // ceil(length / 512) × 8 reports, so 1300 bytes give 3 × 8 = 24.
    QCOMPARE(reports, (length + 511) / 512 * 8);
    QCoreApplication::processEvents();
    // After the last block the instrument comes back in the main firmware, seen as one removal
    // followed by one arrival.
    QCOMPARE(events, QStringList({"removed sim://instrument", "arrived sim://instrument"}));
    QVERIFY(!rig.bus.InstrumentInLoader());

    QCOMPARE(rig.Probe(), uint16_t(0));
    rig.h = rig.bus.Open(SimulatedBus::InstrumentPath);
    QCOMPARE(rig.Probe(), SimProtocol::MainDeviceId);
    QCOMPARE(rig.Ask(6, 0, 4).toHex(), Le32(expected).toHex());
    // The stored image is exactly length bytes, without padding from earlier blocks and without
    // the version bytes.
    QCOMPARE(rig.Instrument([](SimInstrument& i) { return i.LastUploadedImage(); }), image);
}

void TestSimulator::failedTransfersNeverReachTheDevice() {
    Rig rig;
    rig.Instrument([](SimInstrument& i) { i.SetSignal(Signal::None); });
    // The two failing transfers are the set and the read right after it. The held maximum then
    // still answers 0, so the refused set never reached the instrument.
    rig.bus.FailNextTransfers(2);
    QVERIFY(!rig.Set(2, Le16(105)));
    QVERIFY(rig.Read(1).isEmpty());
    QCOMPARE(rig.Ask(2, 2, 3), Bytes({0, 0, 0xF0}));
    QVERIFY(rig.Set(2, Le16(105)));
    QCOMPARE(rig.Ask(2, 2, 3), Bytes({105, 0, 0xF0}));

    const QList<SimulatedBus::TrafficEntry> traffic = rig.bus.Traffic();
    // 2 failed entries + 2 for the first Ask + 1 set + 2 for the second Ask make 7 entries, failed
    // ones included.
    QCOMPARE(traffic.size(), 7);
    QVERIFY(!traffic[0].ok && !traffic[1].ok);
    QVERIFY(std::all_of(traffic.begin() + 2, traffic.end(), [](const auto& t) { return t.ok; }));
}

namespace {

// Sends reports numbered first.. to a device that refuses them (refused transfers are recorded too).
void SendNumbered(SimulatedBus& bus, HidAccess::Handle h, int first, int count) {
    // Each report is a zero byte followed by n as a little-endian 32-bit number, which
    // RecordedNumbers reads back from offset 1.
    for (int n = first; n < first + count; ++n) {
        const QByteArray report = QByteArray(1, '\0') + Le32(uint32_t(n));
        bus.SetFeature(h, reinterpret_cast<const uint8_t*>(report.constData()), report.size());
    }
}

QList<int> RecordedNumbers(const SimulatedBus& bus) {
    QList<int> numbers;
    for (const SimulatedBus::TrafficEntry& t : bus.Traffic())
        numbers << int(qFromLittleEndian<uint32_t>(t.report.constData() + 1));
    return numbers;
}

} // namespace

void TestSimulator::trafficKeepsTheNewestInARing_data() {
    QTest::addColumn<int>("sent");
    constexpr int max = SimulatedBus::MaxTraffic;
    QTest::newRow("below the size") << 100;
    QTest::newRow("exactly full") << max;
    QTest::newRow("one over") << max + 1;
    QTest::newRow("wrapped round more than once") << 2 * max + 100;
}

void TestSimulator::trafficKeepsTheNewestInARing() {
    QFETCH(int, sent);
    ManualClock clock;
    SimulatedBus bus(&clock);
    const HidAccess::Handle h = bus.Open(bus.PlugOtherDevice());
    SendNumbered(bus, h, 0, sent);

    const QList<int> numbers = RecordedNumbers(bus);
    // At most MaxTraffic entries survive. For example, with 2 × max + 100 sent, the kept ones are
    // transfers max + 100 to 2 × max + 99.
    const int kept = std::min(sent, int(SimulatedBus::MaxTraffic));
    QCOMPARE(numbers.size(), kept);
    // The newest, oldest first and without gaps.
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers[i] != sent - kept + i)
            QFAIL(qPrintable(QStringLiteral("entry %1 is transfer %2, expected %3")
                                 .arg(i)
                                 .arg(numbers[i])
                                 .arg(sent - kept + i)));

    // Cleared, it fills from the start again.
    bus.ClearTraffic();
    QVERIFY(bus.Traffic().isEmpty());
    // Numbering carries on from sent, so the three new entries can only come from after the clear.
    SendNumbered(bus, h, sent, 3);
    QCOMPARE(RecordedNumbers(bus), QList<int>({sent, sent + 1, sent + 2}));
}

void TestSimulator::trafficRecordedOnlyWhileRecording() {
    ManualClock clock;
    SimulatedBus bus(&clock);
    QVERIFY2(bus.Recording(), "on from the start, for the tests that read it");
    const HidAccess::Handle h = bus.Open(bus.PlugOtherDevice());
    SendNumbered(bus, h, 0, 2);

    bus.SetRecording(false);
    // More sends than the ring holds: had any been recorded, entries 0 and 1 would have been
    // pushed out.
    SendNumbered(bus, h, 2, SimulatedBus::MaxTraffic + 5);
    QCOMPARE(RecordedNumbers(bus), QList<int>({0, 1})); // what it held stays

    bus.SetRecording(true);
    SendNumbered(bus, h, 100000, 1);
    QCOMPARE(RecordedNumbers(bus), QList<int>({0, 1, 100000}));
}

void TestSimulator::unplugAtTransfer() {
    Rig rig;
    QSignalSpy removed(&rig.bus, &HidAccess::DeviceRemoved);
    // Transfers are counted from here. The probe's set and get are 1 and 2, so the next send is
    // the one that unplugs.
    rig.bus.UnplugAtTransfer(3);
    QCOMPARE(rig.Probe(), SimProtocol::MainDeviceId); // transfers 1 and 2
    QVERIFY(rig.bus.InstrumentPresent());
    QVERIFY(!rig.Send(CommandReport(2, 1))); // 3: the instrument is gone
    QVERIFY(!rig.bus.InstrumentPresent());
    // Reads fail after the unplug as well. The removal reaches the spy only once events are
    // processed.
    QVERIFY(rig.Read(2).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].toString(), SimulatedBus::InstrumentPath);
    QVERIFY(rig.bus.Enumerate().isEmpty());
}

void TestSimulator::handleFromBeforeReenumerationFails() {
    Rig rig;
    const HidAccess::Handle old = rig.h;
    rig.bus.UnplugInstrument();
    rig.bus.PlugInstrument();
    // The rig's handle dates from before the replug, so both the probe and a direct read with it
    // fail.
    QCOMPARE(rig.Probe(), uint16_t(0));
    uint8_t r[65] = {};
    QVERIFY(!rig.bus.GetFeature(old, r, sizeof r));

    rig.h = rig.bus.Open(SimulatedBus::InstrumentPath);
    QVERIFY(rig.h != old);
    QCOMPARE(rig.Probe(), SimProtocol::MainDeviceId);
    // Closing the new handle makes it fail as well.
    rig.bus.Close(rig.h);
    QCOMPARE(rig.Probe(), uint16_t(0));
}

void TestSimulator::workerThreadWhilePlugging() {
    Rig rig;
    QThread* const mainThread = QThread::currentThread();
    std::atomic<int> offThreadSignals{0};
    int removed = 0;
    connect(&rig.bus, &HidAccess::DeviceRemoved, this, [&](const QString&) {
        ++removed;
        if (QThread::currentThread() != mainThread)
            ++offThreadSignals;
    });

    // 3000 rounds of two transfers plus the final send make at most 6001 entries, and all of them
    // must fit in MaxTraffic for the closing count to hold.
    constexpr int Rounds = 3000;
    std::atomic<int> transfers{0}, good{0}, wrong{0};
    std::atomic<bool> done{false}, stop{false};
    QThread* worker = QThread::create([&] {
        HidAccess::Handle h = 0;
        const QByteArray probe = CommandReport(1, 0);
        for (int i = 0; i < Rounds && !stop; ++i) {
            // After a failed transfer the handle is reopened in the next round. Open can give 0
            // while the instrument is away, so such a round runs on handle 0.
            if (h == 0)
                h = rig.bus.Open(SimulatedBus::InstrumentPath);
            uint8_t r[65] = {};
            // Counted before the calls, because every attempt, failed or not, has to match an
            // entry in the traffic at the end.
            transfers += 2;
            const bool sent = rig.bus.SetFeature(h, reinterpret_cast<const uint8_t*>(probe.constData()), 65);
            const bool read = rig.bus.GetFeature(h, r, sizeof r);
            if (sent && read)
                (qFromLittleEndian<uint16_t>(r + 1) == SimProtocol::MainDeviceId ? good : wrong)++;
            else
                h = 0;
        }
        if (stop)
            return;
        // A restart caused from this thread is signalled on the bus's thread.
        h = rig.bus.Open(SimulatedBus::InstrumentPath);
        const QByteArray enter = CommandReport(4, 0);
        rig.bus.SetFeature(h, reinterpret_cast<const uint8_t*>(enter.constData()), 65);
        transfers += 1;
        done = true;
    });
    worker->start();
    // A worker stuck in the bus fails the test within a fixed time instead of holding it up.
    const QDeadlineTimer deadline(30000);
    int plugs = 0;
    // Each pass removes the instrument and the other device, two removals, which is why removed
    // must be at least 2 × plugs.
    while (!done && !deadline.hasExpired()) {
        rig.bus.UnplugInstrument();
        const QString other = rig.bus.PlugOtherDevice();
        rig.bus.PlugInstrument();
        rig.bus.UnplugDevice(other);
        ++plugs;
        // processEvents delivers the queued signals here on the main thread, where the slot checks
        // which thread runs it.
        QCoreApplication::processEvents();
    }
    stop = true;
    if (!worker->wait(QDeadlineTimer(5000)))
        qFatal("the worker thread is stuck in the bus"); // it still uses the rig: returning would crash
    delete worker;
    QCoreApplication::processEvents();

    QVERIFY2(done, qPrintable(QStringLiteral("the worker did not finish its %1 rounds in time").arg(Rounds)));
    QCOMPARE(wrong.load(), 0);
    QVERIFY2(transfers.load() <= SimulatedBus::MaxTraffic, "the count below needs every transfer kept");
    QCOMPARE(int(rig.bus.Traffic().size()), transfers.load());
    QCOMPARE(offThreadSignals.load(), 0);
    QVERIFY2(removed >= 2 * plugs,
             qPrintable(QStringLiteral("%1 removals, %2 rounds").arg(removed).arg(plugs)));
}

void TestSimulator::windowDrivesTheBus() {
    ManualClock clock;
    SimulatedBus bus(&clock);
    SimulatorWindow window(bus);
    // Controls are found by object name, so a renamed control fails the QVERIFY below.
    auto* plug = window.findChild<QPushButton*>("btPlug");
    auto* loader = window.findChild<QPushButton*>("btLoader");
    auto* other = window.findChild<QPushButton*>("btOtherDevice");
    auto* signal = window.findChild<QComboBox*>("cbSignal");
    auto* battery = window.findChild<QComboBox*>("cbBattery");
    QVERIFY(plug && loader && other && signal && battery);
    QCOMPARE(window.windowTitle(), QString("Симулятор прибора"));

    // The plug and loader buttons toggle: each second click undoes the first.
    plug->click();
    QVERIFY(bus.InstrumentPresent());
    loader->click();
    QVERIFY(bus.InstrumentInLoader());
    loader->click();
    QVERIFY(!bus.InstrumentInLoader());
    other->click();
    QCOMPARE(bus.Enumerate().size(), 2);
    other->click();
    QCOMPARE(bus.Enumerate().size(), 1);

    signal->setCurrentIndex(signal->findData(int(Signal::Vacuum)));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to reach the window's handler.
    emit signal->activated(signal->currentIndex());
    QCOMPARE(bus.WithInstrument([](SimInstrument& i) { return i.CurrentSignal(); }), Signal::Vacuum);
    // Index 1 of the battery list sets level 1.
    battery->setCurrentIndex(1);
    emit battery->activated(1);
    QCOMPARE(bus.WithInstrument([](SimInstrument& i) { return i.Battery(); }), 1);

    bus.WithInstrument([](SimInstrument& i) { i.SetFirmwareVersion(0x01030004); });
    window.Refresh();
    QVERIFY(window.findChild<QLabel*>("lbVersion")->text().endsWith("1.3.0.4"));
    plug->click();
    QVERIFY(!bus.InstrumentPresent());
}

void TestSimulator::windowTextsFit_data() {
    QTest::addColumn<bool>("englishFirst");
    QTest::newRow("made in Russian, then English") << false;
    QTest::newRow("made in English, then Russian") << true;
}

void TestSimulator::windowTextsFit() {
    QFETCH(bool, englishFirst);
    TsTranslator english;
    // The path comes from VX_SOURCE_DIR at compile time, so the test reads the .ts file straight
    // from the source tree.
    QVERIFY(english.Load(QStringLiteral(VX_SOURCE_DIR "/resources/translations/VardoVX1_en.ts"),
                         QStringLiteral("SimulatorWindow")));
    // The guard removes the translator on every way out, a failed QVERIFY included, because
    // english lives on this function's stack.
    const auto removeEnglish = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    auto useEnglish = [&english](bool on) {
        if (on)
            QCoreApplication::installTranslator(&english);
        else
            QCoreApplication::removeTranslator(&english);
        // Delivers the posted LanguageChange events now, so widgets are retranslated before the
        // next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    };
    useEnglish(englishFirst);

    ManualClock clock;
    SimulatedBus bus(&clock);
    SimulatorWindow window(bus);
    window.adjustSize(); // as the program shows it
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every state of the instrument, each with its own texts, in both languages; the window is sized once,
    // in the first language, and has to follow the texts that come later.
    QStringList cut;
    // The first language is the one the window was sized in. The second checks the same layout
    // after switching.
    for (bool inEnglish : {englishFirst, !englishFirst}) {
        useEnglish(inEnglish);
        QCOMPARE(window.windowTitle(),
                 inEnglish ? QString("Instrument simulator") : QString("Симулятор прибора"));
        const QList<std::pair<const char*, std::function<void()>>> states = {
            {"unplugged", [&bus] { bus.UnplugInstrument(); }},
            {"main firmware", [&bus] { bus.PlugInstrument(); }},
            {"boot loader", [&bus] { bus.SwitchToLoader(); }},
            {"another device", [&bus] { bus.PlugOtherDevice(); }},
        };
        // States build on each other in list order: unplugged, plugged, loader, then another
        // device added. Each is followed by Refresh.
        for (const auto& [name, enter] : states) {
            enter();
            window.Refresh();
            QCoreApplication::sendPostedEvents(); // the layout's requests after the new texts
            for (const QString& text : CutTexts(window))
                cut << QStringLiteral("%1, %2: %3").arg(inEnglish ? "English" : "Russian", name, text);
        }
        // Undoes the other devices and the loader, so the second language starts from the main
        // firmware again.
        for (const QString& path : bus.OtherDevicePaths())
            bus.UnplugDevice(path);
        bus.SwitchToMainFirmware();
    }
    // Cut texts from both languages and every state are reported together in one failure.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

// QTEST_MAIN creates the application object that the window and the event processing above need,
// then runs the slots.
QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
