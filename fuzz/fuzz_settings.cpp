// SPDX-License-Identifier: GPL-3.0-or-later
// The settings files on any content: the section reader, the ordered value list behind every load, the
// per-sensor chart views, the update notice and the comparison's share, and a section written into the
// damaged file. A file that cannot be parsed is kept beside as ".bad", never lost; reading never changes
// a readable file; a write keeps what it does not own.

#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

#include <QDomDocument>

namespace {

// The sections the program reads, and one that the seeds do not hold.
const QStringList Sections{QStringLiteral("setting"),          QStringLiteral("compare"),
                           QStringLiteral("sense_bosch_2000"), QStringLiteral("sense_denso_1800"),
                           QStringLiteral("window"),           QStringLiteral("other")};

// The file after a read: unchanged, or, when it cannot be parsed, moved whole to ".bad".
void CheckKept(const QString& path, const QByteArray& input, bool parses) {
    const QByteArray now = fuzz::ReadFile(path);
    if (parses) {
        FUZZ_CHECK(now == input);
    } else {
        FUZZ_CHECK(now.isNull());
        FUZZ_CHECK(fuzz::ReadFile(path + QStringLiteral(".bad")) == input);
    }
}

void Put(const QString& path, const QByteArray& input) {
    QFile::remove(path + QStringLiteral(".bad"));
    fuzz::WriteFile(path, input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static const bool folderSet = (SetProgramFolder(fuzz::Path(QStringLiteral("program"))), true);
    (void)folderSet;
    const QByteArray input = fuzz::Bytes(data, size);
    QDomDocument probe;
    const bool parses = probe.setContent(input) && !probe.documentElement().isNull();
    const bool markup = parses && fuzz::HasMarkupInText(probe);

    const QString sensorFile = SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView));
    const QString noticeFile = SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice));
    const QString appFile = SettingsFilePath(QString::fromLatin1(SettingsFiles::Application));
    FUZZ_CHECK(!sensorFile.isEmpty() && !noticeFile.isEmpty() && !appFile.isEmpty());

    // The section reader and the value list: what one finds, the other loads.
    QList<QStringList> before;
    for (const QString& section : Sections) {
        Put(appFile, input);
        QStringList items{QStringLiteral("kept")};
        const ItemsSectionResult result = ReadItemsSection(appFile, section, items);
        FUZZ_CHECK(items.size() == 1 + result.count && items.first() == QLatin1String("kept"));
        FUZZ_CHECK(result.found || result.count == 0);
        FUZZ_CHECK(!result.found || parses);
        CheckKept(appFile, input, parses);
        before << items.mid(1);

        Put(appFile, input);
        SettingsList list;
        list.open();
        FUZZ_CHECK(list.LoadSection(appFile, section) == result.found);
        for (const QString& item : items.mid(1))
            FUZZ_CHECK(list.NextString(QStringLiteral("default")) ==
                       (item.isEmpty() ? QStringLiteral("default") : item));
        FUZZ_CHECK(list.NextString(QStringLiteral("default")) == QLatin1String("default"));
        FUZZ_CHECK(list.NextInteger(-7) == -7);
        list.close();
        CheckKept(appFile, input, parses);
    }

    for (const QString& section : Sections) {
        Put(sensorFile, input);
        SensorView view{1, 2, 3, 4};
        if (!LoadSensorView(section, view))
            FUZZ_CHECK(view.VertMax == 1 && view.VertPageSize == 2 && view.VertPosition == 3 &&
                       view.StartLevel == 4);
        CheckKept(sensorFile, input, parses);
    }

    Put(noticeFile, input);
    UpdateNotice notice{77, true};
    if (!LoadUpdateNotice(notice))
        FUZZ_CHECK(notice.Version == 77 && notice.DoNotNotify);
    CheckKept(noticeFile, input, parses);

    Put(appFile, input);
    CompareSettings compare;
    compare.FaultyShare = 55;
    if (LoadCompareSettings(compare))
        FUZZ_CHECK(compare.FaultyShare >= 1 && compare.FaultyShare <= 100);
    else
        FUZZ_CHECK(compare.FaultyShare == 55);
    CheckKept(appFile, input, parses);

    // A section written into the file: a damaged file is kept as ".bad" first; a readable one keeps
    // every other section as it read, and the written values read back. A failed write changes nothing.
    Put(appFile, input);
    const QStringList values{QStringLiteral("12"), QStringLiteral("text <&> \"quoted\"")};
    bool written = true;
    try {
        WriteItemsSection(appFile, QStringLiteral("other"), values);
    } catch (const SettingsError&) {
        written = false;
    }
    if (!written) {
        FUZZ_CHECK(fuzz::ReadFile(appFile) == input);
        return 0;
    }
    if (!parses)
        FUZZ_CHECK(fuzz::ReadFile(appFile + QStringLiteral(".bad")) == input);
    for (qsizetype i = 0; i < Sections.size(); ++i) {
        QStringList items;
        const ItemsSectionResult result = ReadItemsSection(appFile, Sections[i], items);
        FUZZ_CHECK(fuzz::ReadFile(appFile + QStringLiteral(".bad")).isNull() || !parses);
        if (Sections[i] == QLatin1String("other")) {
            FUZZ_CHECK(result.found && items.mid(0, 2) == values);
        } else if (parses) {
            FUZZ_CHECK(fuzz::Comparable(items, markup) == fuzz::Comparable(before[i], markup));
        } else {
            FUZZ_CHECK(!result.found);
        }
    }
    return 0;
}
