// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the instrument's own logs to the PC through the device thread: the file written, how a copy
// ends (empty channel, a size the stream does not match, the instrument gone midway, stopped by hand;
// only a whole copy leaves a file), and the two progress windows with the history entries they make.
#include "device/DeviceLink.h"
#include "logs/FProgressLogCompres.h"
#include "logs/FProgressLogPesure.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/LogRead.h"
#include "logs/XmlFunction.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>
#include <memory>

namespace {

QVector<uint16_t> Ramp(int count, int start = 100) {
    QVector<uint16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = uint16_t(start + (i * 7) % 900);
    return samples;
}

QByteArray Bytes(const QVector<uint16_t>& samples) {
    QByteArray bytes(samples.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < samples.size(); ++i)
        qToLittleEndian<uint16_t>(samples[i], bytes.data() + 2 * i);
    return bytes;
}

QByteArray Header(uint32_t time, uint16_t maximum) {
    QByteArray header(6, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(time, header.data());
    qToLittleEndian<uint16_t>(maximum, header.data() + 4);
    return header;
}

QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLogRead : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FFolder = std::make_unique<TestProgramFolder>();
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FLink = std::make_unique<DeviceLink>(*FBus);
        FBus->PlugInstrument();
        FLink->Start();
        QVERIFY(FLink->WaitIdle(5000));
        QVERIFY(FLink->Connected());
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.ClearLogs(); });
    }

    void cleanup() {
        FLink.reset();
        FBus.reset();
        FFolder.reset();
    }

    // The pressure log arrives whole: the instrument's time and maximum in the header, then its bytes.
    void copiesThePressureLog() {
        const QVector<uint16_t> samples = Ramp(1000);
        uint32_t time = 0;
        FBus->WithInstrument([&](SimInstrument& instrument) {
            instrument.SetPressureLog(samples);
            time = uint32_t(samples.size()) * SimInstrument::LogSamplePeriodMs;
        });
        const QString file = FFolder->filePath("Pressure.pres");
        TLogRead read(*FLink, file);
        std::optional<TEvent> event;
        read.i_fun_event = [&](TEvent e) { event = e; };
        QTRY_VERIFY_WITH_TIMEOUT(event.has_value(), 5000);
        QCOMPARE(*event, r_Read_Ok);
        const uint16_t maximum = *std::max_element(samples.begin(), samples.end());
        QCOMPARE(read.i_pressure_max, maximum);
        QCOMPARE(FileBytes(file), Header(read.i_log_time, maximum) + Bytes(samples));
        QCOMPARE(read.i_log_time, time);
        QCOMPARE(read.ReadProgress(), 1000u);
    }

    // How a copy of one channel ends, with the file it leaves.
    void endings_data() {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("announced");   // -1: the truth
        QTest::addColumn<int>("unplugAt");    // transfer counted from the first query; 0: stays
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("fileBytes");   // log bytes in the file; -1: no file
        QTest::newRow("empty channel") << 0 << -1 << 0 << int(r_Size_Zero) << -1;
        QTest::newRow("stream longer than announced") << 300 << 100 << 0 << int(r_Read_Ok) << 100;
        // Every block counts while the announced size lasts, the filling of the last one too.
        QTest::newRow("stream shorter than announced") << 100 << 1000 << 0 << int(r_Read_Ok) << 4 * 63;
        // Time, maximum and size take two transfers each, the channel and the start one: the sixth
        // block is the 14th transfer.
        QTest::newRow("unplugged midway") << 600 << -1 << 14 << int(r_Read_Failed) << -1;
        QTest::newRow("unplugged at the maximum") << 600 << -1 << 4 << int(r_Read_Failed) << -1;
    }
    void endings() {
        QFETCH(int, samples);
        QFETCH(int, announced);
        QFETCH(int, unplugAt);
        QFETCH(int, event);
        QFETCH(int, fileBytes);
        const QVector<uint16_t> log = Ramp(samples);
        FBus->WithInstrument([&](SimInstrument& instrument) {
            instrument.SetCompressionLog(2, log);
            if (announced >= 0)
                instrument.SetLogSizeAnswer(uint32_t(announced));
        });
        if (unplugAt)
            FBus->UnplugAtTransfer(unplugAt);
        const QString file = FFolder->filePath("Compres_cil_2.cprs");
        TLogRead read(*FLink, file, 2);
        std::optional<TEvent> got;
        read.i_fun_event = [&](TEvent e) { got = e; };
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 5000);
        QCOMPARE(int(*got), event);
        // Nothing of a copy under way is left beside the file, whole or not.
        QCOMPARE(QDir(FFolder->path()).entryList({"*.part"}, QDir::Files), QStringList());
        if (event == r_Read_Failed && unplugAt > 4) {
            // What came before the instrument went is not kept; the message says how much it was.
            QVERIFY2(read.ErrorText().contains(QString::number(read.Stored())), qPrintable(read.ErrorText()));
            QVERIFY(read.Stored() > 0);
        }
        if (fileBytes < 0) {
            QVERIFY(!QFile::exists(file));
            return;
        }
        const QByteArray bytes = FileBytes(file);
        QCOMPARE(bytes.size(), 6 + fileBytes);
        const QByteArray logBytes = Bytes(log);
        QCOMPARE(bytes.mid(6, logBytes.size()), logBytes.left(fileBytes));
        QCOMPARE(bytes.left(6), Header(read.i_log_time, read.i_pressure_max));
        QVERIFY(read.ReadProgress() <= 1000);
    }

    // A failed size query is no size: the copy fails, it is not an empty log that a copy may skip.
    void failedSizeQueryFails() {
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.SetPressureLog(Ramp(50)); });
        FBus->FailTransferAt(6); // the answer to the size query
        TLogRead read(*FLink, FFolder->filePath("Pressure.pres"));
        std::optional<TEvent> got;
        read.i_fun_event = [&](TEvent e) { got = e; };
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 5000);
        QCOMPARE(*got, r_Read_Failed);
        QVERIFY(!read.ErrorText().isEmpty());
        QVERIFY(!QFile::exists(FFolder->filePath("Pressure.pres")));
    }

    void progressStaysInRange_data() {
        QTest::addColumn<uint32_t>("stored");
        QTest::addColumn<uint32_t>("announced");
        QTest::addColumn<uint32_t>("progress");
        QTest::newRow("nothing announced") << 0u << 0u << 0u;
        QTest::newRow("half") << 50u << 100u << 500u;
        QTest::newRow("above 4294967 bytes") << 5000000u << 8000000u << 625u;
        QTest::newRow("8 MiB done") << 8388608u << 8388608u << 1000u;
        QTest::newRow("largest") << 0xFFFFFFFFu << 0xFFFFFFFFu << 1000u;
    }
    void progressStaysInRange() {
        QFETCH(uint32_t, stored);
        QFETCH(uint32_t, announced);
        QFETCH(uint32_t, progress);
        QCOMPARE(TLogRead::ReadProgress(stored, announced), progress);
    }

    // Stopping a copy midway ends it at the next block: the part received is removed and the stop is
    // delivered. A copy whose object is destroyed ends the same way and delivers nothing.
    void stopRemovesThePartialCopy_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stopped") << false;
        QTest::newRow("destroyed") << true;
    }
    void stopRemovesThePartialCopy() {
        QFETCH(bool, destroy);
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.SetPressureLog(Ramp(20000)); });
        FBus->SetTransferDelayMs(1);
        const QString file = FFolder->filePath("Pressure.pres");
        auto read = std::make_unique<TLogRead>(*FLink, file);
        std::optional<TEvent> delivered;
        read->i_fun_event = [&](TEvent e) { delivered = e; };
        QTRY_VERIFY_WITH_TIMEOUT(read->Stored() > 0, 5000);
        // Under way, the copy is not under the file's name.
        QVERIFY(!QFile::exists(file));
        QVERIFY(QFile::exists(file + ".part"));
        if (destroy)
            read.reset();
        else
            read->Stop();
        QVERIFY(FLink->WaitIdle(5000));
        if (destroy)
            QVERIFY(!delivered);
        else
            QCOMPARE(delivered, std::optional<TEvent>(r_Read_Stopped));
        QCOMPARE(QDir(FFolder->path()).entryList(QDir::Files), QStringList());
    }

    // A compression copy: a file for each channel that holds data, one history entry with the maximum
    // of each, the name asked once. With nothing recorded, nothing is listed.
    void compressionWindow() {
        TFSesion names;
        TFLogHistory history;
        TFComprLog window(*FLink, history, names);
        const QVector<uint16_t> first = Ramp(300, 200), third = Ramp(120, 50);
        FBus->WithInstrument([&](SimInstrument& instrument) {
            instrument.SetCompressionLog(0, first);
            instrument.SetCompressionLog(2, third);
        });
        int asked = 0;
        window.Ask = [&](const QString&, const QString& text) {
            ++asked;
            return text.isEmpty();
        };
        window.open();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        QVERIFY(window.flag_read_ok);
        QCOMPARE(asked, 1);
        QCOMPARE(window.Flog_name, QStringLiteral("Изм. компрессии 1"));
        QStringList files = QDir(window.log_compres_patch).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({"Compres_cil_0.cprs", "Compres_cil_2.cprs"}));
        QCOMPARE(FileBytes(window.ChannelFile(2)).mid(6), Bytes(third));
        const QList<HistoryEntry> entries = HistoryReadEntries(history.i_history_compress_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, window.Flog_name);
        QCOMPARE(QDir::cleanPath(entries[0].folder), window.log_compres_patch);
        QCOMPARE(entries[0].maxima,
                 (QList<QPair<int, QString>>{{0, QString::number(*std::max_element(first.begin(), first.end()))},
                                             {2, QString::number(*std::max_element(third.begin(), third.end()))}}));

        // Nothing recorded: nothing copied, nothing listed, the next default number unchanged.
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.ClearLogs(); });
        QTest::qWait(1100); // a new folder name, to the second
        window.open();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        QVERIFY(!window.flag_read_ok);
        QVERIFY(!window.i_failed);
        QCOMPARE(HistoryReadEntries(history.i_history_compress_patch).size(), 1);
        QCOMPARE(asked, 1);
        // Its empty folder is not left behind.
        QVERIFY(!QFileInfo::exists(window.log_compres_patch));
    }

    // Closing the window by hand stops the copy under way: no later channel, no entry, no question.
    void closingTheWindowStopsTheCopy() {
        TFSesion names;
        TFLogHistory history;
        TFComprLog window(*FLink, history, names);
        FBus->WithInstrument([](SimInstrument& instrument) {
            instrument.SetCompressionLog(0, Ramp(20000));
            instrument.SetCompressionLog(1, Ramp(100));
        });
        FBus->SetTransferDelayMs(1);
        int asked = 0;
        window.Ask = [&](const QString&, const QString&) { return ++asked, false; };
        window.open();
        QTRY_VERIFY_WITH_TIMEOUT(window.LogRead[0] && window.LogRead[0]->Stored() > 0, 5000);
        window.close();
        QVERIFY(FLink->WaitIdle(5000));
        QTest::qWait(50);
        QVERIFY(!window.isVisible());
        QVERIFY(window.i_cancelled);
        QCOMPARE(asked, 0);
        QVERIFY(!window.flag_read_ok);
        QVERIFY(!QFileInfo::exists(window.log_compres_patch));
        QVERIFY(!QFile::exists(window.ChannelFile(1)));
        QVERIFY(!QFile::exists(history.i_history_compress_patch));
        QVERIFY(std::all_of(window.LogRead.begin(), window.LogRead.end(), [](TLogRead* r) { return !r; }));
    }

    // The instrument gone during a copy: the window says so once and closes; with nothing listed, the
    // copy's folder is gone too (no history could ever open or delete it).
    void unplugDuringTheCompressionCopy() {
        TFSesion names;
        TFLogHistory history;
        TFComprLog window(*FLink, history, names);
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.SetCompressionLog(0, Ramp(2000)); });
        FBus->UnplugAtTransfer(40);
        QStringList notices;
        window.Notice = [&](const QString& text) { notices << text; };
        window.Ask = [](const QString&, const QString&) { return false; };
        window.open();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        QVERIFY(window.i_failed);
        QVERIFY(!window.flag_read_ok);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("Цилиндр 1")), qPrintable(notices[0]));
        QVERIFY(!window.log_compres_patch.isEmpty());
        QVERIFY(!QFileInfo::exists(window.log_compres_patch));
        QVERIFY(!QFile::exists(history.i_history_compress_patch));
    }

    // The pressure copy is listed under the name typed in the name window.
    void pressureWindowWithAName() {
        TFSesion names;
        TFLogHistory history;
        TFPressureLog window(*FLink, history, names);
        FBus->WithInstrument([](SimInstrument& instrument) { instrument.SetPressureLog(Ramp(500)); });
        window.Ask = [&](const QString&, const QString& text) {
            // The name window comes up once the question is answered.
            QTimer::singleShot(0, &names, [&names] {
                names.findChild<QLineEdit*>("edSesionName")->setText(QStringLiteral("Рампа топлива"));
                names.findChild<QPushButton*>("sButton1")->click();
            });
            return text == QStringLiteral("Изменить имя измерения?");
        };
        window.open();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        QVERIFY(window.flag_read_ok);
        const QList<HistoryEntry> entries = HistoryReadEntries(history.i_history_pressure_patch);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("Рампа топлива"));
        QCOMPARE(FileBytes(window.log_compres_patch + "/Pressure.pres").size(), 6 + 1000);
    }

private:
    std::unique_ptr<TestProgramFolder> FFolder;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<DeviceLink> FLink;
};

QTEST_MAIN(TestLogRead)
#include "tst_logread.moc"
