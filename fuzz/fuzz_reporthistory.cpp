// SPDX-License-Identifier: GPL-3.0-or-later
// The report history (history.xml) on any content: the items, the file of a row, the dates and their
// groups; then renumbering, deleting and adding on the same file. A file that cannot be parsed is set
// aside whole as ".bad"; a readable one stays readable after every change with its items in place; a
// delete never touches a file outside the export folder.

#include "fuzz/FuzzSupport.h"
#include "reports/ReportHistory.h"

#include <QDomDocument>

namespace {

std::optional<QList<ReportHistoryItem>> Items(const QString& folder, const QString& exportFolder) {
    try {
        return ReportHistoryItems(folder, exportFolder);
    } catch (const ReportHistoryError&) {
        return std::nullopt;
    }
}

QStringList Paths(const QList<ReportHistoryItem>& items) {
    QStringList paths;
    for (const ReportHistoryItem& item : items)
        paths << item.filePath;
    return paths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const QString folder = fuzz::Path(QStringLiteral("reports"));
    const QString exportFolder = fuzz::Path(QStringLiteral("export"));
    const QString file = ReportHistoryFile(folder);
    const QString bad = file + QStringLiteral(".bad");
    // A file beside the export folder that a history may name but must never delete.
    const QString outside = fuzz::Path(QStringLiteral("outside.pdf"));
    const QByteArray input = fuzz::Bytes(data, size);
    QFile::remove(bad);
    fuzz::WriteFile(file, input);
    fuzz::WriteFile(outside, "kept");
    QDir().mkpath(exportFolder);

    QDomDocument probe;
    const bool parses =
        probe.setContent(input) && probe.documentElement().tagName() == QLatin1String("HistoryExport");
    const bool markup = parses && fuzz::HasMarkupInText(probe);
    const auto paths = [markup](const QList<ReportHistoryItem>& list) { return fuzz::Comparable(Paths(list), markup); };

    const std::optional<QList<ReportHistoryItem>> items = Items(folder, exportFolder);
    if (!items) {
        FUZZ_CHECK(!parses);
        FUZZ_CHECK(!QFile::exists(file) && fuzz::ReadFile(bad) == input);
        const std::optional<QList<ReportHistoryItem>> again = Items(folder, exportFolder);
        FUZZ_CHECK(again && again->isEmpty());
        return 0;
    }
    FUZZ_CHECK(parses);
    for (qsizetype i = 0; i < items->size(); ++i) {
        ReportHistoryParseDate((*items)[i].dateText);
        if (i < 3)
            FUZZ_CHECK(GetReportFile(folder, int(i), exportFolder) == (*items)[i].filePath);
    }
    FUZZ_CHECK(GetReportFile(folder, int(items->size()), exportFolder).isEmpty());
    const QList<int> groups = ReportHistoryGroupStarts(*items);
    FUZZ_CHECK(items->isEmpty() == groups.isEmpty());
    for (qsizetype g = 0; g < groups.size(); ++g)
        FUZZ_CHECK(groups[g] >= 0 && groups[g] < items->size() &&
                   (g == 0 ? groups[g] == 0 : groups[g] > groups[g - 1]));
    FUZZ_CHECK(fuzz::ReadFile(file) == input);

    // A change that would leave a file the reader cannot load is refused, and the file stays as it was.
    QByteArray last = fuzz::ReadFile(file);
    try {
        RenumberReportHistory(folder);
        const std::optional<QList<ReportHistoryItem>> renumbered = Items(folder, exportFolder);
        FUZZ_CHECK(renumbered && paths(*renumbered) == paths(*items));
        for (qsizetype i = 0; i < renumbered->size(); ++i)
            FUZZ_CHECK((*renumbered)[i].index == i);

        if (!renumbered->isEmpty()) {
            last = fuzz::ReadFile(file);
            const ReportDeletion deletion = DeleteReportHistory(folder, 0, exportFolder);
            const std::optional<QList<ReportHistoryItem>> after = Items(folder, exportFolder);
            FUZZ_CHECK(after.has_value());
            if (deletion.outcome == ReportDeletion::NotDeleted)
                FUZZ_CHECK(paths(*after) == paths(*renumbered));
            else
                FUZZ_CHECK(deletion.outcome != ReportDeletion::NoItem &&
                           paths(*after) == paths(*renumbered).mid(1));
            FUZZ_CHECK(fuzz::ReadFile(outside) == "kept");
        }

        const std::optional<QList<ReportHistoryItem>> beforeAdd = Items(folder, exportFolder);
        FUZZ_CHECK(beforeAdd.has_value());
        const QString pdf = QDir(exportFolder).filePath(QStringLiteral("01-02-2024_10-11-12.pdf"));
        last = fuzz::ReadFile(file);
        AddReportHistory(folder, pdf, QStringLiteral("Lada <2107>"), QDate(2024, 2, 1));
        const std::optional<QList<ReportHistoryItem>> added = Items(folder, exportFolder);
        FUZZ_CHECK(added && added->size() >= beforeAdd->size() && added->size() <= beforeAdd->size() + 1);
        bool found = false;
        for (const ReportHistoryItem& item : *added)
            found = found || (item.filePath == pdf && item.autoName == QLatin1String("Lada <2107>"));
        FUZZ_CHECK(found);
    } catch (const ReportHistoryError&) {
        FUZZ_CHECK(fuzz::ReadFile(file) == last);
    }
    return 0;
}
