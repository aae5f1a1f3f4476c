// SPDX-License-Identifier: GPL-3.0-or-later
// vardo-uhid-instrument: the simulated instrument as a HID device of the running kernel, through
// /dev/uhid. The real program (without --simulate) and the hidraw backend then see it like the
// instrument on the USB: enumerated by udev, its report descriptor in sysfs, its feature reports through
// the hidraw ioctls, and its restarts as boot loader or main firmware as a removal and an arrival.
#include "simulator/SimClock.h"
#include "simulator/SimInstrument.h"
#include "simulator/SimProtocol.h"
#include "simulator/uhid/UhidDevice.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// A real instrument needs a moment to drop off the bus after acknowledging the report that restarts it;
// destroying the device at once would also fail that very transfer on the host.
constexpr int RestartDelayMs = 100;

struct Options {
    bool loader = false;
    bool shortReport = false;
    bool verbose = false;
};

struct Counts {
    int opens = 0;
    int sets = 0;
    int gets = 0;
    int restarts = 0;
};

const char* Me = "vardo-uhid-instrument";

void Usage(FILE* to) {
    std::fprintf(
        to,
        "usage: %s [--loader] [--short-report] [--verbose]\n"
        "Presents the simulated instrument (USB %04x:%04x) through /dev/uhid until SIGINT or SIGTERM.\n"
        "  --loader        start as the boot loader instead of the main firmware\n"
        "  --short-report  a 64-byte feature report instead of 65 (a device the program must skip)\n"
        "  --verbose       log every request of the kernel\n",
        Me, SimProtocol::VendorId, SimProtocol::ProductId);
}

UhidDevice::Identity IdentityFor(const Options& options, bool loader) {
    UhidDevice::Identity identity;
    identity.name = loader ? "Vardo VX1 boot loader (simulated)" : "Vardo VX1 (simulated)";
    identity.phys = options.shortReport ? "vardo-uhid/short" : "vardo-uhid/instrument";
    identity.vendorId = SimProtocol::VendorId;
    identity.productId = SimProtocol::ProductId;
    identity.version = 0x0100;
    // The short variant leaves out one data byte, so that only its report length gives it away.
    const int dataBytes = SimProtocol::ReportDataBytes - (options.shortReport ? 1 : 0);
    identity.reportDescriptor = FeatureOnlyDescriptor(static_cast<uint8_t>(dataBytes));
    return identity;
}

// Waits for ms, or less when a stop signal comes; true when it came.
bool StopDuring(int signalFd, int ms) {
    pollfd p{signalFd, POLLIN, 0};
    while (true) {
        const int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--loader")
            options.loader = true;
        else if (arg == "--short-report")
            options.shortReport = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    std::setvbuf(stderr, nullptr, _IOLBF, 0);

    // Stop signals arrive as readable data, so that they are seen between two requests and the device is
    // always destroyed in an orderly way.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::fprintf(stderr, "%s: signalfd: %s\n", Me, std::strerror(errno));
        return 1;
    }

    RealTimeClock clock;
    SimInstrument instrument(&clock);
    if (options.loader)
        instrument.RestartAsLoader();
    const std::size_t reportLength = SimProtocol::ReportLength - (options.shortReport ? 1 : 0);

    UhidDevice device;
    if (!device.Create(IdentityFor(options, instrument.InLoader()))) {
        std::fprintf(stderr, "%s: %s (needs the uhid module and access to /dev/uhid, e.g. as root)\n", Me,
                     device.Error().c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: created as %s, feature report %zu bytes\n", Me,
                 instrument.InLoader() ? "boot loader" : "main firmware", reportLength);

    Counts counts;
    int rc = 0;
    bool stop = false;
    while (!stop) {
        pollfd fds[2] = {{device.Descriptor(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "%s: poll: %s\n", Me, std::strerror(errno));
            rc = 1;
            break;
        }
        if (fds[1].revents & POLLIN)
            break;
        if (!(fds[0].revents & (POLLIN | POLLERR | POLLHUP)))
            continue;
        const UhidDevice::Request request = device.Read();
        SimInstrument::Restart restart = SimInstrument::Restart::None;
        bool replied = true;
        switch (request.kind) {
        case UhidDevice::Request::None:
            std::fprintf(stderr, "%s: %s\n", Me, device.Error().c_str());
            rc = 1;
            stop = true;
            break;
        case UhidDevice::Request::Open:
            ++counts.opens;
            if (options.verbose)
                std::fprintf(stderr, "%s: opened\n", Me);
            break;
        case UhidDevice::Request::SetFeature: {
            ++counts.sets;
            // The instrument has one feature report and no report IDs: anything else is refused like a
            // stalled control transfer.
            const bool ours = request.feature && request.reportNumber == 0 && !request.data.empty();
            if (ours)
                restart = instrument.SetFeature(request.data.data(), request.data.size());
            if (options.verbose)
                std::fprintf(stderr, "%s: set %zu bytes %02x %02x %02x %02x%s\n", Me, request.data.size(),
                             request.data.size() > 0 ? request.data[0] : 0,
                             request.data.size() > 1 ? request.data[1] : 0,
                             request.data.size() > 2 ? request.data[2] : 0,
                             request.data.size() > 3 ? request.data[3] : 0, ours ? "" : " refused");
            replied = device.ReplySet(request.id, ours ? 0 : EIO);
            break;
        }
        case UhidDevice::Request::GetFeature: {
            ++counts.gets;
            uint8_t report[SimProtocol::ReportLength] = {};
            const bool ours = request.feature && request.reportNumber == 0;
            if (ours)
                instrument.GetFeature(report, reportLength);
            if (options.verbose)
                std::fprintf(stderr, "%s: get%s\n", Me, ours ? "" : " refused");
            replied = device.ReplyGet(request.id, ours ? 0 : EIO, report, reportLength);
            break;
        }
        default:
            break;
        }
        if (!replied) {
            std::fprintf(stderr, "%s: %s\n", Me, device.Error().c_str());
            rc = 1;
            break;
        }
        if (restart != SimInstrument::Restart::None) {
            // The instrument leaves the bus and comes back in its other guise: a new device for the kernel.
            ++counts.restarts;
            std::fprintf(stderr, "%s: restarting as %s\n", Me,
                         restart == SimInstrument::Restart::ToLoader ? "boot loader" : "main firmware");
            if (StopDuring(signalFd, RestartDelayMs))
                break;
            device.Destroy();
            if (!device.Create(IdentityFor(options, instrument.InLoader()))) {
                std::fprintf(stderr, "%s: %s\n", Me, device.Error().c_str());
                rc = 1;
                break;
            }
        }
    }
    device.Destroy();
    // The summary is part of the interface: the virtual-machine test reads it to see which device the
    // program talked to.
    std::fprintf(stderr, "%s: destroyed; opens=%d sets=%d gets=%d restarts=%d\n", Me, counts.opens,
                 counts.sets, counts.gets, counts.restarts);
    return rc;
}
