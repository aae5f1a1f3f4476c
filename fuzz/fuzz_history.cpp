// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement history on any content, where the program keeps it (files/logs/history/): reading
// the entries, the counter, the dates and their groups; then renumbering, deleting and adding on the
// same file. A file that cannot be parsed is set aside whole as ".bad"; a readable one stays readable
// after every change with its entries in place; a delete removes one entry and no folder but that
// entry's measurement folder.

#include "core/ProgramFolder.h"
#include "fuzz/FuzzSupport.h"
#include "logs/XmlFunction.h"

#include <QDomDocument>

#include <limits>

namespace {

std::optional<QList<HistoryEntry>> Entries(const QString& file) {
    try {
        return HistoryReadEntries(file);
    } catch (const HistoryError&) {
        return std::nullopt;
    }
}

QStringList Folders(const QList<HistoryEntry>& entries) {
    QStringList folders;
    for (const HistoryEntry& entry : entries)
        folders << entry.folder;
    return folders;
}

// Measurements that no entry names: a damaged history must not take them with it.
const QStringList Bystanders{QStringLiteral("files/logs/compres/01012020101010/1.cprs"),
                             QStringLiteral("files/logs/pressure/01012020101010/Pressure.pres"),
                             QStringLiteral("files/logs/history/pressure.xml")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QString program = fuzz::Path(QStringLiteral("program"));
    static const bool folderSet = (SetProgramFolder(program), true);
    (void)folderSet;
    const QDir root(program);
    const QString file = root.filePath(QStringLiteral("files/logs/history/compress.xml"));
    const QString bad = file + QStringLiteral(".bad");
    const QByteArray input = fuzz::Bytes(data, size);
    QFile::remove(bad);
    fuzz::WriteFile(file, input);
    for (const QString& bystander : Bystanders)
        fuzz::WriteFile(root.filePath(bystander), "kept");

    QDomDocument probe;
    const bool parses =
        probe.setContent(input) && probe.documentElement().tagName() == QLatin1String("LogHistory");
    const bool markup = parses && fuzz::HasMarkupInText(probe);
    const auto folders = [markup](const QList<HistoryEntry>& list) { return fuzz::Comparable(Folders(list), markup); };

    // Damaged: set aside whole, reported once, then an empty history.
    int inc = 0;
    try {
        inc = HistoryGetInc(file);
        FUZZ_CHECK(parses);
    } catch (const HistoryError&) {
        FUZZ_CHECK(!parses);
        FUZZ_CHECK(!QFile::exists(file) && fuzz::ReadFile(bad) == input);
        FUZZ_CHECK(HistoryGetInc(file) == 0 && HistoryReadEntries(file).isEmpty());
        return 0;
    }

    const std::optional<QList<HistoryEntry>> entries = Entries(file);
    FUZZ_CHECK(entries.has_value());
    for (qsizetype i = 0; i < entries->size(); ++i) {
        HistoryParseDate((*entries)[i].dateText);
        if (i < 3) {
            FUZZ_CHECK(HistoryGetFilePatch(file, int(i)) == (*entries)[i].folder);
            FUZZ_CHECK(HistoryGetName(file, int(i)) == (*entries)[i].name);
        }
    }
    FUZZ_CHECK(HistoryGetFilePatch(file, int(entries->size())).isEmpty() &&
               HistoryGetName(file, -1).isEmpty());
    const QList<int> groups = HistoryGroupStarts(*entries);
    FUZZ_CHECK(entries->isEmpty() == groups.isEmpty());
    for (qsizetype g = 0; g < groups.size(); ++g)
        FUZZ_CHECK(groups[g] >= 0 && groups[g] < entries->size() &&
                   (g == 0 ? groups[g] == 0 : groups[g] > groups[g - 1]));
    // Reading leaves the file as it was.
    FUZZ_CHECK(fuzz::ReadFile(file) == input);

    // A change that would leave a file the reader cannot load is refused, and the file stays as it was.
    QByteArray last = fuzz::ReadFile(file);
    try {
        // Renumbered: the same entries, each indexed by its position, and the file still reads.
        HistoryReindex(file);
        const std::optional<QList<HistoryEntry>> renumbered = Entries(file);
        FUZZ_CHECK(renumbered && folders(*renumbered) == folders(*entries));
        for (qsizetype i = 0; i < renumbered->size(); ++i)
            FUZZ_CHECK((*renumbered)[i].index == i);
        FUZZ_CHECK(HistoryGetInc(file) == inc);

        // The first entry deleted: one entry less, and only its own measurement folder may go.
        if (!renumbered->isEmpty()) {
            const QString own = QFileInfo(HistoryLocalFolder(renumbered->first().folder)).canonicalFilePath();
            last = fuzz::ReadFile(file);
            HistoryDeleteItem(file, 0);
            const std::optional<QList<HistoryEntry>> after = Entries(file);
            FUZZ_CHECK(after && folders(*after) == folders(*renumbered).mid(1));
            for (const QString& bystander : Bystanders) {
                const QFileInfo info(root.filePath(bystander));
                FUZZ_CHECK(info.exists() || info.absolutePath() == own);
            }
        }

        // An entry added counts one more.
        const std::optional<QList<HistoryEntry>> beforeAdd = Entries(file);
        FUZZ_CHECK(beforeAdd.has_value());
        const int incBeforeAdd = HistoryGetInc(file);
        const QString folder = root.filePath(QStringLiteral("files/logs/compres/02022022202020"));
        last = fuzz::ReadFile(file);
        HistoryAddItem(file, folder, QStringLiteral("added"), 2, 345);
        const std::optional<QList<HistoryEntry>> added = Entries(file);
        FUZZ_CHECK(added && added->size() >= beforeAdd->size() && added->size() <= beforeAdd->size() + 1);
        if (added->size() == beforeAdd->size() + 1) {
            FUZZ_CHECK(added->last().folder == folder && added->last().name == QLatin1String("added"));
            const int top = std::numeric_limits<int>::max();
            FUZZ_CHECK(HistoryGetInc(file) == (incBeforeAdd == top ? top : incBeforeAdd + 1));
        }
    } catch (const HistoryError&) {
        FUZZ_CHECK(fuzz::ReadFile(file) == last);
    }
    return 0;
}
