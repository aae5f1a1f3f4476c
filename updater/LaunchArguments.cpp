// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/LaunchArguments.h"

// The walk the main program's callers have always relied on: the index runs over the whole command
// line (the program name at 0, never an option) but only while it is below the number of real
// arguments, and each option moves it onto its value. The two pairs leave it at exactly 5, with or
// without one argument after them; an argument in front shifts the pairs and leaves it at 6.
std::optional<LaunchArguments> ReadLaunchArguments(const QStringList& argv) {
    const qsizetype count = argv.size() - 1;
    LaunchArguments found;
    qsizetype i = 0;
    while (i < count) {
        if (argv.value(i) == QLatin1String("-lxml")) {
            found.versionUrl = argv.value(i + 1);
            ++i;
        }
        if (argv.value(i) == QLatin1String("-name")) {
            found.productName = argv.value(i + 1);
            ++i;
        }
        ++i;
    }
    // Four arguments that are no options also end at 5; without both values there is nothing to do.
    if (i != 5 || found.versionUrl.isEmpty() || found.productName.isEmpty())
        return std::nullopt;
    return found;
}
