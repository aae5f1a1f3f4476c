// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <atomic>
#include <cstdint>

// The instrument's time base in milliseconds. Everything the simulated instrument does by itself
// (sampling, recording, battery drain, the memory test) is a function of this clock, so tests step it by
// hand instead of waiting.
class SimClock {
public:
    virtual ~SimClock() = default;
    // Milliseconds since an arbitrary start; never goes backwards. Safe to call from any thread.
    virtual uint64_t NowMs() const = 0;
};

// Wall-clock time since construction, for the running program.
class RealTimeClock : public SimClock {
public:
    RealTimeClock() { timer_.start(); }
    uint64_t NowMs() const override { return static_cast<uint64_t>(timer_.elapsed()); }

private:
    QElapsedTimer timer_;
};

// Time that moves only when told, for tests. Starts at 0.
class ManualClock : public SimClock {
public:
    uint64_t NowMs() const override { return now_.load(); }
    void Advance(uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<uint64_t> now_{0};
};
