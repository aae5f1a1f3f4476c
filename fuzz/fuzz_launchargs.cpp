// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's command line: the input split at NUL bytes into arguments, program name first. The
// first two arguments that are not options also make the command line the main program passes, in
// both orders and with one stray argument after it, which must read back; with one in front it must not.

#include "fuzz/FuzzSupport.h"
#include "updater/LaunchArguments.h"

namespace {

bool IsOption(const QString& arg) {
    return arg == QLatin1String("-lxml") || arg == QLatin1String("-name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    QStringList argv;
    for (const QByteArray& part : bytes.split('\0'))
        argv << QString::fromUtf8(part);

    if (const std::optional<LaunchArguments> read = ReadLaunchArguments(argv))
        FUZZ_CHECK(!read->versionUrl.isEmpty() && !read->productName.isEmpty());

    const QString url = argv.value(1), name = argv.value(2);
    if (url.isEmpty() || name.isEmpty() || IsOption(url) || IsOption(name))
        return 0;
    const QString program = QStringLiteral("Vardo_Updater");
    const QStringList lxml{QStringLiteral("-lxml"), url}, pname{QStringLiteral("-name"), name};
    for (const QStringList& line :
         {QStringList{program} + lxml + pname, QStringList{program} + pname + lxml}) {
        for (const QStringList& full : {line, line + QStringList{name}}) {
            const std::optional<LaunchArguments> read = ReadLaunchArguments(full);
            FUZZ_CHECK(read && read->versionUrl == url && read->productName == name);
        }
        QStringList shifted = line;
        shifted.insert(1, url);
        FUZZ_CHECK(!ReadLaunchArguments(shifted));
    }
    return 0;
}
