// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator/SimInstrument.h"

#include "simulator/SimProtocol.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

using namespace SimProtocol;

namespace {

// Every read hands out this many answer bytes.
constexpr int AnswerBytes = ReportDataBytes;

// One compression cycle in the simulated engine is 10 s: the first CrankingMs of each cycle crank
// and the rest are silent, with one stroke every StrokeMs while cranking.
constexpr uint64_t CompressionCycleMs = 10000;
constexpr uint64_t CrankingMs = 6000;
constexpr uint64_t StrokeMs = 480;

// Constant and None fall to 0 here; SetSignal only uses this when the caller passes a negative
// level.
int DefaultLevel(SimInstrument::Signal signal) {
    switch (signal) {
    case SimInstrument::Signal::Compression:
        return 12;
    case SimInstrument::Signal::RailPressure:
        return 800;
    case SimInstrument::Signal::Vacuum:
        return 65;
    default:
        return 0;
    }
}

// A unit sine with a period of periodMs; for example, Wave(t, 40) repeats every 40 ms, which is
// the 25 Hz ripple of the rail pressure.
double Wave(uint64_t t, double periodMs) {
    return std::sin(2.0 * std::numbers::pi * static_cast<double>(t) / periodMs);
}

// Cranking engine seen by a compression gauge: strokes whose peaks build up towards the level.
int CompressionValue(uint64_t t, int level) {
    // For example, t = 6500 gives cycle 6500, which is at or past CrankingMs, so the engine rests
    // and the value is 0.
    const uint64_t cycle = t % CompressionCycleMs;
    if (cycle >= CrankingMs)
        return 0;
    // For example, t = 1200 gives stroke 2 and x = 0.5, the middle of the stroke, where the pulse
    // is 1. With level 12 the peak is 12 × (1 − 0.55³) ≈ 10.0, so the value is 10.
    const uint64_t stroke = cycle / StrokeMs;
    const double x = static_cast<double>(cycle % StrokeMs) / StrokeMs;
    const double peak = level * (1.0 - std::pow(0.55, static_cast<double>(stroke + 1)));
    // The raised cosine taken to the fourth power keeps each pulse narrow and at 0 at both ends of
    // the stroke.
    const double pulse = std::pow((1.0 - std::cos(2.0 * std::numbers::pi * x)) / 2.0, 4);
    return static_cast<int>(std::lround(peak * pulse));
}

uint16_t PressureWord(int value) {
    // The sign goes into bit 15 and the magnitude is clamped to 15 bits. For example, −65 becomes
    // 0x8000 | 65, and 40000 becomes 0x7FFF.
    const int magnitude = std::min(std::abs(value), 0x7FFF);
    return static_cast<uint16_t>(value < 0 ? 0x8000 | magnitude : magnitude);
}

int DecodeWord(uint16_t word) {
    // This is the inverse of PressureWord for magnitudes up to 0x7FFF; 0x8000 decodes to 0.
    return (word & 0x8000) ? -(word & 0x7FFF) : word;
}

// Chart and log samples are unsigned, so they take the magnitude clamped to 16 bits and drop the
// sign.
uint16_t Magnitude(int value) {
    return static_cast<uint16_t>(std::min(std::abs(value), 0xFFFF));
}

// The range goes in bits 0..15, the unit in 16..23 and the maker in 24..31.
uint32_t SensorCode(uint16_t range, uint8_t unit, uint8_t maker) {
    return range | uint32_t(unit) << 16 | uint32_t(maker) << 24;
}

// Each sample becomes two little-endian bytes, in order, so the byte count is always twice the
// sample count.
QByteArray LogBytes(const QVector<uint16_t>& samples) {
    QByteArray bytes(samples.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < samples.size(); ++i)
        qToLittleEndian<uint16_t>(samples[i], bytes.data() + 2 * i);
    return bytes;
}

uint16_t Largest(const QVector<uint16_t>& samples) {
    // An empty log reports 0 as its largest sample.
    return samples.isEmpty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

} // namespace

SimInstrument::SimInstrument(SimClock* clock) : clock_(clock) {
    const uint64_t now = clock_->NowMs();
    // This rounds the first sample time up to the SamplePeriodMs grid. For example, now = 7 gives
    // 10, and now = 10 stays 10.
    nextSampleAt_ = (now + SamplePeriodMs - 1) / SamplePeriodMs * SamplePeriodMs;
    signalStart_ = now;
    batterySetAt_ = now;
    // Entry 0 the vacuum sensor (100 kPa), then the pressure sensors in bar.
    const auto table = [](uint8_t maker, std::initializer_list<uint16_t> barRanges) {
        // Entry 0 is always the vacuum sensor with unit 0; each range in the list follows it with
        // unit 1.
        QList<uint32_t> codes{SensorCode(100, 0, maker)};
        for (const uint16_t range : barRanges)
            codes << SensorCode(range, 1, maker);
        return codes;
    };
    tables_[MakerBosch] = table(MakerBosch, {25, 1600, 1800, 2200});
    tables_[MakerDenso] = table(MakerDenso, {25, 1800, 2000, 2500});
    // This runs after the tables are built, so that the instrument starts with logs already
    // present.
    FillDemoLogs();
}

// A compression test of a four-cylinder engine with one weak cylinder, so that reading the device log
// shows something without recording first.
void SimInstrument::FillDemoLogs() {
    // Cylinder 3 plateaus lower than the others and is the weak one.
    const int plateaus[] = {12, 12, 11, 8};
    // With the default log time of 10000 ms, this gives 1000 samples per channel.
    const uint32_t count = logTimeMs_ / LogSamplePeriodMs;
    for (int channel = 0; channel < 4; ++channel) {
        QVector<uint16_t>& log = compressionLog_[channel];
        log.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            log[i] = Magnitude(CompressionValue(uint64_t(i) * LogSamplePeriodMs, plateaus[channel]));
    }
}

// ---- time ----

void SimInstrument::CatchUp() {
    const uint64_t now = clock_->NowMs();
    // Catching up is bounded. For example, with now = 700000 and nextSampleAt_ = 0, sampling
    // restarts at 100000, and only the last 600000 ms are sampled (120000 samples).
    if (now > nextSampleAt_ + MaxCatchUpMs)
        nextSampleAt_ = (now - MaxCatchUpMs) / SamplePeriodMs * SamplePeriodMs;
    while (nextSampleAt_ <= now) {
        // Samples are taken in time order, so the held maximum, chart and recording see the same
        // sequence they would have seen live.
        TakeSample(nextSampleAt_);
        nextSampleAt_ += SamplePeriodMs;
    }
}

int SimInstrument::SignalValue(uint64_t at) const {
    // A sample time before the signal start counts as time 0, so a freshly set signal starts at
    // its beginning.
    const uint64_t t = at > signalStart_ ? at - signalStart_ : 0;
    switch (signal_) {
    case Signal::Compression:
        return CompressionValue(t, level_);
    case Signal::RailPressure:
        return static_cast<int>(std::lround(level_ * (1.0 + 0.02 * Wave(t, 40) + 0.01 * Wave(t, 1300))));
    case Signal::Vacuum:
        // The vacuum reading is negative: its magnitude is the level plus ±3 of pulsation.
        return -static_cast<int>(std::lround(level_ + 3.0 * Wave(t, 37)));
    case Signal::Constant:
        return level_;
    case Signal::None:
        break;
    }
    return 0;
}

void SimInstrument::TakeSample(uint64_t at) {
    const int value = SignalValue(at);
    // Every 5 ms sample updates the live value and the held maximum, whether or not a chart or
    // recording is running.
    Reading(value);

    // Samples dated before chartStart_ are skipped, because the subtraction below would otherwise
    // wrap around.
    if (chartRun_ && at >= chartStart_) {
        uint8_t sample[8];
        qToLittleEndian<uint32_t>(Magnitude(value), sample);
        qToLittleEndian<uint32_t>(static_cast<uint32_t>(at - chartStart_), sample + 4);
        chart_.append(reinterpret_cast<const char*>(sample), sizeof sample);
        // When the buffer overflows, the oldest whole 8-byte samples are removed, leaving 599 × 8
        // = 4792 bytes.
        if (chart_.size() > MaxChartSamples * 8)
            chart_.remove(0, chart_.size() - MaxChartSamples * 8);
    }

    // Logs take only samples on the 10 ms grid, which is every second 5 ms sample.
    if (record_ == Record::Idle || at % LogSamplePeriodMs != 0)
        return;
    if (record_ == Record::Armed) {
        // The comparison uses the unsigned pressure word, so any negative sample (bit 15 set, for
        // example −1 as 0x8001) clears a start range of 5 and starts the recording.
        if (PressureWord(value) <= startRange_)
            return;
        record_ = Record::Recording;
        // The triggering sample is the first one appended to the fresh recording.
        recording_.clear();
    }
    recording_.append(Magnitude(value));
    if (recordMode_ == 1) {
        // With a log time of 10000 ms, 1000 samples end the recording. A log time under 10 ms
        // still asks for 1 sample.
        const int wanted = std::max<int>(1, logTimeMs_ / LogSamplePeriodMs);
        if (recording_.size() >= wanted) {
            // The channel and mode latched at arming decide where the samples go, so changing the
            // cylinder index during a recording does not move it.
            compressionLog_[recordChannel_] = recording_;
            recording_.clear();
            record_ = Record::Idle;
        }
    } else if (uint64_t(recording_.size() + 1) * 2 > FlashCapacityBytes()) {
        StopRecording();
    }
}

void SimInstrument::Reading(int value) {
    lastValue_ = value;
    // A later sample replaces the held value only if its magnitude is strictly larger; on ties the
    // earlier sign stays.
    if (!heldValid_ || std::abs(value) > std::abs(held_)) {
        held_ = value;
        heldValid_ = true;
    }
}

// ---- reports ----

void SimInstrument::Answer(const void* data, std::size_t size) {
    answer_ = QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
    // A new answer is read from its start; anything left of the previous answer is lost.
    answerPos_ = 0;
}

SimInstrument::Restart SimInstrument::SetFeature(const uint8_t* report, std::size_t length) {
    // Copying into a zeroed full-length buffer lets a short report read as if it were padded with
    // zeros.
    uint8_t r[ReportLength] = {};
    std::memcpy(r, report, std::min<std::size_t>(length, ReportLength));
    CatchUp();
    if (inLoader_)
        return LoaderReport(r + 1);
    // The main firmware takes no bulk data; a report without the marker is not a command.
    if (r[1] != Marker)
        return Restart::None;
    answer_.clear();
    answerPos_ = 0;
    // Any command ends a running log stream and drops an unread answer.
    streaming_ = false;
    return Command(r[2], r[3], r + 4);
}

void SimInstrument::GetFeature(uint8_t* report, std::size_t length) {
    uint8_t r[ReportLength] = {};
    CatchUp();
    if (answerPos_ < answer_.size()) {
        const int n = std::min<int>(AnswerBytes, answer_.size() - answerPos_);
        std::memcpy(r + 1, answer_.constData() + answerPos_, n);
        // The position moves by a full 64 bytes even when fewer were left, so the next read finds
        // the answer used up.
        answerPos_ += AnswerBytes;
    } else if (streaming_ && streamPos_ < stream_.size()) {
        const int n = std::min<int>(LogBlockData, stream_.size() - streamPos_);
        std::memcpy(r + 1, stream_.constData() + streamPos_, n);
        streamPos_ += n;
        // Byte 64 is the stream status. Bytes 1..63 carry up to 63 log bytes, with zeros after the
        // last one.
        r[1 + LogBlockData] = 1;
    }
    // Anything else, the end of a log stream included, reads as zeros: status 0, no data.
    std::memcpy(report, r, std::min<std::size_t>(length, ReportLength));
}

SimInstrument::Restart SimInstrument::Command(uint8_t cmd, uint8_t sub, const uint8_t* payload) {
    switch (cmd) {
    case CmdDeviceId:
        // Device id, version and the loader entry answer only with sub 0; any other sub is ignored
        // and answers nothing.
        if (sub == 0)
            AnswerValue<uint16_t>(qToLittleEndian<uint16_t>(MainDeviceId));
        break;
    case CmdGet:
        Read(sub, payload);
        break;
    case CmdSet:
        Write(sub, payload);
        break;
    case CmdEnterLoader:
        if (sub == 0) {
            RestartAsLoader();
            // The instrument's state has already switched to the loader here; the return value
            // tells the bus to show the device leaving and coming back.
            return Restart::ToLoader;
        }
        break;
    case CmdVersion:
        if (sub == 0)
            AnswerValue<uint32_t>(qToLittleEndian<uint32_t>(version_));
        break;
    default:
        break;
    }
    return Restart::None;
}

void SimInstrument::Read(uint8_t sub, const uint8_t* payload) {
    switch (sub) {
    case GetPressure:
        AnswerValue<uint16_t>(qToLittleEndian(PressureWord(lastValue_)));
        break;
    case GetPressureMax: {
        uint8_t out[3];
        qToLittleEndian<uint16_t>(heldValid_ ? PressureWord(held_) : 0, out);
        out[2] = heldValid_ ? 0xF0 : 0x00;
        Answer(out, sizeof out);
        break;
    }
    case GetSenseIndex:
        AnswerValue<uint8_t>(static_cast<uint8_t>(senseIndex_));
        break;
    case GetBattery:
        AnswerValue<uint8_t>(static_cast<uint8_t>(Battery()));
        break;
    case GetSenseMaker:
        AnswerValue<uint8_t>(static_cast<uint8_t>(senseMaker_));
        break;
    case GetGraficSize:
        // The size handed out is remembered, so that the following GetGraficData gives exactly
        // these bytes even if more samples arrive in between.
        chartReported_ = static_cast<uint32_t>(chart_.size());
        AnswerValue<uint32_t>(qToLittleEndian(chartReported_));
        break;
    case GetGraficData: {
        // This is bounded by what the buffer still holds, so a chart restarted in between cannot
        // read past its end.
        const int n = std::min<int>(static_cast<int>(chartReported_), chart_.size());
        Answer(chart_.constData(), n);
        chart_.remove(0, n);
        chartReported_ = 0;
        break;
    }
    case GetLogSize:
        // The size is taken from the currently selected log, unless a fixed answer has been set.
        AnswerValue<uint32_t>(qToLittleEndian<uint32_t>(logSizeAnswer_.value_or(SelectedLog().size() * 2)));
        break;
    case StartLogRead:
        stream_ = LogBytes(SelectedLog());
        streamPos_ = 0;
        streaming_ = true;
        break;
    case GetLogMode:
        AnswerValue<uint8_t>(static_cast<uint8_t>(logMode_));
        break;
    case GetBoschList:
    case GetDensoList: {
        // The sub chooses between the two maker tables; each code is four little-endian bytes.
        const QList<uint32_t>& table = tables_[sub == GetBoschList ? MakerBosch : MakerDenso];
        QByteArray out(table.size() * 4, Qt::Uninitialized);
        for (int i = 0; i < table.size(); ++i)
            qToLittleEndian<uint32_t>(table[i], out.data() + 4 * i);
        Answer(out.constData(), out.size());
        break;
    }
    case GetBoschCount:
    case GetDensoCount:
        AnswerValue<uint8_t>(
            static_cast<uint8_t>(tables_[sub == GetBoschCount ? MakerBosch : MakerDenso].size()));
        break;
    case GetLogTime: {
        // A mode other than 1 or 2 answers 0 and leaves the selected log unchanged.
        const int mode = payload[0];
        uint32_t ms = 0;
        if (mode == 1 || mode == 2)
            selectedMode_ = mode;
        if (mode == 1)
            ms = logTimeMs_;
        else if (mode == 2)
            ms = static_cast<uint32_t>(pressureLog_.size()) * LogSamplePeriodMs;
        AnswerValue<uint32_t>(qToLittleEndian(ms));
        break;
    }
    case GetStartRange:
        AnswerValue<uint16_t>(qToLittleEndian(startRange_));
        break;
    case GetRecordState:
        AnswerValue<uint8_t>(static_cast<uint8_t>(RecordState()));
        break;
    case GetCilIndex:
        AnswerValue<uint8_t>(static_cast<uint8_t>(cilIndex_));
        break;
    case GetLogPressureMax: {
        const int mode = payload[0];
        uint16_t max = 0;
        if (mode == 1 || mode == 2) {
            selectedMode_ = mode;
            max = Largest(SelectedLog());
        }
        AnswerValue<uint16_t>(qToLittleEndian(max));
        break;
    }
    case GetFlashState:
        AnswerValue<uint8_t>(flashUsable_ ? 1 : 0);
        break;
    case GetMemTestState: {
        uint8_t out[7];
        MemTestState(out);
        Answer(out, sizeof out);
        break;
    }
    case GetFlashType:
        AnswerValue<uint8_t>(flashType_);
        break;
    default:
        break;
    }
}

void SimInstrument::Write(uint8_t sub, const uint8_t* payload) {
    switch (sub) {
    case SetPressureMax: {
        const uint16_t word = qFromLittleEndian<uint16_t>(payload);
        held_ = DecodeWord(word);
        // A word of 0 marks the held value as unset, which makes status 0x00 until the next
        // sample.
        heldValid_ = word != 0;
        break;
    }
    case SetSenseIndex:
        if (payload[0] < tables_[senseMaker_].size())
            senseIndex_ = payload[0];
        break;
    case SetSenseMaker:
        if (payload[0] == MakerBosch || payload[0] == MakerDenso) {
            senseMaker_ = payload[0];
            // The index is clamped into the new table; an empty table gives index 0.
            senseIndex_ = std::clamp<int>(senseIndex_, 0, std::max<int>(0, tables_[senseMaker_].size() - 1));
        }
        break;
    case SetGraficRun:
        chartRun_ = payload[0] != 0;
        chart_.clear();
        chartReported_ = 0;
        // Chart time restarts now, whether the chart is being started or stopped.
        chartStart_ = clock_->NowMs();
        break;
    case SetLogChannel:
        if (payload[0] < ChannelCount) {
            selectedChannel_ = payload[0];
            selectedMode_ = 1;
        }
        break;
    case SetStartRange:
        startRange_ = qFromLittleEndian<uint16_t>(payload);
        break;
    case SetLogTime: {
        const uint32_t ms = qFromLittleEndian<uint32_t>(payload);
        // Setting the same log time again keeps the logs; only a change discards them.
        if (ms != logTimeMs_) {
            if (recordMode_ == 1)
                record_ = Record::Idle;
            logTimeMs_ = ms;
            for (auto& channel : compressionLog_)
                channel.clear();
        }
        break;
    }
    case SetRecord: {
        // The memory test counts as running only until its length has passed on the clock, so
        // recording is allowed again after it ends.
        const bool testing = memTest_ && clock_->NowMs() - memTestStart_ < memTestLength_;
        if (record_ != Record::Idle) {
            // Any SetRecord while armed or recording stops it, whatever its payload.
            StopRecording();
        } else if (payload[0] != 0 && flashUsable_ && !testing) {
            record_ = Record::Armed;
            // The mode and the cylinder index are latched here; TakeSample and StopRecording use
            // these copies from now on.
            recordMode_ = logMode_;
            recordChannel_ = cilIndex_;
        }
        break;
    }
    case SetLogMode:
        if ((payload[0] == 1 || payload[0] == 2) && payload[0] != logMode_) {
            // A mode change discards a running or armed recording together with all logs.
            record_ = Record::Idle;
            ClearLogs();
            logMode_ = payload[0];
            selectedMode_ = logMode_;
        }
        break;
    case SetCilIndex:
        if (payload[0] < ChannelCount)
            cilIndex_ = payload[0];
        break;
    case ClearLog:
        record_ = Record::Idle;
        ClearLogs();
        break;
    case SetRecordParam:
        recordParam_ = payload[0];
        break;
    case StartMemTest:
        memTest_ = true;
        memTestStart_ = clock_->NowMs();
        // A nonzero payload selects the short test.
        memTestLength_ = payload[0] ? ShortMemTestMs : FullMemTestMs;
        // With flash type 0 the test always finds exactly one error; otherwise it finds the
        // injected count.
        memTestErrors_ = flashType_ == 0 ? 1 : injectedErrors_;
        record_ = Record::Idle;
        ClearLogs();
        break;
    default:
        break;
    }
}

SimInstrument::Restart SimInstrument::LoaderReport(const uint8_t* data) {
    if (uploading_) {
        // Each report adds its 64 data bytes, whatever they contain, so the image is counted in
        // bytes and not in reports.
        uploadData_.append(reinterpret_cast<const char*>(data), AnswerBytes);
        const qsizetype total =
            (qsizetype(uploadLength_) + FirmwareBlock - 1) / FirmwareBlock * FirmwareBlock;
        if (uploadData_.size() < total)
            return Restart::None;
        const qsizetype length = uploadLength_;
        uploadedImage_ = uploadData_.left(length);
        // The version is located after the image. For example, L = 1000 leaves 24 bytes after the
        // image, so the version is at offset 1000. L = 1022 leaves 2, so the last 4 image bytes at
        // offset 1018 are used instead.
        const char* version = total - length >= 4 ? uploadData_.constData() + length
                              : length >= 4       ? uploadData_.constData() + length - 4
                                                  : nullptr;
        if (versionAfterUpload_)
            version_ = *versionAfterUpload_;
        else if (version)
            version_ = qFromLittleEndian<uint32_t>(version);
        RestartAsMain();
        return Restart::ToMain;
    }
    // Outside an upload, a loader report without the marker is ignored and leaves any waiting
    // answer in place.
    if (data[0] != Marker)
        return Restart::None;
    answer_.clear();
    answerPos_ = 0;
    switch (data[1]) {
    case CmdDeviceId:
        if (data[2] == 0)
            AnswerValue<uint16_t>(qToLittleEndian<uint16_t>(LoaderDeviceId));
        break;
    case CmdFirmwareLoad: {
        // Length 0 does not start an upload, so the loader stays in command mode.
        const uint32_t length = qFromLittleEndian<uint32_t>(data + 2);
        if (length > 0) {
            uploading_ = true;
            uploadLength_ = length;
            uploadData_.clear();
        }
        break;
    }
    case CmdVersion:
        if (data[2] == 0)
            AnswerValue<uint32_t>(qToLittleEndian<uint32_t>(LoaderVersion));
        break;
    default:
        break;
    }
    return Restart::None;
}

// ---- state ----

void SimInstrument::RestartAsLoader() {
    CatchUp();
    // Stopping here keeps a pressure recording as the pressure log and discards an unfinished
    // compression channel.
    StopRecording();
    chartRun_ = false;
    chart_.clear();
    chartReported_ = 0;
    memTest_ = false;
    streaming_ = false;
    answer_.clear();
    answerPos_ = 0;
    uploading_ = false;
    uploadData_.clear();
    inLoader_ = true;
}

void SimInstrument::RestartAsMain() {
    CatchUp();
    inLoader_ = false;
    uploading_ = false;
    uploadData_.clear();
    answer_.clear();
    answerPos_ = 0;
    // After the instrument comes back, the held maximum starts over, reading status 0x00 until the
    // next sample.
    heldValid_ = false;
    held_ = 0;
}

void SimInstrument::StopRecording() {
    // Only a pressure recording survives a stop; an unfinished compression channel is dropped, and
    // its old log stays as it was.
    if (record_ == Record::Recording && recordMode_ == 2)
        pressureLog_ = recording_;
    recording_.clear();
    record_ = Record::Idle;
}

QVector<uint16_t>& SimInstrument::SelectedLog() {
    return selectedMode_ == 2 ? pressureLog_ : compressionLog_[selectedChannel_];
}

void SimInstrument::MemTestState(uint8_t out[7]) {
    std::memset(out, 0, 7);
    if (!memTest_)
        return;
    int progress = 100;
    int errors = memTestErrors_;
    int operation = 2;
    bool running = false;
    if (flashType_ != 0) {
        // Progress is taken from the clamped elapsed time. For example, in the full 20 s test with
        // 4 injected errors at 15 s, progress is 75, errors is 4 × 5000 / 10000 = 2 and the
        // operation is 1 (verifying).
        const uint64_t elapsed = std::min(clock_->NowMs() - memTestStart_, memTestLength_);
        const uint64_t half = memTestLength_ / 2;
        running = elapsed < memTestLength_;
        progress = static_cast<int>(elapsed * 100 / memTestLength_);
        errors = elapsed <= half
                     ? 0
                     : static_cast<int>(memTestErrors_ * (elapsed - half) / (memTestLength_ - half));
        operation = running ? (elapsed < half ? 0 : 1) : (errors > 0 ? 2 : 1);
    }
    out[0] = running ? 1 : 0;
    out[1] = static_cast<uint8_t>(operation);
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(progress), out + 2);
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(errors), out + 4);
}

uint32_t SimInstrument::FlashCapacityBytes() const {
    if (flashType_ == 0 || flashType_ > 6)
        return 0;
    // Type 1 gives 256 KiB, and each step doubles it up to 8 MiB for type 6. A capacity of 0 makes
    // a pressure recording stop at its first sample.
    return (256u * 1024u) << (flashType_ - 1);
}

void SimInstrument::SetSignal(Signal signal, int level) {
    CatchUp();
    signal_ = signal;
    // A negative level takes the signal's default, so SetSignal(Compression) gives level 12.
    level_ = level >= 0 ? level : DefaultLevel(signal);
    signalStart_ = clock_->NowMs();
}

void SimInstrument::SetConstantPressure(int value) {
    CatchUp();
    signal_ = Signal::Constant;
    level_ = value;
    signalStart_ = clock_->NowMs();
    // A hand-set pressure shows at once, not only from the next sample on.
    Reading(value);
}

int SimInstrument::CurrentPressure() {
    CatchUp();
    return lastValue_;
}

void SimInstrument::SetBattery(int level) {
    batteryBase_ = std::clamp(level, 0, 4);
    batterySetAt_ = clock_->NowMs();
}

int SimInstrument::Battery() {
    if (batteryDrainMs_ == 0)
        return batteryBase_;
    // Whole drain intervals since the last set lower the level. For example, with base 4 and a 15
    // min drain, 40 min later drained is 2, so the level is 2.
    const uint64_t drained = (clock_->NowMs() - batterySetAt_) / batteryDrainMs_;
    return drained >= uint64_t(batteryBase_) ? 0 : batteryBase_ - static_cast<int>(drained);
}

void SimInstrument::SetBatteryDrainMs(uint64_t ms) {
    // The levels already drained are folded into the base before the rate changes, so the level
    // does not jump.
    batteryBase_ = Battery();
    batterySetAt_ = clock_->NowMs();
    batteryDrainMs_ = ms;
}

void SimInstrument::SetSensorTable(int maker, const QList<uint32_t>& codes) {
    if (maker != MakerBosch && maker != MakerDenso)
        return;
    tables_[maker] = codes;
    if (maker == senseMaker_)
        senseIndex_ = std::clamp<int>(senseIndex_, 0, std::max<int>(0, codes.size() - 1));
}

QList<uint32_t> SimInstrument::SensorTable(int maker) const {
    return maker == MakerBosch || maker == MakerDenso ? tables_[maker] : QList<uint32_t>();
}

void SimInstrument::SetCompressionLog(int channel, const QVector<uint16_t>& samples) {
    if (channel >= 0 && channel < ChannelCount)
        compressionLog_[channel] = samples;
}

void SimInstrument::SetPressureLog(const QVector<uint16_t>& samples) {
    pressureLog_ = samples;
}

QVector<uint16_t> SimInstrument::CompressionLog(int channel) const {
    return channel >= 0 && channel < ChannelCount ? compressionLog_[channel] : QVector<uint16_t>();
}

int SimInstrument::RecordState() {
    CatchUp();
    // The record state maps to 0 for idle, 1 for armed and 2 for recording.
    return record_ == Record::Idle ? 0 : record_ == Record::Armed ? 1 : 2;
}

void SimInstrument::ClearLogs() {
    for (auto& channel : compressionLog_)
        channel.clear();
    pressureLog_.clear();
    // A recording in progress loses its samples too, but its state is left to the caller.
    recording_.clear();
}
