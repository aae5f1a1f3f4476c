// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CompressionTest.h"

#include "compression/CompareView.h"
#include "compression/FrameStatus.h"
#include "core/LanguageDispatcher.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/SettingsStore.h"
#include "core/UserFile.h"
#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "live/Playback.h"
#include "logs/BinLog.h"
#include "logs/CsvExport.h"
#include "logs/LogHistory.h"
#include "logs/MeasurementRecovery.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "widgets/FindControl.h"
#include "widgets/ZoomScrollBar.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

// The constructor looks up the window's controls by object name and builds the six cylinder tiles
// in the scroll box. It wires the buttons and installs hooks on the live poll. Through those hooks
// the poll drives each cylinder: PrepareCylinder at start, Sample per value, EndCylinder when it
// is complete, CylinderStopped on a stop.
CompressionTest::CompressionTest(QWidget& window, LiveView& live, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FWindow(window), FLive(live), FSettings(settings),
      FCompres(FindControl<QAbstractButton>(window, "sbCompres", "The compression test")) {
    auto* box = FindControl<QScrollArea>(window, "sScrollBox1", "The compression test");
    // CurrentCil is 1-based and selects CilFrames[CurrentCil-1] through Current().
    CilFrames = AddCilFrames(*box, 6, [this](Tfr* tile) { frameOnClick(tile); });
    CurrentCil = 1;
    Recolor();

    connect(FindControl<QAbstractButton>(window, "sbCilOk", "The compression test"), &QAbstractButton::clicked, this, &CompressionTest::sbCilOkClick);
    connect(FindControl<QAbstractButton>(window, "sbCilShit", "The compression test"), &QAbstractButton::clicked, this,
            &CompressionTest::sbCilShitClick);
    connect(FindControl<QAbstractButton>(window, "sb_new_compress", "The compression test"), &QAbstractButton::clicked, this,
            &CompressionTest::sb_new_compressClick);
    connect(FindControl<QAbstractButton>(window, "sbCompareCil", "The compression test"),
            &QAbstractButton::clicked, this, &CompressionTest::sbCompareCilClick);
    connect(&live.Chart(), &ChartView::BarLeft, this, &CompressionTest::BarLeft);
    // The test's CSV beside the comparison, below the tiles.
    auto* compareButton = FindControl<QAbstractButton>(window, "sbCompareCil", "The compression test");
    auto* csv = new QToolButton(compareButton->parentWidget());
    csv->setObjectName(QStringLiteral("sbCilCsv"));
    // Made here, not in a form, so it follows a language switch by itself.
    const auto retranslateCsv = [csv] {
        csv->setText(tr("Экспорт теста в CSV"));
        csv->setToolTip(
            tr("Кривые измеренных цилиндров в один файл CSV: столбец времени и столбец на цилиндр"));
    };
    retranslateCsv();
    // The button is the connection's context, so the connection ends when the button is destroyed.
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::LanguageChanged, csv, retranslateCsv);
    csv->setToolButtonStyle(Qt::ToolButtonTextOnly);
    csv->setSizePolicy(compareButton->sizePolicy());
    if (auto* layout = qobject_cast<QBoxLayout*>(compareButton->parentWidget()->layout()))
        layout->insertWidget(layout->indexOf(compareButton) + 1, csv);
    connect(csv, &QToolButton::clicked, this, &CompressionTest::sbCilCsvClick);
    // ChooseCsvFile, Ask, AskKeep and Warn are function members that callers test for emptiness.
    // An empty chooser returns no file, an empty Ask never confirms, an empty AskKeep counts as
    // Cancel, and an empty Warn stays silent.
    ChooseCsvFile = [&window](const QString& suggested) {
        return QFileDialog::getSaveFileName(&window, QString(), suggested, QStringLiteral("CSV (*.csv)"));
    };
    // An open comparison follows the test.
    connect(this, &CompressionTest::ResultsChanged, this, [this] {
        // Only a visible comparison is refreshed. A hidden one receives the current comparison
        // when sbCompareCilClick shows it again.
        if (FCompareView && FCompareView->isVisible())
            FCompareView->Show(Comparison());
    });
    // The threshold share starts from the stored settings; SetFaultyShare writes it back.
    CompareSettings compare;
    LoadCompareSettings(compare);
    FFaultyShare = compare.FaultyShare;

    LiveHooks& hooks = live.Poll().Hooks;
    hooks.PrepareCylinder = [this] { PrepareCylinder(); };
    hooks.CompressionSample = [this](uint32_t value, uint32_t time) { Sample(value, time); };
    hooks.CompressionBeyondSweep = [this](uint32_t first) { EndCylinder(first); };
    hooks.CylinderStopped = [this] { CylinderStopped(); };
    hooks.ClearCompressMeasure = [this] { ClearCompressMeasure(); };
    // Leaving compression mode is allowed only when MayReplaceTest agrees, which may warn the user
    // or ask them.
    hooks.MayLeaveCompression = [this] { return MayReplaceTest(); };

    Ask = [&window](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, &window);
        // Yes throws the measured cylinders away: Enter must not.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    AskKeep = [&window](const QString& text) {
        QMessageBox box(QMessageBox::Question, tr("Сообщение"), text, QMessageBox::NoButton, &window);
        QPushButton* keep = box.addButton(tr("Сохранить в истории"), QMessageBox::AcceptRole);
        QPushButton* drop = box.addButton(tr("Не сохранять"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(keep);
        box.exec();
        // Any close other than the two added buttons, including Cancel or Escape, counts as
        // Cancel.
        return box.clickedButton() == keep   ? KeepAnswer::Keep
               : box.clickedButton() == drop ? KeepAnswer::Discard
                                             : KeepAnswer::Cancel;
    };
    Warn = [&window](const QString& caption, const QString& text) {
        QMessageBox::warning(&window, caption, text);
    };
}

// Tiles number from 1 and files from 0, so cylinder 1 is written to Compres_cil_0.cprs.
// LogCompresToChart and FolderColumns read the same names.
QString CompressionTest::CylinderFile(int n) const {
    return JoinPath(i_write_bin_compress, QStringLiteral("Compres_cil_%1.cprs").arg(n - 1));
}

// QList::value returns nullptr when CurrentCil is outside 1..size; BarLeft tests for that.
Tfr* CompressionTest::Current() const {
    return CilFrames.value(CurrentCil - 1);
}

void CompressionTest::Recolor() {
    RecolorCilFrames(CilFrames, CurrentCil);
}

bool CompressionTest::CompressionMode() const {
    return FCompres->isChecked();
}

void CompressionTest::SaveReportPicture() {
    // A picture that cannot be written leaves the report without it; the measurement stands.
    FLive.Chart().SaveReportPicture(QStringLiteral("pressure_%1").arg(CurrentCil));
}

// The order matters. Make the folder, reset the maximum and the chart, post a zero maximum to the
// device, then create the file. Only once the file exists does the tile switch to measuring.
void CompressionTest::PrepareCylinder() {
    // The working folder is made when the window is shown; should it be gone, it is made again, and
    // without it there is nothing to measure into.
    if (i_write_bin_compress.isEmpty())
        i_write_bin_compress = JoinPath(ProgramFolder(), QStringLiteral("files/write/compress/"));
    // mkpath also succeeds when the folder already exists. Only a real failure releases the start
    // and throws.
    if (!QDir().mkpath(i_write_bin_compress)) {
        FLive.Poll().ReleaseStart();
        throw std::runtime_error(
            tr("Не удалось создать папку %1").arg(QDir::toNativeSeparators(i_write_bin_compress)).toStdString());
    }
    LiveState& state = FLive.State;
    state.MeasuredMax = 0;
    // -1 means no sample has been written yet, and Sample treats the first one differently.
    LastSampleTime = -1;
    FLive.Chart().ClearSeries(ChartView::Curve);
    FLive.Chart().ClearSeries(ChartView::Companion);
    FLive.Link().Post([](TUSBFiture& usb) { SetPressureMax(usb, 0); });
    Recolor();
    Tfr* tile = Current();
    const QString file = CylinderFile(CurrentCil);
    try {
        CreateBinLog(file);
    } catch (...) {
        // Nothing was measured: the tile keeps what it showed, the start button comes up and the modes
        // are free again; the error goes on to the user.
        CloseBinWrite();
        FLive.Poll().ReleaseStart();
        FLive.Poll().ApplyCurveControls();
        throw;
    }
    // The tile changes only after CreateBinLog succeeded, so a failed start leaves it as it was.
    tile->SetStatus(stRefrash);
    tile->i_patch_bin = file;
    tile->SetNote(QString());
    tile->Incomplete = false;
    FMeasuring = true;
    FWritten = 0;
    FMissing = false;
    FReleased = false;
    // A new cylinder makes the test unkept again. ArchiveFinished will keep it, and
    // HasUnkeptResults will ask before it is thrown away.
    i_not_add_to_history = false;
    emit ResultsChanged();
}

void CompressionTest::Sample(uint32_t value, uint32_t timeMs) {
    if (!FMeasuring)
        return;
    // A repeat of the last time stamp is not written again, but it still counts towards the
    // maximum below.
    if (int64_t(timeMs) != LastSampleTime) {
        // The instrument takes a sample every LiveSamplePeriodMs; a longer step means the samples between
        // were dropped before they could be fetched (a bus too slow for the rate). The file keeps what
        // arrived, at its own rate, and the cylinder is marked incomplete.
        const int64_t previous = LastSampleTime < 0 ? 0 : LastSampleTime;
        const int64_t allowed = LastSampleTime < 0 ? 2 * LiveSamplePeriodMs : 2 * LiveSamplePeriodMs - 1;
        if (int64_t(timeMs) - previous > allowed)
            FMissing = true;
        // The file keeps only the low 16 bits of each value.
        WriteBinWord(uint16_t(value & 0xFFFF));
        LastSampleTime = timeMs;
        ++FWritten;
    }
    LiveState& state = FLive.State;
    // Compared whole, not cut to the 16 bits the file keeps.
    if (value > uint32_t(std::max(0, state.MeasuredMax))) {
        // The value is capped at INT32_MAX so a large uint32 cannot turn negative in the int
        // maximum.
        state.MeasuredMax = int(std::min<uint32_t>(value, INT32_MAX));
        FLive.Chart().DrawLevelLine(ChartView::MaxLine, state.MeasuredMax);
        Tfr* tile = Current();
        // The tile's progress bar is 16-bit: the value and the vertical axis maximum are both cut
        // to 0..0xFFFF.
        tile->SetProgress(uint16_t(std::min<uint32_t>(value, 0xFFFF)),
                          uint16_t(std::clamp(FLive.Chart().VerticalBar()->Maximum(), 0, 0xFFFF)));
        tile->SetComment(QString::number(value));
        tile->PressureMAX = state.MeasuredMax;
    }
}

void CompressionTest::EndCylinder(uint32_t firstTimeMs) {
    if (!FMeasuring)
        return;
    // Clearing FMeasuring first makes a second end, or a late sample, return early.
    FMeasuring = false;
    FLive.Poll().Grafic_Stop();
    FLive.Poll().ReleaseStart();
    Tfr* tile = Current();
    tile->SetStatus(stOK);
    // The samples lie evenly over the duration: with samples missing, the time they cover is what
    // arrived at the instrument's rate, never the time that passed.
    const uint32_t duration =
        FMissing ? uint32_t(std::min<qint64>(FWritten * LiveSamplePeriodMs, 0xFFFFFFFE)) : firstTimeMs;
    // With samples missing, the duration is the written count times the period, capped below
    // 0xFFFFFFFF. For example, 150 samples at 10 ms give 1500 ms while firstTimeMs may be 2000,
    // and the note then reads 1.5 s of 2.0 s. The header goes after the samples, and then the file
    // is closed.
    WriteBinHeader(duration, uint16_t(FLive.State.MeasuredMax & 0xFFFF));
    CloseBinWrite();
    FLive.Chart().SetCurveSource(tile->i_patch_bin);
    // A new maximum can change the highest one, so every finished tile's bar is rescaled.
    RefreshBars();
    if (FMissing) {
        tile->Incomplete = true;
        tile->SetComment(QString::number(FLive.State.MeasuredMax) + QStringLiteral(" ⚠"));
        const QString note =
            tr("Кривая неполная: часть отсчётов прибора не дошла до программы (%1 с из %2 с).")
                .arg(duration / 1000.0, 0, 'f', 1)
                .arg(firstTimeMs / 1000.0, 0, 'f', 1);
        tile->SetNote(note);
        if (Notice)
            Notice(tr("Цилиндр %1: %2").arg(CurrentCil).arg(note));
    }
    SaveReportPicture();
    emit ResultsChanged();
}

// This is reached from the poll's stop hook and from FormClose. The tile ends with no result, so
// it no longer counts in comparisons, bars or exports that need a file.
void CompressionTest::CylinderStopped() {
    Tfr* tile = Current();
    tile->SetStatus(stError);
    tile->SetComment(QStringLiteral("0"));
    tile->SetProgress(0, 100);
    tile->PressureMAX = 0;
    // The samples so far stay in the file, its header unfinished; the file itself is closed. The
    // tile has no result: selecting it again shows no curve, not the unfinished header's 65535 over
    // 49 days.
    if (FMeasuring)
        CloseBinWrite();
    // The file path is cleared even when nothing was open, so the tile never points at an
    // unfinished file.
    tile->i_patch_bin.clear();
    FMeasuring = false;
    emit ResultsChanged();
}

void CompressionTest::FormClose() {
    if (FMeasuring)
        CylinderStopped();
}

void CompressionTest::frameOnClick(Tfr* tile) {
    // While a cylinder is measured its result belongs to its own tile: the selection stays.
    if (FMeasuring || !tile)
        return;
    // A tile's Tag is its 1-based cylinder number, the same scale as CurrentCil.
    CurrentCil = tile->Tag;
    Recolor();
    ChartView& chart = FLive.Chart();
    LiveState& state = FLive.State;
    if (!tile->i_patch_bin.isEmpty()) {
        // If the file cannot be read, the tile and chart are cleared and ResultsChanged is
        // emitted. The error is then rethrown so the caller reports it, and the scroll restore
        // below does not run.
        try {
            ShowTileCurve(tile);
        } catch (const BinLogError& e) {
            // The file went away or was damaged since: the cylinder has no result any more, and says why.
            ClearTile(tile);
            tile->SetNote(QString::fromUtf8(e.what()));
            chart.ClearSeries(ChartView::Curve);
            state.MeasuredMax = 0;
            chart.DrawLevelLine(ChartView::MaxLine, 0);
            chart.Replot();
            emit ResultsChanged();
            throw;
        }
        ZoomScrollBar* horiz = chart.HorizontalBar();
        ZoomScrollBar* vert = chart.VerticalBar();
        // The stored view is merged with fallbacks. The horizontal bar falls back to its maximum
        // and position 0; the vertical one keeps its current page and position.
        const TScrolValue h = MergeScrolValue(tile->HScrol, horiz->Maximum(), 0);
        horiz->setPageSize(h.PageSize);
        horiz->setPosition(h.Position);
        const TScrolValue v = MergeScrolValue(tile->VScrol, vert->PageSize(), vert->Position());
        vert->setPageSize(v.PageSize);
        vert->setPosition(v.Position);
        chart.Replot();
        // The report picture is rewritten with the restored zoom.
        SaveReportPicture();
    } else {
        chart.ClearSeries(ChartView::Curve);
        state.MeasuredMax = 0;
        chart.DrawLevelLine(ChartView::MaxLine, 0);
        chart.Replot();
    }
}

void CompressionTest::ShowTileCurve(Tfr* tile) {
    ChartView& chart = FLive.Chart();
    LiveState& state = FLive.State;
    uint32_t duration = 0;
    // The whole file is read (time range 0..0xFFFFFFFF). The duration it returns is not used here.
    state.MeasuredMax = BinToChart(chart, tile->i_patch_bin, duration, 0, 0xFFFFFFFF);
    // One scale for the whole test, so that its cylinders' pictures compare.
    chart.FitValueAxis(std::max(HighestMaximum(), state.MeasuredMax));
    // The horizontal scroll is reset before the stored view is merged back in frameOnClick.
    chart.ResetHorizScroll();
    chart.DrawLevelLine(ChartView::MaxLine, state.MeasuredMax);
    tile->PressureMAX = state.MeasuredMax;
    tile->SetComment(QString::number(state.MeasuredMax) +
                     (tile->Incomplete ? QStringLiteral(" ⚠") : QString()));
    RefreshBars();
}

// Only finished tiles count, so the result is 0 when none is finished.
int CompressionTest::HighestMaximum() const {
    int highest = 0;
    for (const Tfr* tile : CilFrames)
        if (tile->Finish)
            highest = std::max(highest, int(tile->PressureMAX));
    return highest;
}

void CompressionTest::RefreshBars() {
    // The bars of finished cylinders share the scale of the highest one.
    const int top = ChartView::FittedTop(HighestMaximum());
    for (Tfr* tile : CilFrames)
        if (tile->Finish)
            tile->SetProgress(uint16_t(std::clamp(int(tile->PressureMAX), 0, 0xFFFF)),
                              uint16_t(std::clamp(top, 1, 0xFFFF)));
}

void CompressionTest::ClearTile(Tfr* tile) {
    tile->SetStatus(stError);
    tile->SetComment(QStringLiteral("0"));
    tile->SetProgress(0, 100);
    tile->i_patch_bin.clear();
    tile->PressureMAX = 0;
    tile->Incomplete = false;
    tile->SetNote(QString());
    ClearScrolValue(tile->HScrol);
    ClearScrolValue(tile->VScrol);
}

// When the user lets go of a scroll bar, its page and position are kept on the current tile for
// frameOnClick to restore. Nothing happens outside compression mode, while measuring, or for a
// tile without a curve.
void CompressionTest::BarLeft(Qt::Orientation orientation) {
    Tfr* tile = Current();
    if (!CompressionMode() || !tile || tile->i_patch_bin.isEmpty() || FMeasuring)
        return;
    SaveReportPicture();
    const ZoomScrollBar* bar =
        orientation == Qt::Horizontal ? FLive.Chart().HorizontalBar() : FLive.Chart().VerticalBar();
    TScrolValue& stored = orientation == Qt::Horizontal ? tile->HScrol : tile->VScrol;
    stored.PageSize = bar->PageSize();
    stored.Position = bar->Position();
}

// The sound/faulty mark is kept apart from the measurement, indexed by CurrentCil-1, and
// MarksChanged tells listeners.
void CompressionTest::sbCilOkClick() {
    Faulty[std::size_t(CurrentCil - 1)] = false;
    emit MarksChanged();
}

void CompressionTest::sbCilShitClick() {
    Faulty[std::size_t(CurrentCil - 1)] = true;
    emit MarksChanged();
}

void CompressionTest::sb_new_compressClick() {
    if (FMeasuring)
        return;
    // Cylinders nobody kept: one question, whether to keep them first; otherwise the usual one.
    if (HasUnkeptResults()) {
        // MayReplaceTest has already asked the keep question, so the usual warning below is not
        // asked as well.
        if (MayReplaceTest())
            ClearCompressMeasure();
        return;
    }
    if (Ask && Ask(tr("Сообщение"), tr("Предыдущие результаты текущего измерения будут потеряны. Продолжить?")))
        ClearCompressMeasure();
}

// A test is unkept while some tile is finished and it was neither kept in history nor released by
// discarding or CSV export.
bool CompressionTest::HasUnkeptResults() const {
    return !i_not_add_to_history && !FReleased &&
           std::any_of(CilFrames.cbegin(), CilFrames.cend(), [](const Tfr* tile) { return tile->Finish; });
}

// Returns whether the current test may be thrown away. A running measurement or a pressed start
// button refuses with a warning. Keep succeeds only if KeepInHistory exists and returns true.
// Discard sets FReleased so later checks pass without asking.
bool CompressionTest::MayReplaceTest() {
    if (FMeasuring || FLive.Controls().sbPusk->isChecked()) {
        if (Warn)
            Warn(tr("Сообщение"),
                 tr("Идёт измерение цилиндра. Остановите его кнопкой «Стоп», затем повторите."));
        return false;
    }
    if (!HasUnkeptResults())
        return true;
    const KeepAnswer answer =
        AskKeep ? AskKeep(tr(
                      "Измеренные цилиндры не сохранены в истории и будут потеряны. Сохранить их в истории?"))
                : KeepAnswer::Cancel;
    switch (answer) {
    case KeepAnswer::Keep:
        return KeepInHistory && KeepInHistory();
    case KeepAnswer::Discard:
        FReleased = true;
        return true;
    case KeepAnswer::Cancel:
        break;
    }
    return false;
}

// Only a curve file's own folder is compared with each deleted folder, after cleaning both paths.
// If any tile's file lies directly in one, the whole test is cleared.
void CompressionTest::FoldersDeleted(const QStringList& folders) {
    auto inside = [&folders](const QString& file) {
        const QString dir = QDir::cleanPath(QFileInfo(file).absolutePath());
        return std::any_of(folders.cbegin(), folders.cend(),
                           [&dir](const QString& folder) { return QDir::cleanPath(folder) == dir; });
    };
    if (std::any_of(CilFrames.cbegin(), CilFrames.cend(), [&inside](const Tfr* tile) {
            return !tile->i_patch_bin.isEmpty() && inside(tile->i_patch_bin);
        }))
        ClearCompressMeasure();
}

// The test resets to cylinder 1: every tile and mark is cleared, and the test counts as not kept.
void CompressionTest::ClearCompressMeasure() {
    CurrentCil = 1;
    Recolor();
    for (int i = 0; i < CilFrames.size(); ++i) {
        ClearTile(CilFrames[i]);
        Faulty[std::size_t(i)] = false;
    }
    emit MarksChanged();
    i_not_add_to_history = false;
    FReleased = false;
    ChartView& chart = FLive.Chart();
    chart.ClearSeries(ChartView::Curve);
    FLive.State.MeasuredMax = 0;
    chart.DrawLevelLine(ChartView::MaxLine, 0);
    chart.Replot();
    emit ResultsChanged();
}

// Loads a kept test from folder patch. It first switches the window to compression mode and clears
// every tile and mark. It then reads Compres_cil_0..5.cprs into the tiles.
void CompressionTest::LogCompresToChart(const QString& patch) {
    FCompres->setChecked(true);
    FLive.Poll().btPres();
    ChartView& chart = FLive.Chart();
    LiveState& state = FLive.State;
    // Nothing of the test shown before stays: every tile starts from no result.
    for (int i = 0; i < CilFrames.size(); ++i) {
        ClearTile(CilFrames[i]);
        Faulty[std::size_t(i)] = false;
    }
    emit MarksChanged();
    chart.ClearSeries(ChartView::Curve);
    state.MeasuredMax = 0;
    i_not_add_to_history = false;
    FReleased = false;

    // Each file is judged on its own: one that cannot be used leaves its cylinder without a result and
    // says why, the others load.
    QStringList problems;
    QList<int> loaded;
    for (int i = 0; i < CilFrames.size(); ++i) {
        const QString file = QDir(patch).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(i));
        Tfr* tile = CilFrames[i];
        // A missing file is no problem: the tile just stays empty, with no note.
        if (!QFileInfo::exists(file))
            continue;
        QString reason;
        try {
            // The tests run in order (unfinished header, zero duration, no samples), and only the
            // first failing reason is reported.
            const BinLogData log = ReadBinLog(file);
            if (log.unfinished)
                reason = tr("файл не дописан: его запись прервалась");
            else if (log.durationMs == 0)
                reason = tr("в файле нет длительности кривой");
            else if (log.samples.isEmpty())
                reason = tr("в файле нет отсчётов");
            else {
                tile->SetStatus(stOK);
                tile->i_patch_bin = file;
                tile->PressureMAX = log.maximum;
                tile->SetComment(QString::number(log.maximum));
                // Loaded tiles are drawn in a second pass. RefreshBars and the test scale then
                // already know the final highest maximum.
                loaded.append(i);
            }
        } catch (const BinLogError& e) {
            reason = QString::fromUtf8(e.what());
        }
        if (!reason.isEmpty()) {
            tile->SetNote(reason);
            problems << tr("Цилиндр %1 (%2): %3").arg(i + 1).arg(QDir::toNativeSeparators(file), reason);
        }
    }
    RefreshBars();
    // Each loaded cylinder drawn in turn on the test's scale, for its report picture; the chart ends
    // showing the last of them, selected.
    for (int i : std::as_const(loaded)) {
        Tfr* tile = CilFrames[i];
        CurrentCil = i + 1;
        Recolor();
        try {
            ShowTileCurve(tile);
        } catch (const BinLogError& e) {
            ClearTile(tile);
            tile->SetNote(QString::fromUtf8(e.what()));
            problems << tr("Цилиндр %1: %2").arg(i + 1).arg(QString::fromUtf8(e.what()));
            continue;
        }
        chart.Replot();
        SaveReportPicture();
    }
    // With no finished tile the chart is emptied. Otherwise the loaded test counts as kept, so
    // ArchiveFinished does not add it to history again.
    if (!std::any_of(CilFrames.cbegin(), CilFrames.cend(), [](const Tfr* tile) { return tile->Finish; })) {
        chart.ClearSeries(ChartView::Curve);
        state.MeasuredMax = 0;
        chart.DrawLevelLine(ChartView::MaxLine, 0);
    } else {
        i_not_add_to_history = true;
    }
    chart.Replot();
    emit ResultsChanged();
    // The warning comes after the chart and ResultsChanged, so it appears over the already updated
    // window.
    if (!problems.isEmpty() && Warn)
        Warn(tr("Сообщение"), tr("Не все цилиндры теста удалось открыть; у них нет результата:\n%1")
                                  .arg(problems.join(QLatin1Char('\n'))));
}

void CompressionTest::ExportTestCsv(const QString& target) {
    QList<CsvColumn> columns;
    // Each finished tile with a file gives one column, named by its 1-based Tag.
    for (const Tfr* tile : std::as_const(CilFrames))
        if (tile->Finish && !tile->i_patch_bin.isEmpty())
            columns.append({QStringLiteral("cylinder_%1").arg(tile->Tag), tile->i_patch_bin});
    WriteCsv(columns, target);
    // Out of the program in a file of the user's: the cylinders are not lost with the tiles.
    FReleased = true;
}

QList<CsvColumn> CompressionTest::FolderColumns(const QString& folder) {
    QList<CsvColumn> columns;
    // The tests are the same as in LogCompresToChart, so the columns match the cylinders a loaded
    // test would show. Files are 0..5 and columns 1..6.
    for (int i = 0; i < 6; ++i) {
        const QString file = QDir(folder).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(i));
        try {
            const BinLogData log = ReadBinLog(file);
            if (!log.unfinished && log.durationMs > 0 && !log.samples.isEmpty())
                columns.append({QStringLiteral("cylinder_%1").arg(i + 1), file});
        } catch (const BinLogError&) {
            // Missing or unreadable: no column, as no result on the tiles.
        }
    }
    return columns;
}

void CompressionTest::WriteCsv(const QList<CsvColumn>& columns, const QString& target) {
    if (columns.isEmpty())
        throw std::runtime_error(tr("Нет измеренных цилиндров для экспорта.").toStdString());
    // The check refuses a target that is one of the curve files, before anything is opened for
    // writing.
    for (const CsvColumn& column : columns)
        if (IsSameFile(column.file, target))
            throw std::runtime_error(
                tr("Нельзя записать CSV в %1: это файл кривой цилиндра. Файл оставлен как был.")
                    .arg(QDir::toNativeSeparators(target))
                    .toStdString());
    // Both open and commit failures become runtime_error with the writer's error text.
    UserFileWriter out(target);
    if (!out.open())
        throw std::runtime_error(tr("Не удалось записать %1: %2")
                                     .arg(QDir::toNativeSeparators(target), out.errorString())
                                     .toStdString());
    ExportColumnsCsv(columns, out.device());
    if (!out.commit())
        throw std::runtime_error(tr("Не удалось записать %1: %2")
                                     .arg(QDir::toNativeSeparators(target), out.errorString())
                                     .toStdString());
}

void CompressionTest::sbCilCsvClick() {
    if (FMeasuring)
        return;
    // HighestMaximum counts only finished tiles, so this refuses exactly when no tile is finished.
    if (HighestMaximum() == 0 &&
        std::none_of(CilFrames.cbegin(), CilFrames.cend(), [](const Tfr* tile) { return tile->Finish; })) {
        if (Warn)
            Warn(tr("Экспорт в CSV"), tr("Нет измеренных цилиндров для экспорта."));
        return;
    }
    // An empty target (a cancelled dialog or no chooser) ends quietly. Errors from ExportTestCsv
    // go on to the caller.
    const QString target = ChooseCsvFile ? ChooseCsvFile(QStringLiteral("compression.csv")) : QString();
    if (target.isEmpty())
        return;
    ExportTestCsv(target);
    if (Notice)
        Notice(tr("CSV сохранён: %1").arg(QDir::toNativeSeparators(target)));
}

void CompressionTest::ExportFolderCsv(const QString& folder, const QString& name) {
    const QList<CsvColumn> columns = FolderColumns(folder);
    if (columns.isEmpty()) {
        if (Warn)
            Warn(tr("Экспорт в CSV"), tr("В этом тесте нет измеренных цилиндров."));
        return;
    }
    // The suggested file name is the trimmed test name, or "compression" when the name is blank,
    // plus ".csv".
    const QString suggested =
        (name.trimmed().isEmpty() ? QStringLiteral("compression") : name.trimmed()) + QStringLiteral(".csv");
    const QString target = ChooseCsvFile ? ChooseCsvFile(suggested) : QString();
    if (target.isEmpty())
        return;
    WriteCsv(columns, target);
    if (Notice)
        Notice(tr("CSV сохранён: %1").arg(QDir::toNativeSeparators(target)));
}

CylinderComparison CompressionTest::Comparison() const {
    // The sources are value-initialised, so slots past the tiles stay unfinished with no file.
    std::array<CylinderSource, CylinderComparison::Count> sources{};
    for (int i = 0; i < CylinderComparison::Count && i < CilFrames.size(); ++i) {
        const Tfr* tile = CilFrames[i];
        sources[std::size_t(i)] = {tile->Finish, int(tile->PressureMAX), tile->i_patch_bin};
    }
    // The level the curves were started at: the one the panel holds.
    return CylinderComparison::Build(sources, FLive.Controls().SE_Range->value(), FFaultyShare);
}

// The share is kept in memory for Comparison and in the settings for the next start.
void CompressionTest::SetFaultyShare(int share) {
    FFaultyShare = share;
    SaveCompareSettings(CompareSettings{share});
}

CylinderCompareView* CompressionTest::CompareView() const {
    return FCompareView.data();
}

void CompressionTest::sbCompareCilClick() {
    // The dialog is created once with the window as parent and reused. Each click rebuilds its
    // comparison and brings it to the front.
    if (!FCompareView) {
        FCompareView = new CylinderCompareView(&FWindow);
        // Modeless: the test goes on while the comparison is open, and the comparison follows it.
        FCompareView->setModal(false);
        connect(FCompareView, &CylinderCompareView::ThresholdChanged, this, &CompressionTest::SetFaultyShare);
    }
    FCompareView->Show(Comparison());
    FCompareView->show();
    FCompareView->raise();
    FCompareView->activateWindow();
}

QString CompressionTest::KeepFinished(QStringList* failures) {
    // Throws when the new measurement folder cannot be made. The files keep their working names,
    // which LogCompresToChart expects.
    const QString folder = MakeProgramFolder(NewMeasurementFolder(QStringLiteral("compres")));
    if (folder.isEmpty())
        throw std::runtime_error(tr("Не удалось создать папку для журнала компрессии").toStdString());
    // A cylinder whose working file cannot be copied is still listed with its maximum; its curve is
    // missing from the kept test, never there cut short.
    for (Tfr* tile : CilFrames) {
        if (!tile->Finish || tile->i_patch_bin.isEmpty())
            continue;
        const QString target = QDir(folder).filePath(QFileInfo(tile->i_patch_bin).fileName());
        QString reason;
        // A failed copy is only recorded when failures is given. The loop goes on with the other
        // cylinders.
        if (!CopyUserFile(tile->i_patch_bin, target, &reason) && failures)
            *failures << tr("Не удалось сохранить кривую %1: %2").arg(QDir::toNativeSeparators(target), reason);
    }
    // The cleaned folder path is stored in log_compres_patch and returned.
    log_compres_patch = QDir::cleanPath(folder);
    return log_compres_patch;
}

QString CompressionTest::ArchiveFinished(const QString& name, TFLogHistory& history, QString* error) {
    // A test is kept once: another export of the same cylinders would only list them again, and a
    // test with no finished cylinder has nothing to keep.
    if (i_not_add_to_history ||
        std::none_of(CilFrames.cbegin(), CilFrames.cend(), [](const Tfr* tile) { return tile->Finish; }))
        return QString();
    // Returns empty when there is nothing new to keep, or when the folder cannot be made (the
    // message then goes to error). Otherwise each finished tile becomes one history item with its
    // 0-based index and its maximum cut to 16 bits. Copy failures are reported through error while
    // the folder is still returned.
    QString folder;
    QStringList failures;
    try {
        folder = KeepFinished(&failures);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return QString();
    }
    for (int i = 0; i < CilFrames.size(); ++i) {
        const Tfr* tile = CilFrames[i];
        if (tile->Finish)
            history.Add_Items(folder, ht_Compress, name, uint16_t(tile->PressureMAX), uint8_t(i));
    }
    if (error && !failures.isEmpty())
        *error = failures.join(QLatin1Char('\n'));
    // Kept until a cylinder is measured again or a new test begins.
    i_not_add_to_history = true;
    return folder;
}
