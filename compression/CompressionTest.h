// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "compression/CylinderComparison.h"
#include "logs/CsvExport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class CylinderCompareView;
class LiveView;
class ProgramSettings;
class QAbstractButton;
class QScrollArea;
class QWidget;
class Tfr;
class TFLogHistory;

// The compression test: six cylinder tiles in the main window's cylinder panel, one curve file per
// cylinder measured from the start level until the chart's window is full, the maximum as the
// cylinder's compression, a report picture of each curve, and the marks sound or faulty. It takes
// the live view's samples through the poll's hooks and draws only through the chart view.
class CompressionTest : public QObject {
    Q_OBJECT
public:
    // Finds its controls in the window by name (a missing one throws) and makes the six tiles.
    CompressionTest(QWidget& window, LiveView& live, ProgramSettings& settings, QObject* parent = nullptr);

    QList<Tfr*> CilFrames;
    int CurrentCil = 1;               // the selected cylinder, 1..6
    QString i_write_bin_compress;     // working folder of the curve files
    bool i_not_add_to_history = false; // the test as it stands is in the history: loaded from it, or kept
                                       // by an export; a new measurement or a new test clears it
    int64_t LastSampleTime = -1;      // device time of the last sample written, ms
    QString log_compres_patch;        // where the last export kept the finished cylinders
    std::array<bool, 6> Faulty{};     // the marks: true for a cylinder marked faulty

    // Asks a yes/no question; the tests answer it themselves.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // Finished cylinders nobody kept would be lost: keep them in the history first, drop them, or leave
    // everything as it is. Asked once; keeping is the default.
    enum class KeepAnswer { Keep, Discard, Cancel };
    std::function<KeepAnswer(const QString& text)> AskKeep;
    // Keeps the test in the compression history (the frame names it); false when that failed.
    std::function<bool()> KeepInHistory;
    // A warning with OK only, and a message for the status bar; tests take them.
    std::function<void(const QString& caption, const QString& text)> Warn;
    std::function<void(const QString& text)> Notice;

    // The curve file of cylinder n (1..6) in the working folder.
    QString CylinderFile(int n) const;
    bool Measuring() const { return FMeasuring; }

    // Start pressed in compression mode (after the start button took the waiting picture).
    void PrepareCylinder();
    // One sample of a batch inside the window.
    void Sample(uint32_t value, uint32_t timeMs);
    // A batch beyond the window: the cylinder is done.
    void EndCylinder(uint32_t firstTimeMs);
    // Start released before the end.
    void CylinderStopped();
    // The window closes (also on a termination signal): a cylinder being measured is stopped, so
    // its file is closed with what it received.
    void FormClose();
    // Every tile back to no result; the curve files stay until overwritten.
    void ClearCompressMeasure();
    // Loads the six cylinder files of a kept test in folder patch into the tiles and the chart. Every
    // tile is cleared first; a cylinder whose file is missing, unreadable, unfinished, without duration
    // or without samples has no result and its tile says why; the others load. The reasons are shown
    // together once.
    void LogCompresToChart(const QString& patch);
    // Whether the tiles may be given up for another test or mode: not while a cylinder is measured or
    // Start waits (the user is told why), and finished cylinders nobody kept only once the user chose
    // to keep or to drop them.
    bool MayReplaceTest();
    // Finished cylinders that were neither kept in the history nor exported.
    bool HasUnkeptResults() const;
    // The tiles' test was deleted from the history with its folders: the tiles are cleared.
    void FoldersDeleted(const QStringList& folders);
    // The finished cylinders as one CSV: a time column and a column per cylinder, each curve on its own
    // time from its own start. Written whole or not at all; failures throw.
    void ExportTestCsv(const QString& target);
    // The usable cylinder files of a kept test in folder (finished, with a duration), as CSV columns.
    static QList<CsvColumn> FolderColumns(const QString& folder);
    // The columns as one CSV into target; failures throw, and target stays as it was.
    static void WriteCsv(const QList<CsvColumn>& columns, const QString& target);
    // A test of the history as one CSV: the file chosen by the user, named after the test.
    void ExportFolderCsv(const QString& folder, const QString& name);
    // The file dialog of the test's CSV: the chosen file, or an empty text; tests replace it.
    std::function<QString(const QString& suggested)> ChooseCsvFile;
    // The highest maximum of the finished cylinders; the tiles' bars and the curves' scale follow it.
    int HighestMaximum() const;
    // Copies the finished cylinders' files to a new folder below files/logs/compres/ named by the
    // time; returns the folder (also in log_compres_patch). A file that cannot be copied is left out
    // and its reason added to failures; a folder that cannot be made throws.
    QString KeepFinished(QStringList* failures = nullptr);
    // The finished cylinders compared as they stand now: their curves aligned at the start level of
    // the panel, judged against the threshold share.
    CylinderComparison Comparison() const;
    // The threshold share of the comparison, percent, kept with the program's settings; a share that
    // cannot be kept is still used and the failure thrown (SettingsError).
    int FaultyShare() const { return FFaultyShare; }
    void SetFaultyShare(int share);
    // The comparison window once it has been opened; null before.
    CylinderCompareView* CompareView() const;

    // Keeps the finished cylinders (KeepFinished) and lists them in the compression history under
    // name, one maximum per cylinder; returns the folder, or an empty text (and the reason in error)
    // when the folder cannot be made. Keeps nothing (empty text, no error) when no cylinder is
    // finished, or when the test is in the history already (i_not_add_to_history), which it is after
    // this until its cylinders change.
    QString ArchiveFinished(const QString& name, TFLogHistory& history, QString* error = nullptr);

signals:
    // A cylinder was marked sound or faulty, or the marks were cleared with the test.
    void MarksChanged();
    // A cylinder started, finished or stopped, or the test was cleared or loaded: what the comparison
    // shows has changed.
    void ResultsChanged();

public slots:
    void frameOnClick(Tfr* tile);
    void sbCilOkClick();
    void sbCilShitClick();
    void sb_new_compressClick();
    // Opens the comparison of the cylinders (or brings it to the front), showing the test as it stands.
    void sbCompareCilClick();
    // "CSV" below the tiles: the finished cylinders as one CSV.
    void sbCilCsvClick();
    // The mouse left one of the chart's bars: the cylinder's picture and view follow the framing.
    void BarLeft(Qt::Orientation orientation);

private:
    Tfr* Current() const;
    void ClearTile(Tfr* tile);
    // Shows the tile's curve on the chart, its scale fitted to the test; the file's problem is thrown.
    void ShowTileCurve(Tfr* tile);
    void RefreshBars();
    void Recolor();
    void SaveReportPicture();
    bool CompressionMode() const;

    QWidget& FWindow;
    LiveView& FLive;
    ProgramSettings& FSettings;
    QAbstractButton* FCompres;
    bool FMeasuring = false;
    // The running cylinder: samples written, and whether samples the instrument took never arrived.
    qint64 FWritten = 0;
    bool FMissing = false;
    // The finished cylinders went out as CSV, or the user chose to drop them: no question about them.
    bool FReleased = false;
    int FFaultyShare = CompareSettings::DefaultFaultyShare;
    QPointer<CylinderCompareView> FCompareView;
};
