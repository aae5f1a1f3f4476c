// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/PressureRecording.h"

#include "core/ProgramFolder.h"
#include "logs/FSesionSave.h"
#include "logs/LogHistory.h"
#include "logs/WriteBinLog.h"
#include "widgets/SvgIcon.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>

// The history and name functions are called only in Finish, when a recording is listed.
PressureRecording::PressureRecording(QAbstractButton& button, std::function<TFLogHistory&()> history,
                                     std::function<TFSesion&()> names, QObject* parent)
    : QObject(parent), FButton(button), FHistory(std::move(history)), FNames(std::move(names)) {
    SetImage(Idle);
}

// FImage keeps the index for ImageIndex and IsArmed. Any value other than Recording or Armed shows
// the idle icon.
void PressureRecording::SetImage(int image) {
    FImage = image;
    const char* icon = image == Recording ? "record" : image == Armed ? "record_armed" : "record_idle";
    FButton.setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
}

// FTag 0 means no recording is open. A click on an open recording while the curve is stopped does
// nothing.
void PressureRecording::sb_write_pressureClick() {
    const bool running = CurveRunning && CurveRunning();
    if (FTag == 0) {
        if (running)
            Start();
        else
            SetImage(Armed); // the live poll starts it with the curve
        return;
    }
    if (running)
        Finish(true);
}

// A folder that cannot be made returns the button to idle. The counters and timer are reset only
// after the log file was created.
void PressureRecording::Start() {
    const QString relative = NewMeasurementFolder(QStringLiteral("pressure"));
    const QString folder = MakeProgramFolder(relative);
    if (folder.isEmpty()) {
        SetImage(Idle);
        if (Notice)
            Notice(tr("Не удалось создать папку для записи: %1")
                       .arg(QDir::toNativeSeparators(JoinPath(ProgramFolder(), relative))));
        return;
    }
    i_pressure_patch = QDir::cleanPath(folder);
    try {
        CreateBinLog(JoinPath(i_pressure_patch, QStringLiteral("Pressure.pres")));
    } catch (const BinLogError& error) {
        if (Notice)
            Notice(QString::fromUtf8(error.what()));
        return;
    }
    RecordedTime = 0;
    LastSampleTime = -1;
    RecordedMax = 0;
    RecordedSamples = 0;
    // The timer starts here, so the first sync to disk comes after about one second.
    FSynced.start();
    FTag = 1;
    SetImage(Recording);
}

// A sample whose device time equals the last one is skipped. RecordedTime adds the gap since the
// previous sample, and the first sample adds nothing; times 100, 105 and 110 give 10 ms.
void PressureRecording::Sample(uint32_t value, uint32_t timeMs) {
    if (FTag != 1 || int64_t(timeMs) == LastSampleTime)
        return;
    const uint16_t word = uint16_t(value);
    try {
        WriteBinWord(word);
    } catch (const BinLogError& error) {
        WriteFailed(QString::fromUtf8(error.what()));
        return;
    }
    ++RecordedSamples;
    RecordedMax = std::max(RecordedMax, word);
    if (LastSampleTime == -1)
        LastSampleTime = timeMs;
    RecordedTime += uint32_t(int64_t(timeMs) - LastSampleTime);
    LastSampleTime = timeMs;
}

// The timer restarts only after a successful sync to disk, so a failed sync is tried again at the
// next batch.
void PressureRecording::BatchEnd() {
    if (FTag != 1)
        return;
    // Every batch reaches the file at once (a killed program keeps it); the disk itself is asked
    // once a second, which is what a power cut may lose.
    const bool toDisk = FSynced.hasExpired(1000);
    try {
        FlushBinWrite(toDisk);
    } catch (const BinLogError& error) {
        WriteFailed(QString::fromUtf8(error.what()));
        return;
    }
    if (toDisk)
        FSynced.restart();
}

void PressureRecording::WriteFailed(const QString& text) {
    // FTag is cleared first, so later samples are ignored. An error on close is swallowed, so the
    // first error is the one reported.
    FTag = 0;
    SetImage(Idle);
    try {
        CloseBinWrite();
    } catch (const BinLogError&) {
    }
    if (Notice)
        Notice(text);
}

bool PressureRecording::CloseNow() {
    if (FTag != 1)
        return false;
    Finish(false);
    return true;
}

// FTag is cleared before the header is written, so no sample can follow a failed close. A log that
// fails here is not listed.
void PressureRecording::Finish(bool ask) {
    FTag = 0;
    try {
        WriteBinHeader(RecordedTime, RecordedMax);
        CloseBinWrite();
    } catch (const BinLogError& error) {
        SetImage(Idle);
        if (Notice)
            Notice(QString::fromUtf8(error.what()));
        return;
    }
    // The default name numbers from GetID + 1. With ask set, ChooseMeasurementName may change the
    // name through Ask. Only the unasked path reports the listing.
    QString name = tr("Изм. давления ") + QString::number(FHistory().GetID(ht_Presure) + 1);
    if (ask)
        name = ChooseMeasurementName(FNames(), name, Ask, tr("Сообщение"), tr("Изменить имя измерения?"));
    FHistory().Add_Items(i_pressure_patch, ht_Presure, name, RecordedMax, 0);
    SetImage(Idle);
    if (!ask && Notice)
        Notice(tr("Запись давления закрыта и внесена в историю как «%1».").arg(name));
}
