// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulator/SimClock.h"

#include <QByteArray>
#include <QList>
#include <QVector>
#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>

// The behaviour of the simulated instrument at the level of 65-byte feature reports: byte 0 is the report
// ID (0), a command report carries 0x55, Cmd, Sub and the payload in bytes 1..64, and every read hands out
// the next 64 answer bytes in bytes 1..64. Not thread-safe by itself: SimulatedBus serialises all access.
//
// Answers. A command report replaces whatever answer was still waiting; the answer is then read 64 bytes
// per GetFeature, zero-padded, and reads beyond it give zeros. Unknown commands are ignored and answer
// nothing.
//
// Time. The instrument samples its sensor every SamplePeriodMs of clock time on a fixed grid. Before each
// transfer it catches up with the clock: every sample due since the last transfer updates the held
// maximum, the chart buffer and a running recording. A gap of more than MaxCatchUpMs is shortened to its
// last MaxCatchUpMs.
//
// Signals (all values in the instrument's display unit, whole numbers):
//  - Compression: a cranking engine. A 10 s cycle of 6 s cranking and 4 s rest; while cranking one
//    compression stroke every 480 ms (about 250 rpm), each a narrow pulse from 0 whose peak builds up as
//    level × (1 − 0.55^(k+1)) for stroke k = 0, 1, 2, ..., so it reaches its plateau after four or five
//    strokes. Default level 12 (the range-25 sensor of the default tables).
//  - RailPressure: steady level (default 800) with a 2 % ripple at 25 Hz and 1 % slow swell.
//  - Vacuum: a negative reading, magnitude level (default 65) with intake pulsation of ±3.
//  - Constant: a fixed signed value (SetConstantPressure), for tests; it is the current reading at once.
//  - None: 0.
// GetPressure answers the sample as a pressure word (bit 15 = minus sign, bits 0..14 the magnitude). Chart
// samples and log samples are unsigned, so they carry the magnitude: a vacuum curve is drawn and stored as
// its depth, while the live value keeps the sign.
//
// Held maximum: the sample of the largest magnitude since the last reset, sign kept (deepest vacuum for
// the vacuum sensor). GetPressureMax answers [word lo, word hi, status]; status 0xF0 once a sample has been
// taken since the reset, 0x00 right after SetPressureMax(0). SetPressureMax(w ≠ 0) loads w (a pressure
// word) and is valid at once.
//
// Sensors: one table per maker (1 BOSCH, 2 DENSO) of codes range | unit << 16 | maker << 24; entry 0 is the
// vacuum sensor (range 100, unit 0 "КПа"). Defaults: BOSCH 100 kPa, 25, 1600, 1800, 2200 bar; DENSO 100 kPa,
// 25, 1800, 2000, 2500 bar. SetSenseIndex outside the table and SetSenseMaker other than 1 or 2 are
// ignored; a maker change clamps the index into the new table.
//
// Battery: level 0..4, dropping one level per SetBatteryDrainMs interval of clock time (default 15 min)
// down to 0; SetBattery sets the level and restarts the drain.
//
// Chart: SetGraficRun(1) empties the chart buffer and restarts chart time at 0; from then every sample is
// appended as value (Cardinal) and time in ms since the start (Cardinal), little-endian, until
// SetGraficRun(0). The buffer holds at most MaxChartSamples (599) samples, 4792 bytes: the program takes a
// batch only when fewer than 4800 bytes wait, so the instrument drops its oldest samples rather than ever
// reporting an amount the program would skip for good. GetGraficSize answers the bytes waiting and
// remembers them; GetGraficData hands out exactly that many (the oldest) and removes them, so samples
// taken between the two commands wait for the next batch.
//
// Recording into flash (the instrument's own logs, 16-bit little-endian samples every LogSamplePeriodMs):
//  - Log mode 1 keeps a compression log of six channels (cylinders) all of the same recording time
//    (SetLogTime, default 10 s); log mode 2 one pressure log whose time is what was recorded.
//  - SetRecord(1) while idle arms a recording (GetRecordState 1); the first sample whose pressure word,
//    taken unsigned, exceeds the start level starts it (state 2), as the program's own start rule does.
//    A compression recording fills the channel of the cylinder index for the log time and then ends by
//    itself (the cylinder index stays; the user picks the next). A pressure recording goes on until the
//    flash is full or the next SetRecord(1).
//  - SetRecord while armed or recording stops it (SetRecord(0) only ever stops): a pressure log keeps
//    what was recorded, a compression channel stopped early is discarded (its time would not match the
//    log time).
//  - SetRecordParam (5 before a compression, 0 before a pressure recording) is kept but changes nothing.
//  - SetLogMode with another mode, SetLogTime with another time, ClearLog and the memory test discard
//    the recorded logs. Without usable flash (SetFlashState(false)) or during the memory test SetRecord is
//    ignored. The instrument starts with a demonstration compression log in channels 0..3.
//
// Reading a log: SetLogChannel selects a compression channel (and the compression log); GetLogTime(mode)
// and GetLogPressureMax(mode) select the log of that mode. GetLogTime(1) is the compression recording
// time, GetLogTime(2) the duration of the pressure log; GetLogPressureMax the largest sample of the
// selected log. GetLogSize answers its bytes (twice the sample count). StartLogRead starts the stream:
// every following read without a command is one block of 63 log bytes and status 1, and after the last
// data a block of status 0 with no data; further reads give the same empty status-0 block. A command
// sent in between ends the stream.
//
// Memory test: StartMemTest [short flag, 1] erases the logs and runs for 4 s (short) or 20 s (full) of
// clock time. GetMemTestState: running, operation (0 writing during the first half, 1 verifying during
// the second, 2 when it ended with errors), progress 0..100 over the whole test, error count. Errors
// injected with InjectMemTestErrors are found evenly during verification. With flash type 0 (no memory
// chip answering) the test ends at once with operation 2 and one error.
//
// Boot loader: EnterLoader (4/0) restarts the instrument as its boot loader (device id 0x5A12, reported
// to the bus as Restart::ToLoader). The loader answers the probe and GetVersion (its own version 1.0.0.0)
// and nothing else. StartFirmwareLoad (SetCmdFull 5 with the image length L) starts an upload of
// ceil(L / 512) blocks of 512 bytes. From then on every report is data, whatever its first byte: its 64
// data bytes (bytes 1..64) are appended to the block being filled, and each full 512 bytes make one
// programmed block. The loader counts bytes, not reports: with 64 data bytes a report, 8 make a block.
// When the last block is complete the loader keeps the first L bytes as the new firmware and restarts as
// main firmware (Restart::ToMain). Its version: the 4 bytes that follow the L image bytes in the last
// block (the program sends the image followed by its 4 version bytes, padded to 512), little-endian; if
// fewer than 4 bytes follow, the last 4 bytes of the image itself, unless an image that does not take
// was asked for (SetVersionAfterUpload). L = 0 is refused.
class SimInstrument {
public:
    enum class Signal { None, Compression, RailPressure, Vacuum, Constant };
    // What a transfer asks of the bus: the instrument vanishes and comes back in the other guise.
    enum class Restart { None, ToLoader, ToMain };

    static constexpr uint32_t LoaderVersion = 0x01000000;
    static constexpr int SamplePeriodMs = 5;
    static constexpr int LogSamplePeriodMs = 10;
    static constexpr int MaxChartSamples = 599;
    static constexpr uint64_t MaxCatchUpMs = 600000;
    static constexpr int ChannelCount = 6;
    static constexpr int ShortMemTestMs = 4000;
    static constexpr int FullMemTestMs = 20000;

    explicit SimInstrument(SimClock* clock);

    // Report level. Both take the whole report (byte 0 = report ID), normally 65 bytes.
    Restart SetFeature(const uint8_t* report, std::size_t length);
    void GetFeature(uint8_t* report, std::size_t length);

    // Guise and restarts outside the command table (power cycling, the simulator window).
    bool InLoader() const { return inLoader_; }
    void RestartAsLoader();
    void RestartAsMain();

    // Measured signal. level < 0 keeps the signal's default level.
    void SetSignal(Signal signal, int level = -1);
    Signal CurrentSignal() const { return signal_; }
    void SetConstantPressure(int value);
    int CurrentPressure(); // signed value of the latest sample

    void SetBattery(int level);
    int Battery();
    void SetBatteryDrainMs(uint64_t ms); // 0 = no drain

    void SetFirmwareVersion(uint32_t version) { version_ = version; }
    uint32_t FirmwareVersion() const { return version_; }

    void SetSensorTable(int maker, const QList<uint32_t>& codes);
    QList<uint32_t> SensorTable(int maker) const;
    int SenseIndex() const { return senseIndex_; }
    int SenseMaker() const { return senseMaker_; }

    // Logs, as the instrument holds them.
    void SetCompressionLog(int channel, const QVector<uint16_t>& samples);
    void SetPressureLog(const QVector<uint16_t>& samples);
    QVector<uint16_t> CompressionLog(int channel) const;
    QVector<uint16_t> PressureLog() const { return pressureLog_; }
    void SetLogTimeMs(uint32_t ms) { logTimeMs_ = ms; }
    uint32_t LogTimeMs() const { return logTimeMs_; }
    int LogMode() const { return logMode_; }
    int RecordParam() const { return recordParam_; }
    int RecordState();
    void ClearLogs();
    // A faulty instrument: GetLogSize answers this many bytes whatever the log holds (the stream itself
    // stays as it is); nullopt answers the truth again.
    void SetLogSizeAnswer(std::optional<uint32_t> bytes) { logSizeAnswer_ = bytes; }

    void SetFlashState(bool usable) { flashUsable_ = usable; }
    void SetFlashType(uint8_t type) { flashType_ = type; }
    void InjectMemTestErrors(int count) { injectedErrors_ = count; }

    // The image proper (first L bytes) of the last completed upload.
    QByteArray LastUploadedImage() const { return uploadedImage_; }
    // An upload that does not take: the instrument comes back from every completed upload with this
    // version, whatever the image carried; nullopt takes the image's version again.
    void SetVersionAfterUpload(std::optional<uint32_t> version) { versionAfterUpload_ = version; }

private:
    enum class Record { Idle, Armed, Recording };

    void CatchUp();
    void TakeSample(uint64_t at);
    void Reading(int value);
    int SignalValue(uint64_t at) const;
    void Answer(const void* data, std::size_t size);
    template <typename T> void AnswerValue(T value) { Answer(&value, sizeof value); }
    Restart Command(uint8_t cmd, uint8_t sub, const uint8_t* payload);
    Restart LoaderReport(const uint8_t* data);
    void Read(uint8_t sub, const uint8_t* payload);
    void Write(uint8_t sub, const uint8_t* payload);
    void StopRecording();
    QVector<uint16_t>& SelectedLog();
    void MemTestState(uint8_t out[7]);
    uint32_t FlashCapacityBytes() const;
    void FillDemoLogs();

    SimClock* clock_;
    bool inLoader_ = false;
    uint32_t version_ = 0x01040000;

    QByteArray answer_;
    int answerPos_ = 0;

    uint64_t nextSampleAt_ = 0;
    int lastValue_ = 0;

    Signal signal_ = Signal::Compression;
    int level_ = 12;
    uint64_t signalStart_ = 0;

    int held_ = 0;
    bool heldValid_ = false;

    int batteryBase_ = 4;
    uint64_t batterySetAt_ = 0;
    uint64_t batteryDrainMs_ = 15 * 60 * 1000;

    std::array<QList<uint32_t>, 3> tables_; // by maker code; [0] unused
    int senseIndex_ = 1;
    int senseMaker_ = 1;

    bool chartRun_ = false;
    uint64_t chartStart_ = 0;
    QByteArray chart_;
    uint32_t chartReported_ = 0;

    int logMode_ = 1;
    uint32_t logTimeMs_ = 10000;
    std::optional<uint32_t> logSizeAnswer_;
    uint16_t startRange_ = 5;
    int cilIndex_ = 0;
    int recordParam_ = 0;
    Record record_ = Record::Idle;
    int recordMode_ = 1;
    int recordChannel_ = 0;
    QVector<uint16_t> recording_;
    std::array<QVector<uint16_t>, ChannelCount> compressionLog_;
    QVector<uint16_t> pressureLog_;
    int selectedMode_ = 1;
    int selectedChannel_ = 0;
    bool streaming_ = false;
    QByteArray stream_;
    int streamPos_ = 0;

    bool flashUsable_ = true;
    uint8_t flashType_ = 3;
    bool memTest_ = false;
    uint64_t memTestStart_ = 0;
    uint64_t memTestLength_ = 0;
    int injectedErrors_ = 0;
    int memTestErrors_ = 0;

    bool uploading_ = false;
    uint32_t uploadLength_ = 0;
    QByteArray uploadData_;
    QByteArray uploadedImage_;
    std::optional<uint32_t> versionAfterUpload_;
};
