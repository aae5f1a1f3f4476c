// SPDX-License-Identifier: GPL-3.0-or-later
// Recording the pressure curve: the record button's states, the samples written, the header and the
// history entry, the default name numbers, and a folder that cannot be made.
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/PressureRecording.h"
#include "logs/XmlFunction.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>
#include <memory>

using Samples = QList<QPair<uint32_t, uint32_t>>; // (value, device time ms)
Q_DECLARE_METATYPE(Samples)

namespace {

QByteArray Log(uint32_t time, uint16_t maximum, const QList<uint16_t>& words) {
    QByteArray bytes(6 + 2 * words.size(), Qt::Uninitialized);
    qToLittleEndian<uint32_t>(time, bytes.data());
    qToLittleEndian<uint16_t>(maximum, bytes.data() + 4);
    for (int i = 0; i < words.size(); ++i)
        qToLittleEndian<uint16_t>(words[i], bytes.data() + 6 + 2 * i);
    return bytes;
}

} // namespace

class TestPressureRecording : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FNames = std::make_unique<TFSesion>();
        FHistory = std::make_unique<TFLogHistory>();
        FRecording = std::make_unique<PressureRecording>(
            FButton, [this]() -> TFLogHistory& { return *FHistory; },
            [this]() -> TFSesion& { return *FNames; });
        FRecording->CurveRunning = [this] { return FRunning; };
        FRecording->Ask = [this](const QString&, const QString&) { return ++FAsked, false; };
        FRecording->Notice = [this](const QString& text) { FNotices << text; };
        FRunning = false;
        FAsked = 0;
        FNotices.clear();
    }
    void cleanup() {
        FRecording.reset();
        FHistory.reset();
        FNames.reset();
        FFolder.reset();
    }

    // What a recording writes: each new device time once, the time it covers, its highest sample.
    void writesTheSamples_data() {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<QList<uint16_t>>("words");
        QTest::addColumn<uint32_t>("time");
        QTest::newRow("a curve") << Samples{{100, 1000}, {200, 1005}, {200, 1005}, {150, 1010}, {300, 1020}}
                                 << QList<uint16_t>{100, 200, 150, 300} << 20u;
        QTest::newRow("one device time") << Samples{{5, 700}, {6, 700}, {7, 700}} << QList<uint16_t>{5} << 0u;
        QTest::newRow("nothing arrived") << Samples{} << QList<uint16_t>{} << 0u;
        QTest::newRow("values beyond 16 bits") << Samples{{0x12345, 0}, {7, 5}} << QList<uint16_t>{0x2345, 7} << 5u;
    }
    void writesTheSamples() {
        QFETCH(Samples, samples);
        QFETCH(QList<uint16_t>, words);
        QFETCH(uint32_t, time);
        FRunning = true;
        FRecording->sb_write_pressureClick();
        QCOMPARE(FRecording->Tag(), 1);
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Recording));
        const QString folder = FRecording->i_pressure_patch;
        QVERIFY(QDir(folder).exists());
        QCOMPARE(QDir(folder).dirName().size(), 14);
        QCOMPARE(QDir::cleanPath(folder + "/.."), QDir::cleanPath(FFolder->filePath("files/logs/pressure")));
        for (const auto& [value, ms] : samples)
            FRecording->Sample(value, ms);
        FRecording->sb_write_pressureClick();
        QCOMPARE(FRecording->Tag(), 0);
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Idle));
        QCOMPARE(FAsked, 1);

        const uint16_t maximum = words.isEmpty() ? 0 : *std::max_element(words.begin(), words.end());
        QFile file(folder + "/Pressure.pres");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Log(time, maximum, words));
        const QList<HistoryEntry> entries = HistoryReadEntries(FHistory->i_history_pressure_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].folder, folder);
        QCOMPARE(entries[0].name, QStringLiteral("Изм. давления 1"));
        QCOMPARE(entries[0].maxima, (QList<QPair<int, QString>>{{0, QString::number(maximum)}}));
    }

    // Idle, armed while the curve waits for the start level, recording once it runs; a click while
    // recording but with the curve standing changes nothing.
    void buttonStates() {
        FRecording->sb_write_pressureClick();
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Armed));
        QVERIFY(FRecording->IsArmed());
        QCOMPARE(FRecording->Tag(), 0);
        QVERIFY(!QDir(FFolder->filePath("files/logs/pressure")).exists());

        FRunning = true;
        FRecording->sb_write_pressureClick(); // what the live poll does when the curve starts
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Recording));
        FRecording->Sample(42, 10);

        FRunning = false;
        FRecording->sb_write_pressureClick();
        QVERIFY(FRecording->Open());
        QCOMPARE(FAsked, 0);

        FRunning = true;
        FRecording->sb_write_pressureClick();
        QVERIFY(!FRecording->Open());
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Idle));
        QCOMPARE(FAsked, 1);
    }

    // Two recordings within one second keep a folder each: the second does not overwrite the first.
    void recordingsInOneSecondKeepTheirFolders() {
        FRunning = true;
        QStringList folders;
        for (int i = 0; i < 2; ++i) {
            FRecording->sb_write_pressureClick();
            FRecording->Sample(uint32_t(100 + i), 0);
            FRecording->sb_write_pressureClick();
            folders << FRecording->i_pressure_patch;
        }
        QVERIFY(folders[0] != folders[1]);
        const QList<HistoryEntry> entries = HistoryReadEntries(FHistory->i_history_pressure_patch);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].maxima, (QList<QPair<int, QString>>{{0, "101"}}));
    }

    // Default names run on from the counter, which deleting entries does not lower.
    void defaultNamesRunOn() {
        const QString file = FHistory->i_history_pressure_patch;
        for (int i = 0; i < 3; ++i)
            HistoryAddItem(file, FFolder->filePath(QStringLiteral("files/logs/pressure/0101202400000%1").arg(i)),
                           QStringLiteral("old %1").arg(i), 0, 10);
        HistoryDeleteItem(file, 2);
        HistoryReindex(file);
        FRunning = true;
        FRecording->sb_write_pressureClick();
        FRecording->sb_write_pressureClick();
        const QList<HistoryEntry> entries = HistoryReadEntries(file);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.last().name, QStringLiteral("Изм. давления 4"));
    }

    // Closing without the curve (the memory is read, the instrument left): finished and listed under
    // the default name, no question.
    void closeNow() {
        QVERIFY(!FRecording->CloseNow());
        FRunning = true;
        FRecording->sb_write_pressureClick();
        FRecording->Sample(500, 0);
        FRecording->Sample(700, 40);
        FRunning = false;
        QVERIFY(FRecording->CloseNow());
        QVERIFY(!FRecording->Open());
        QCOMPARE(FAsked, 0);
        QCOMPARE(FNotices.size(), 1);
        QFile file(FRecording->i_pressure_patch + "/Pressure.pres");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Log(40, 700, {500, 700}));
        QCOMPARE(HistoryReadEntries(FHistory->i_history_pressure_patch).size(), 1);
    }

    // Each batch is in the file once it has been handed over, behind the unfinished header, while the
    // recording is still open: a program killed then keeps it.
    void batchesReachTheFileAtOnce() {
        FRunning = true;
        FRecording->sb_write_pressureClick();
        const QString name = FRecording->i_pressure_patch + "/Pressure.pres";
        QList<uint16_t> words;
        for (uint32_t batch = 0; batch < 3; ++batch) {
            for (uint32_t k = 0; k < 40; ++k) {
                const uint16_t value = uint16_t(300 + (batch * 40 + k) % 97);
                FRecording->Sample(value, batch * 200 + k * 5);
                words << value;
            }
            FRecording->BatchEnd();
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QCOMPARE(bytes.left(6), QByteArray(6, char(0xFF)));
            QCOMPARE(bytes.mid(6), Log(0, 0, words).mid(6));
        }
        QVERIFY(FRecording->Open());
        QCOMPARE(FRecording->RecordedSamples, uint32_t(words.size()));
    }

    // A recording folder that cannot be made ends the start with a message naming it.
    void folderCannotBeMade() {
        QVERIFY(QDir().mkpath(FFolder->filePath("files/logs")));
        QFile blocker(FFolder->filePath("files/logs/pressure"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FRunning = true;
        FRecording->sb_write_pressureClick();
        QVERIFY(!FRecording->Open());
        QCOMPARE(FRecording->ImageIndex(), int(PressureRecording::Idle));
        QCOMPARE(FNotices.size(), 1);
        QVERIFY2(FNotices[0].contains(QDir::toNativeSeparators("files/logs/pressure/")), qPrintable(FNotices[0]));
        QVERIFY(!QFile::exists(FHistory->i_history_pressure_patch));
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    QToolButton FButton;
    std::unique_ptr<TFSesion> FNames;
    std::unique_ptr<TFLogHistory> FHistory;
    std::unique_ptr<PressureRecording> FRecording;
    bool FRunning = false;
    int FAsked = 0;
    QStringList FNotices;
};

QTEST_MAIN(TestPressureRecording)
#include "tst_pressurerecording.moc"
