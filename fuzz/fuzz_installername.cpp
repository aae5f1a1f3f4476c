// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's "__update" file on any content, in a folder of its own each time (the settings reader
// caches files by name), and the plain-name check on the input as a name: whatever comes back is a name
// that stays in its folder.

#include "fuzz/FuzzSupport.h"
#include "updater/InstallerName.h"

namespace {

void CheckPlain(const QString& name) {
    FUZZ_CHECK(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."));
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    FUZZ_CHECK(!name.contains(QChar(0)) && name != QLatin1String("__update"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static quint64 run = 0;
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString folder = fuzz::Path(QStringLiteral("update-%1").arg(++run));
    fuzz::WriteFile(QDir(folder).filePath(QStringLiteral("__update")), bytes);
    if (const std::optional<QString> name = InstallerFileName(folder)) {
        CheckPlain(*name);
        FUZZ_CHECK(IsPlainFileName(*name));
    }
    QDir(folder).removeRecursively();

    const QString asName = QString::fromUtf8(bytes);
    if (IsPlainFileName(asName))
        CheckPlain(asName);
    return 0;
}
