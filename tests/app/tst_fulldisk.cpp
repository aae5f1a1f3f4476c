// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer of a user's file on a full disk: the program folder is a small tmpfs (or, where none
// can be mounted, every write below it fails as a full disk would). Each writer first writes its file
// with room to spare, then again with the disk full: it must say so, naming the file, and leave the
// old file byte for byte, with no stray new file beside it.
#include "app/ProgramWindows.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/LanguageDispatcher.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/UserFile.h"
#include "live/ChartView.h"
#include "live/LiveView.h"
#include "logs/LogHistory.h"
#include "logs/LogsView.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "reports/CarNames.h"
#include "reports/ReportHistory.h"
#include "reports/ReportLayer.h"
#include "simulator/SimulatedBus.h"
#include "tests/app/MainWindowStart.h"
#include "update/HistoryFile.h"

#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

namespace {

// One row of the writer table: the name doubles as the data row tag, and the test calls write with
// rounds 0, 1 and 2, where round 2 must differ from round 0 so that a change of the target can be
// seen.
struct Writer {
    const char* name;
    // The files the writer replaces.
    std::function<QStringList(TForm3&)> targets;
    // Writes (round 0 with room, round 1 with the disk full); returns what the user is told of a
    // failure, empty when the writer says it wrote.
    std::function<QString(TForm3&, ProgramWindows&, int round)> write;
    // Whether the message must name each target (a writer whose caller says only "not saved" has none).
    bool namesFile = true;
    // Runs in another process, beyond the reach of the injected fault.
    bool needsRealDisk = false;
};

// Turns a writer that reports failure by throwing into one that returns the message. Only
// exceptions derived from std::exception become text; a call that returns normally yields an empty
// string, read as written.
QString Caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A file outside the full disk: a log whose samples depend on round, or (round -1) just the path.
QString Outside(const QString& name, int round) {
    // A separate temporary directory, not below the program folder, kept for the whole run. It is
    // the source of copies and imports, so reading it is not hit by the filler or by the fault
    // predicate.
    static QTemporaryDir outside;
    const QString path = outside.filePath(name);
    // Round -1 only hands back a path; the logo writer saves its own image there.
    if (round >= 0) {
        CreateBinLog(path);
        // The samples depend on round: round 0 writes i % 500, giving 0..499, and round 1 writes
        // 1..500. Each round's log therefore differs, and so does anything derived from it.
        for (int i = 0; i < 4000; ++i)
            WriteBinWord(uint16_t(i % 500 + round));
        WriteBinHeader(10000, uint16_t(499 + round));
        CloseBinWrite();
    }
    return path;
}

// The path of name below the sub folder returned by MakeProgramFolder, which lies under the
// program folder set in initTestCase.
QString InFolder(const char* sub, const char* name) {
    return JoinPath(MakeProgramFolder(QString::fromLatin1(sub)), QString::fromLatin1(name));
}

// Built once, so an index from the data function points at the same row in the test function.
const QList<Writer>& Writers() {
    static const QList<Writer> writers = {
        {"window and program settings",
         [](TForm3&) {
             // Two targets: a failure message must name both file names, because namesFile
             // defaults to true.
             return QStringList{SettingsFilePath(QString::fromLatin1(SettingsFiles::Window)),
                                SettingsFilePath(QString::fromLatin1(SettingsFiles::Application))};
         },
         [](TForm3& form, ProgramWindows& windows, int round) {
             // The company name and the window position both change with round, so each round
             // writes different settings.
             form.SettingsDialog()
                 ->findChild<QLineEdit*>("edCompName")
                 ->setText(QStringLiteral("Мастерская %1").arg(round));
             form.move(20 + round * 10, 30);
             return Caught([&] { windows.SaveSettings(); });
         }},
        {"sensor chart views",
         [](TForm3&) {
             return QStringList{SettingsFilePath(QString::fromLatin1(SettingsFiles::SensorView))};
         },
         [](TForm3&, ProgramWindows&, int round) {
             return Caught([&] {
                 // The first view field is 100 + round, so the file content differs per round.
                 SaveSensorView(QStringLiteral("s1_25"), SensorView{100 + round, 50, 10, 5});
             });
         }},
        {"update notice",
         [](TForm3&) {
             return QStringList{SettingsFilePath(QString::fromLatin1(SettingsFiles::UpdateNotice))};
         },
         [](TForm3&, ProgramWindows&, int round) {
             // The version is shifted by round so each save differs.
             return Caught([&] { SaveUpdateNotice(UpdateNotice{0x01050000u + uint32_t(round), true}); });
         }},
        {"compression history",
         [](TForm3& form) { return QStringList{form.Logs().History().i_history_compress_patch}; },
         [](TForm3& form, ProgramWindows&, int round) {
             return Caught([&] {
                 // The entry's path ends in the round number, so each round adds a distinct item.
                 HistoryAddItem(form.Logs().History().i_history_compress_patch,
                                InFolder("files/logs/compres/", "0101202400000") + QString::number(round),
                                QStringLiteral("Нива"), 0, uint16_t(10 + round));
             });
         }},
        {"pressure history",
         [](TForm3& form) { return QStringList{form.Logs().History().i_history_pressure_patch}; },
         [](TForm3& form, ProgramWindows&, int round) {
             return Caught([&] {
                 HistoryAddItem(form.Logs().History().i_history_pressure_patch,
                                InFolder("files/logs/pressure/", "0101202400000") + QString::number(round),
                                QStringLiteral("Рампа"), 0, uint16_t(700 + round));
             });
         }},
        {"report history",
         [](TForm3& form) { return QStringList{ReportHistoryFile(form.Settings().ReportHistoryFolder())}; },
         [](TForm3& form, ProgramWindows&, int round) {
             return Caught([&] {
                 AddReportHistory(
                     form.Settings().ReportHistoryFolder(),
                     JoinPath(form.Settings().ExportFolder(), QStringLiteral("r%1.pdf").arg(round)),
                     QStringLiteral("Нива"));
             });
         }},
        {"car names",
         [](TForm3& form) {
             return QStringList{JoinPath(form.Settings().ReportHistoryFolder(), QStringLiteral("auto.txt"))};
         },
         [](TForm3& form, ProgramWindows&, int round) {
             // The returned struct carries the failure text in error; when the name was written,
             // error is empty.
             return RememberCarName(form.Settings().ReportHistoryFolder(),
                                    QStringLiteral("Нива %1").arg(round))
                 .error;
         }},
        {"change list", [](TForm3&) { return QStringList{InFolder("files/", "VardoVX_History.xml")}; },
         [](TForm3&, ProgramWindows&, int round) {
             // An empty optional means the entry was written and is turned into an empty message;
             // otherwise the optional holds what the user is told.
             return WriteHistoryEntry(InFolder("files/", "VardoVX_History.xml"),
                                      0x01040000u + uint32_t(round),
                                      QStringLiteral("Исправления %1").arg(round))
                 .value_or(QString());
         }},
        {"PDF report",
         [](TForm3& form) {
             return QStringList{JoinPath(form.Settings().ExportFolder(), QStringLiteral("r.pdf"))};
         },
         [](TForm3& form, ProgramWindows&, int round) {
             ReportPage page;
             page.title = QStringLiteral("Отчет %1").arg(round);
             ReportBand band;
             band.kind = ReportBand::Title;
             band.height = 20;
             band.elements = {ReportElement::TextBox({0, 0, 100, 8}, page.title)};
             page.bands = {band};
             QString error;
             // ExportPdf reports failure only through the error out parameter, which is returned
             // as the writer's message.
             page.ExportPdf(JoinPath(form.Settings().ExportFolder(), QStringLiteral("r.pdf")), &error);
             return error;
         }},
        {"CSV export", [](TForm3&) { return QStringList{InFolder("files/", "curve.csv")}; },
         [](TForm3&, ProgramWindows&, int round) {
             // The export runs in the program's own executable as a child process. The fault hook
             // set in this process cannot reach it, which is why the row sets needsRealDisk. The
             // log is built outside with round-dependent samples, so the CSV differs per round.
             const QString log = Outside(QStringLiteral("curve.pres"), round);
             QProcess program;
             program.start(QStringLiteral(VX_EXECUTABLE),
                           {QStringLiteral("--export-csv"), log, InFolder("files/", "curve.csv")});
             // A hang of more than 30 s becomes a non-empty message, so in round 0 or 2 it fails
             // the check that the write succeeded.
             if (!program.waitForFinished(30000))
                 return QStringLiteral("the export did not end");
             // A non-zero exit code makes the child's standard error the user's message, which
             // must then contain curve.csv.
             return program.exitCode() == 0 ? QString()
                                            : QString::fromLocal8Bit(program.readAllStandardError());
         },
         true, true},
        {"report picture of a cylinder",
         [](TForm3& form) {
             // namesFile is false here because the caller reports only "not saved".
             return QStringList{form.Live().Chart().ReportPicturePath(QStringLiteral("cil_1"))};
         },
         [](TForm3& form, ProgramWindows&, int round) {
             // The time range changes with round, so the saved picture differs.
             form.Live().Chart().SetTimeRange(0, 10 + round);
             return form.Live().Chart().SaveReportPicture(QStringLiteral("cil_1"))
                        ? QString()
                        : QStringLiteral("not saved");
         },
         false},
        {"company logo", [](TForm3&) { return QStringList{TForm1::LogoFilePath()}; },
         [](TForm3& form, ProgramWindows&, int round) {
             // The source image lies outside the program folder. It is red in round 0 and blue
             // otherwise, so round 2 yields a different logo than round 0.
             const QString source = Outside(QStringLiteral("logo%1.jpg").arg(round), -1);
             QImage picture(64, 64, QImage::Format_RGB32);
             picture.fill(round == 0 ? Qt::red : Qt::blue);
             picture.save(source, "JPEG");
             QString told;
             // The dialog's message hook is replaced, so the text is captured instead of shown.
             // The captured text is what the writer returns.
             form.SettingsDialog()->ShowMessage = [&](QMessageBox::Icon, const QString&,
                                                      const QString& text) { told = text; };
             // Simulates dropping a single file onto the dialog.
             form.SettingsDialog()->JvDragDrop1Drop({source});
             return told;
         }},
        {"archived cylinder curve",
         [](TForm3&) {
             return QStringList{InFolder("files/logs/compres/01012024000000/", "Compres_cil_0.cprs")};
         },
         [](TForm3&, ProgramWindows&, int round) {
             // Round-dependent log content means round 2 copies different bytes than round 0.
             // namesFile is false for this row.
             const QString source = Outside(QStringLiteral("Compres_cil_0.cprs"), round);
             QString error;
             CopyUserFile(source, InFolder("files/logs/compres/01012024000000/", "Compres_cil_0.cprs"),
                          &error);
             return error;
         },
         false},
    };
    return writers;
}

// Maps every file below root to its bytes, including hidden and system files, so a stray temporary
// file is noticed. The filler is skipped because it changes between snapshots. A file that cannot
// be opened is recorded with a marker so its path is still compared.
QMap<QString, QByteArray> Snapshot(const QString& root, const QString& skip) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == skip)
            continue;
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    // Mounting tmpfs usually needs privilege. When it fails, Fill falls back to the fault
    // predicate instead.
    void initTestCase() {
        QVERIFY(FDir.isValid());
        // A file system of its own, small enough to fill in a moment.
        FMounted = ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                           "size=8m,mode=0700") == 0;
        if (!FMounted)
            qInfo("no tmpfs could be mounted; a full disk is simulated at the flush of each write");
        // Every writer's target lands below the temporary folder, which is the tmpfs when it is
        // mounted.
        SetProgramFolder(FDir.path());
        // The filler sits inside the full file system and is left out of every snapshot.
        FFiller = FDir.filePath(QStringLiteral("filler"));
    }
    void cleanupTestCase() {
        // The program folder is cleared before unmounting. MNT_DETACH detaches the mount even if
        // something still holds it open.
        SetProgramFolder(QString());
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    void init() {
        // The language change is delivered by sending posted events by hand, so it takes effect
        // before the window starts.
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // A fresh simulated bus for each row, driven by the shared manual clock.
        FBus = std::make_unique<SimulatedBus>(&FClock);
    }
    void cleanup() {
        // A failed QVERIFY returns from the test function between Fill and Unfill, so the disk is
        // emptied here again.
        Unfill();
        // The windows go before the bus they were started with.
        FWindows.reset();
        FBus.reset();
    }

    void oldFileStaysOnAFullDisk_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Writers().size(); ++i)
            QTest::newRow(Writers()[i].name) << i;
    }
    void oldFileStaysOnAFullDisk() {
        QFETCH(int, index);
        const Writer& writer = Writers()[index];
        // The CSV row needs a real full file system; with only the fault predicate, the child
        // process would write freely.
        if (writer.needsRealDisk && !FMounted)
            QSKIP("another process cannot be given the simulated full disk");
        TForm3& form = StartMainWindow(FWindows, *FBus);

        // Round 0 has room and must succeed, leaving an old file to protect.
        const QString first = writer.write(form, *FWindows, 0);
        QVERIFY2(first.isEmpty(), qPrintable(first));
        const QStringList targets = writer.targets(form);
        // Each target must be non-empty, or the later byte comparison would prove nothing.
        for (const QString& target : targets)
            QVERIFY2(QFileInfo(target).size() > 0, qPrintable(target));
        const QMap<QString, QByteArray> before = Snapshot(FDir.path(), FFiller);

        // Unfill runs right after the failing write, so the snapshot and round 2 have room again.
        Fill();
        const QString told = writer.write(form, *FWindows, 1);
        Unfill();

        QVERIFY2(!told.isEmpty(), "a failed write was reported as written");
        // Only the file name is looked for, not the full path.
        if (writer.namesFile)
            for (const QString& target : targets)
                QVERIFY2(told.contains(QFileInfo(target).fileName()), qPrintable(told));
        const QMap<QString, QByteArray> after = Snapshot(FDir.path(), FFiller);
        for (const QString& target : targets)
            QVERIFY2(after.value(target) == before.value(target),
                     qPrintable(target + QStringLiteral(" changed")));
        // The same set of paths before and after: no leftover temporary or partial file beside the
        // target.
        QCOMPARE(after.keys(), before.keys());

        // With room again the same writer works: nothing of the failure stays in its way.
        const QString again = writer.write(form, *FWindows, 2);
        QVERIFY2(again.isEmpty(), qPrintable(again));
        for (const QString& target : targets)
            QVERIFY2(Snapshot(FDir.path(), FFiller).value(target) != before.value(target),
                     qPrintable(target));
    }

private:
    // Without tmpfs, every write whose path starts with the program folder is made to fail. With
    // tmpfs, the filler takes all free space.
    void Fill() {
        if (!FMounted) {
            const QString root = FDir.path();
            UserFileWriter::SetFaultForTests([root](const QString& file) { return file.startsWith(root); });
            return;
        }
        const int fd = ::open(QFile::encodeName(FFiller).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        static const QByteArray block(64 * 1024, 'x');
        // Writes 64 KiB blocks until a write comes up short or fails, then 4 KiB ones, then single
        // bytes. The last free bytes are taken even when less than a block is left.
        for (qsizetype size : {qsizetype(64 * 1024), qsizetype(4096), qsizetype(1)}) {
            while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
            }
        }
        ::close(fd);
    }
    // Called after each full-disk write and again at cleanup. Removing a filler that is already
    // gone just returns false, which is ignored.
    void Unfill() {
        UserFileWriter::SetFaultForTests({});
        QFile::remove(FFiller);
    }

    // The program folder root, and the tmpfs mount point when mounting worked.
    QTemporaryDir FDir;
    // Whether the tmpfs is mounted; it decides both how Fill works and whether the CSV row runs.
    bool FMounted = false;
    QString FFiller;
    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<ProgramWindows> FWindows;
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
