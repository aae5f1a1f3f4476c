// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/CompressionTest.h"

#include "compression/CompareView.h"
#include "compression/FrameStatus.h"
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
#include "logs/LogHistory.h"
#include "logs/WriteBinLog.h"
#include "logs/XmlFunction.h"
#include "widgets/FindControl.h"
#include "widgets/ZoomScrollBar.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <algorithm>
#include <stdexcept>

CompressionTest::CompressionTest(QWidget& window, LiveView& live, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FWindow(window), FLive(live), FSettings(settings),
      FCompres(FindControl<QAbstractButton>(window, "sbCompres", "The compression test")) {
    auto* box = FindControl<QScrollArea>(window, "sScrollBox1", "The compression test");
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
    // An open comparison follows the test.
    connect(this, &CompressionTest::ResultsChanged, this, [this] {
        if (FCompareView && FCompareView->isVisible())
            FCompareView->Show(Comparison());
    });
    CompareSettings compare;
    LoadCompareSettings(compare);
    FFaultyShare = compare.FaultyShare;

    LiveHooks& hooks = live.Poll().Hooks;
    hooks.PrepareCylinder = [this] { PrepareCylinder(); };
    hooks.CompressionSample = [this](uint32_t value, uint32_t time) { Sample(value, time); };
    hooks.CompressionBeyondSweep = [this](uint32_t first) { EndCylinder(first); };
    hooks.CylinderStopped = [this] { CylinderStopped(); };
    hooks.ClearCompressMeasure = [this] { ClearCompressMeasure(); };

    Ask = [&window](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, &window);
        // Yes throws the measured cylinders away: Enter must not.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
}

QString CompressionTest::CylinderFile(int n) const {
    return JoinPath(i_write_bin_compress, QStringLiteral("Compres_cil_%1.cprs").arg(n - 1));
}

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

void CompressionTest::PrepareCylinder() {
    // The working folder is made when the window is shown; should it be gone, it is made again, and
    // without it there is nothing to measure into.
    if (i_write_bin_compress.isEmpty())
        i_write_bin_compress = JoinPath(ProgramFolder(), QStringLiteral("files/write/compress/"));
    if (!QDir().mkpath(i_write_bin_compress)) {
        FLive.Poll().ReleaseStart();
        throw std::runtime_error(
            tr("Не удалось создать папку %1").arg(QDir::toNativeSeparators(i_write_bin_compress)).toStdString());
    }
    LiveState& state = FLive.State;
    state.MeasuredMax = 0;
    LastSampleTime = -1;
    FLive.Chart().ClearSeries(ChartView::Curve);
    FLive.Chart().ClearSeries(ChartView::Companion);
    FLive.Link().Post([](TUSBFiture& usb) { SetPressureMax(usb, 0); });
    Recolor();
    Tfr* tile = Current();
    tile->SetStatus(stRefrash);
    tile->i_patch_bin = CylinderFile(CurrentCil);
    CreateBinLog(tile->i_patch_bin);
    FMeasuring = true;
    i_not_add_to_history = false;
    emit ResultsChanged();
}

void CompressionTest::Sample(uint32_t value, uint32_t timeMs) {
    if (!FMeasuring)
        return;
    if (int64_t(timeMs) != LastSampleTime) {
        WriteBinWord(uint16_t(value & 0xFFFF));
        LastSampleTime = timeMs;
    }
    LiveState& state = FLive.State;
    // Compared whole, not cut to the 16 bits the file keeps.
    if (value > uint32_t(std::max(0, state.MeasuredMax))) {
        state.MeasuredMax = int(std::min<uint32_t>(value, INT32_MAX));
        FLive.Chart().DrawLevelLine(ChartView::MaxLine, state.MeasuredMax);
        Tfr* tile = Current();
        tile->SetProgress(uint16_t(std::min<uint32_t>(value, 0xFFFF)),
                          uint16_t(std::clamp(FLive.Chart().VerticalBar()->Maximum(), 0, 0xFFFF)));
        tile->SetComment(QString::number(value));
        tile->PressureMAX = state.MeasuredMax;
    }
}

void CompressionTest::EndCylinder(uint32_t firstTimeMs) {
    if (!FMeasuring)
        return;
    FMeasuring = false;
    FLive.Poll().Grafic_Stop();
    FLive.Poll().ReleaseStart();
    SaveReportPicture();
    Current()->SetStatus(stOK);
    WriteBinHeader(firstTimeMs, uint16_t(FLive.State.MeasuredMax & 0xFFFF));
    CloseBinWrite();
    FLive.Playback().SetShownFile(Current()->i_patch_bin);
    emit ResultsChanged();
}

void CompressionTest::CylinderStopped() {
    Tfr* tile = Current();
    tile->SetStatus(stError);
    tile->SetComment(QStringLiteral("0"));
    tile->PressureMAX = 0;
    // The samples so far stay in the file, its header unfinished; the file itself is closed. The
    // tile has no result: selecting it again shows no curve, not the unfinished header's 65535 over
    // 49 days.
    if (FMeasuring)
        CloseBinWrite();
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
    CurrentCil = tile->Tag;
    Recolor();
    ChartView& chart = FLive.Chart();
    LiveState& state = FLive.State;
    if (!tile->i_patch_bin.isEmpty()) {
        uint32_t duration = 0;
        state.MeasuredMax = BinToChart(chart, tile->i_patch_bin, duration, 0, 0xFFFFFFFF);
        chart.ResetHorizScroll();
        ZoomScrollBar* horiz = chart.HorizontalBar();
        ZoomScrollBar* vert = chart.VerticalBar();
        const TScrolValue h = MergeScrolValue(tile->HScrol, horiz->Maximum(), 0);
        horiz->setPageSize(h.PageSize);
        horiz->setPosition(h.Position);
        const TScrolValue v = MergeScrolValue(tile->VScrol, vert->PageSize(), vert->Position());
        vert->setPageSize(v.PageSize);
        vert->setPosition(v.Position);
        chart.DrawLevelLine(ChartView::MaxLine, state.MeasuredMax);
        chart.Replot();
        tile->SetProgress(uint16_t(std::clamp(state.MeasuredMax, 0, 0xFFFF)),
                          uint16_t(std::clamp(vert->Maximum(), 0, 0xFFFF)));
        tile->SetComment(QString::number(state.MeasuredMax));
        tile->PressureMAX = state.MeasuredMax;
        FLive.Playback().SetShownFile(tile->i_patch_bin);
        SaveReportPicture();
    } else {
        chart.ClearSeries(ChartView::Curve);
        state.MeasuredMax = 0;
        chart.DrawLevelLine(ChartView::MaxLine, 0);
        FLive.Playback().SetShownFile(QString());
        chart.Replot();
    }
}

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

void CompressionTest::sbCilOkClick() {
    Faulty[std::size_t(CurrentCil - 1)] = false;
    emit MarksChanged();
}

void CompressionTest::sbCilShitClick() {
    Faulty[std::size_t(CurrentCil - 1)] = true;
    emit MarksChanged();
}

void CompressionTest::sb_new_compressClick() {
    if (Ask && Ask(tr("Сообщение"), tr("Предыдущие результаты текущего измерения будут потеряны. Продолжить?")))
        ClearCompressMeasure();
}

void CompressionTest::ClearCompressMeasure() {
    CurrentCil = 1;
    Recolor();
    for (int i = 0; i < CilFrames.size(); ++i) {
        Tfr* tile = CilFrames[i];
        tile->SetStatus(stError);
        tile->SetComment(QStringLiteral("0"));
        tile->SetProgress(0, 100);
        tile->i_patch_bin.clear();
        tile->PressureMAX = 0;
        ClearScrolValue(tile->HScrol);
        ClearScrolValue(tile->VScrol);
        Faulty[std::size_t(i)] = false;
    }
    emit MarksChanged();
    i_not_add_to_history = false;
    ChartView& chart = FLive.Chart();
    chart.ClearSeries(ChartView::Curve);
    FLive.State.MeasuredMax = 0;
    chart.DrawLevelLine(ChartView::MaxLine, 0);
    chart.Replot();
    emit ResultsChanged();
}

void CompressionTest::LogCompresToChart(const QString& patch) {
    FCompres->setChecked(true);
    FLive.Poll().btPres();
    ChartView& chart = FLive.Chart();
    LiveState& state = FLive.State;
    int shownMax = 0;
    for (int i = 0; i < CilFrames.size(); ++i) {
        const QString file = QDir(patch).filePath(QStringLiteral("Compres_cil_%1.cprs").arg(i));
        Tfr* tile = CilFrames[i];
        tile->SetStatus(stError);
        state.MeasuredMax = 0;
        // Only a channel whose header was written is a measured cylinder; one its writer never finished
        // (a copy or a measurement cut off) stays empty.
        if (BinLogFinished(file)) {
            uint32_t duration = 0;
            state.MeasuredMax = BinToChart(chart, file, duration, 0, 0xFFFFFFFF);
            chart.ResetHorizScroll();
            tile->SetStatus(stOK);
            tile->i_patch_bin = file;
            chart.DrawLevelLine(ChartView::MaxLine, state.MeasuredMax);
            chart.Replot();
            tile->SetProgress(uint16_t(std::clamp(state.MeasuredMax, 0, 0xFFFF)),
                              uint16_t(std::clamp(chart.VerticalBar()->Maximum(), 0, 0xFFFF)));
            tile->SetComment(QString::number(state.MeasuredMax));
            tile->PressureMAX = state.MeasuredMax;
            ClearScrolValue(tile->HScrol);
            ClearScrolValue(tile->VScrol);
            CurrentCil = i + 1;
            Recolor();
            FLive.Playback().SetShownFile(file);
            SaveReportPicture();
            i_not_add_to_history = true;
            shownMax = state.MeasuredMax;
        } else {
            tile->i_patch_bin.clear();
            tile->PressureMAX = 0;
            tile->SetProgress(0, 100);
            tile->SetComment(QStringLiteral("0"));
        }
    }
    // The maximum is the one of the cylinder the chart ends showing, not the 0 of a missing one after it.
    state.MeasuredMax = shownMax;
    chart.Replot();
    emit ResultsChanged();
}

CylinderComparison CompressionTest::Comparison() const {
    std::array<CylinderSource, CylinderComparison::Count> sources{};
    for (int i = 0; i < CylinderComparison::Count && i < CilFrames.size(); ++i) {
        const Tfr* tile = CilFrames[i];
        sources[std::size_t(i)] = {tile->Finish, int(tile->PressureMAX), tile->i_patch_bin};
    }
    // The level the curves were started at: the one the panel holds.
    return CylinderComparison::Build(sources, FLive.Controls().SE_Range->value(), FFaultyShare);
}

void CompressionTest::SetFaultyShare(int share) {
    FFaultyShare = share;
    SaveCompareSettings(CompareSettings{share});
}

CylinderCompareView* CompressionTest::CompareView() const {
    return FCompareView.data();
}

void CompressionTest::sbCompareCilClick() {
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
        if (!CopyUserFile(tile->i_patch_bin, target, &reason) && failures)
            *failures << tr("Не удалось сохранить кривую %1: %2").arg(QDir::toNativeSeparators(target), reason);
    }
    log_compres_patch = QDir::cleanPath(folder);
    return log_compres_patch;
}

QString CompressionTest::ArchiveFinished(const QString& name, TFLogHistory& history, QString* error) {
    // A test is kept once: another export of the same cylinders would only list them again, and a
    // test with no finished cylinder has nothing to keep.
    if (i_not_add_to_history ||
        std::none_of(CilFrames.cbegin(), CilFrames.cend(), [](const Tfr* tile) { return tile->Finish; }))
        return QString();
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
