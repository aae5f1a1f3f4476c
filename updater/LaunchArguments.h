// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the main program passes when it starts the updater: "-lxml <version file URL>" and
// "-name <product>", in either order.
struct LaunchArguments {
    QString versionUrl;
    QString productName;
};

// Reads the command line, program name first. Both pairs must be there with a value; one stray
// argument after them is tolerated, anything before them or a missing value is not.
std::optional<LaunchArguments> ReadLaunchArguments(const QStringList& argv);
