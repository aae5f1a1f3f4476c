// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus with the program's own writers where it has one (logs, settings, both
// histories, the change list) and by hand for what comes from outside (the site's version file, the
// device's descriptor, the updater's command line and "__update"):
//
//   vx_fuzz_seeds <fuzz/corpus folder>
//
// Only files named seed-* are written; regression cases (regress-*) are kept as they are.

#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "reports/ReportHistory.h"
#include "update/HistoryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QDir Corpus;

void Put(const QString& target, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(Corpus.filePath(target));
    QFile file(Corpus.filePath(target + QLatin1Char('/') + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

QByteArray Log(const QString& path, int samples, bool finish) {
    CreateBinLog(path);
    uint16_t maximum = 0;
    for (int k = 0; k < samples; ++k) {
        const uint16_t value = uint16_t(k < samples / 2 ? 100 + 90 * k : 100 + 90 * (samples - k));
        maximum = std::max(maximum, value);
        WriteBinWord(value);
    }
    if (finish)
        WriteBinHeader(uint32_t(samples) * 25, maximum);
    CloseBinWrite();
    return Read(path);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx_fuzz_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    Corpus = QDir(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir temp;
    const QDir work(temp.path());
    SetProgramFolder(temp.path());

    // Logs: a finished curve, one whose writer never finished, a header alone; a file shorter than the
    // header and one with an odd trailing byte.
    const QByteArray curve = Log(work.filePath(QStringLiteral("a.cprs")), 24, true);
    const QList<QPair<QString, QByteArray>> logs{
        {QStringLiteral("seed-curve.cprs"), curve},
        {QStringLiteral("seed-unfinished.pres"), Log(work.filePath(QStringLiteral("b.pres")), 8, false)},
        {QStringLiteral("seed-header-only.pres"), Log(work.filePath(QStringLiteral("c.pres")), 0, true)},
        {QStringLiteral("seed-short"), curve.left(5)},
        {QStringLiteral("seed-odd-byte"), curve.left(17)},
    };
    for (const auto& [name, bytes] : logs) {
        Put(QStringLiteral("binlog"), name, bytes);
        Put(QStringLiteral("csvexport"), name, bytes);
    }

    // Settings: the files as the program writes them, and one cut short.
    SaveSensorView(QStringLiteral("sense_bosch_2000"), {2000, 200, 150, 12});
    SaveUpdateNotice({0x01050000, true});
    SaveCompareSettings({75});
    WriteItemsSection(
        SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), QStringLiteral("setting"),
        {QStringLiteral("ООО Вардо"), QStringLiteral("Иванов"), QString(), QStringLiteral("30")});
    const QByteArray application = Read(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)));
    Put(QStringLiteral("settings"), QStringLiteral("seed-application.xml"), application);
    Put(QStringLiteral("settings"), QStringLiteral("seed-sensorview.xml"),
        Read(SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView))));
    Put(QStringLiteral("settings"), QStringLiteral("seed-notice.xml"),
        Read(SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice))));
    Put(QStringLiteral("settings"), QStringLiteral("seed-cut.xml"), application.left(application.size() / 2));

    // The measurement history: three entries, one with two cylinders; one path as the Windows program
    // wrote it; the file cut short.
    const QString history = work.filePath(QStringLiteral("files/logs/history/compress.xml"));
    const QString compres = JoinPath(temp.path(), QStringLiteral("files/logs/compres/"));
    HistoryAddItem(history, compres + QStringLiteral("01022024101500"), QStringLiteral("Lada 2107"), 0, 1200);
    HistoryAddItem(history, compres + QStringLiteral("01022024101500"), QStringLiteral("Lada 2107"), 1, 1180);
    HistoryAddItem(history, compres + QStringLiteral("02022024111500"), QStringLiteral("Gazel"), 3, 950);
    HistoryAddItem(history, QStringLiteral("C:\\Program Files\\Vardo\\files\\logs\\compres\\01012020101010"),
                   QStringLiteral("Niva"), 0, 1010);
    QByteArray entries = Read(history);
    entries.replace(temp.path().toUtf8(), "/home/master/Vardo");
    Put(QStringLiteral("history"), QStringLiteral("seed-history.xml"), entries);
    Put(QStringLiteral("history"), QStringLiteral("seed-cut.xml"), entries.left(entries.size() / 2));

    // The report history: two reports, one stored with a Windows path.
    const QString reports = work.filePath(QStringLiteral("reports"));
    AddReportHistory(reports, QStringLiteral("/home/master/Vardo/files/Export/01-02-2024_10-11-12.pdf"),
                     QStringLiteral("Lada 2107"), QDate(2024, 2, 1));
    AddReportHistory(reports, QStringLiteral("C:\\Vardo\\Export\\02-02-2024_09-00-00.pdf"), QString(),
                     QDate(2024, 2, 2));
    const QByteArray reportHistory = Read(ReportHistoryFile(reports));
    Put(QStringLiteral("reporthistory"), QStringLiteral("seed-history.xml"), reportHistory);
    Put(QStringLiteral("reporthistory"), QStringLiteral("seed-cut.xml"),
        reportHistory.left(reportHistory.size() / 2));

    // The change list as the developer's window writes it (windows-1251), for its writer and reader.
    const QString changes = work.filePath(QStringLiteral("VardoVX_History.xml"));
    if (WriteHistoryEntry(changes, 0x01030000, QStringLiteral("Сравнение цилиндров.\nПечать отчёта.")) ||
        WriteHistoryEntry(changes, 0x01040000, QStringLiteral("Обновление прошивки.")))
        return 1;
    Put(QStringLiteral("historyfile"), QStringLiteral("seed-history.xml"), Read(changes));
    Put(QStringLiteral("versionfile"), QStringLiteral("seed-history.xml"), Read(changes));
    Put(QStringLiteral("historyfile"), QStringLiteral("seed-other-root.xml"),
        "<?xml version=\"1.0\"?>\n<root/>\n");

    // The site's version file: with and without the digest, and with a link that is not http.
    Put(QStringLiteral("versionfile"), QStringLiteral("seed-version.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n  <VardoVX-1>\n    "
        "<version>17039360</version>\n"
        "    <link>https://vardo-vx1.example/files/VardoVX1_Setup.exe</link>\n"
        "    <sha256>9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08</sha256>\n"
        "  </VardoVX-1>\n</update>\n");
    Put(QStringLiteral("versionfile"), QStringLiteral("seed-no-digest.xml"),
        "<update><VardoVX-1><version> 16973824 "
        "</version><link>http://vardo-vx1.example/s.exe</link></VardoVX-1></update>");
    Put(QStringLiteral("versionfile"), QStringLiteral("seed-file-link.xml"),
        "<update><VardoVX-1><version>1x</version><link>file:///etc/passwd</link><sha256>zz</sha256></"
        "VardoVX-1></update>");

    // The instrument's descriptor (a feature report of 64 bytes), and one with report IDs, Push/Pop
    // and a long item.
    Put(QStringLiteral("hiddescriptor"), QStringLiteral("seed-instrument"),
        QByteArray::fromHex("0600ff0901a1010902150026ff0075089540b102c0"));
    Put(QStringLiteral("hiddescriptor"), QStringLiteral("seed-report-ids"),
        QByteArray::fromHex("05010902a1018501750195088102a4750895038102b48502750895408102c0fe0200aabbc0"));

    // The updater's command line as the main program passes it, both orders, one stray argument.
    Put(QStringLiteral("launchargs"), QStringLiteral("seed-lxml-first"),
        QByteArrayList{"Vardo_Updater", "-lxml", "https://vardo-vx1.example/version_update.xml", "-name",
                       "VardoVX-1"}
            .join('\0'));
    Put(QStringLiteral("launchargs"), QStringLiteral("seed-name-first"),
        QByteArrayList{"Vardo_Updater", "-name", "VardoVX-1", "-lxml", "http://127.0.0.1:9/v.xml", "stray"}
            .join('\0'));

    // "__update": the name, none, and one that leaves its folder.
    Put(QStringLiteral("installername"), QStringLiteral("seed-name"),
        "[exe_name]\nname=VardoVX1_Setup_1.5.exe\n");
    Put(QStringLiteral("installername"), QStringLiteral("seed-empty"), "");
    Put(QStringLiteral("installername"), QStringLiteral("seed-escape"),
        "[exe_name]\r\nname=..\\..\\evil.exe\r\n");
    return 0;
}
