// SPDX-License-Identifier: GPL-3.0-or-later
// The change-list writer on a damaged existing file: a file that is not a readable change list is left
// as it is; otherwise the new entry reads back and the entries of other versions stay.

#include "fuzz/FuzzSupport.h"
#include "update/HistoryFile.h"
#include "update/UpdateCheck.h"

#include <QDomDocument>

namespace {

// The names of the root's child elements, in order.
QStringList ChildNames(const QByteArray& xml) {
    QDomDocument doc;
    QStringList names;
    if (!doc.setContent(xml))
        return names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QByteArray input = fuzz::Bytes(data, size);
    const QString path = fuzz::Path(QStringLiteral("VardoVX_History.xml"));
    fuzz::WriteFile(path, input);
    constexpr uint32_t Version = 0x01040000;
    const QString text = QStringLiteral("Исправлено: отчёт сравнения & печать <PDF>.");

    const std::optional<QString> error = WriteHistoryEntry(path, Version, text);
    const QByteArray written = fuzz::ReadFile(path);
    if (error) {
        FUZZ_CHECK(written == input);
        return 0;
    }
    FUZZ_CHECK(ParseHistoryFile(written, Version) == text);
    // Every entry the file had is still there, in its order; the new one is added at the end when new.
    const QString name = QStringLiteral("Ver_%1").arg(Version);
    const QStringList before = ChildNames(input);
    const QStringList after = ChildNames(written);
    FUZZ_CHECK(after == before || (!before.contains(name) && after == before + QStringList{name}));
    return 0;
}
