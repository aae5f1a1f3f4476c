// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logs/XmlFunction.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QAbstractButton;
class TFLogHistory;
class TFSesion;

// The live curve of pressure mode recorded to disk: the record button starts and stops a recording,
// every recording is one folder below files/logs/pressure/ named by its start time with one log file
// "Pressure.pres", and one entry in the pressure history. The samples are those the chart receives,
// so a recording holds exactly what the chart shows.
//
// The samples reach the file at the end of every chart batch and the disk at least once a second, so
// a crash or a power cut loses at most the last second; the header stays unfinished (0xFF) until the
// recording is closed, and the next start completes and lists such a recording.
//
// The button's pictures: 0 idle, 1 recording, 5 armed (pressed while the start button waits for the
// start level: the live poll starts the recording together with the curve).
class PressureRecording : public QObject {
    Q_OBJECT
public:
    enum Image { Idle = 0, Recording = 1, Armed = 5 };

    // The history and the name dialog are asked for only when a recording is listed: windows made on
    // first use.
    PressureRecording(QAbstractButton& button, std::function<TFLogHistory&()> history,
                      std::function<TFSesion&()> names, QObject* parent = nullptr);

    // The curve runs (the chart samples).
    std::function<bool()> CurveRunning;
    // Yes/No question, second button default; tests answer it.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // A message for the user.
    std::function<void(const QString& text)> Notice;

    int Tag() const { return FTag; }
    int ImageIndex() const { return FImage; }
    bool Open() const { return FTag == 1; }
    bool IsArmed() const { return FImage == Armed; }

    QString i_pressure_patch;      // folder of the current recording, no trailing separator
    int64_t LastSampleTime = -1;   // device time of the last sample written, ms; -1 before the first
    uint32_t RecordedTime = 0;     // device time covered by the samples written, ms
    uint16_t RecordedMax = 0;      // the highest sample written
    uint32_t RecordedSamples = 0;  // samples written

    // The record button: start, arm, or stop while the curve runs.
    void sb_write_pressureClick();
    // One sample of a chart batch while a recording is open, in arrival order.
    void Sample(uint32_t value, uint32_t timeMs);
    // A chart batch has been handed over: its samples go to the file (and to the disk once a second).
    void BatchEnd();
    // Ends an open recording whatever the curve does (the instrument's memory is about to be read,
    // or the instrument went away): the file is finished and listed under the default name without
    // asking. Returns whether a recording was open.
    bool CloseNow();

private:
    void Start();
    // Header, close, history entry; asks for the name when ask is true.
    void Finish(bool ask);
    void SetImage(int image);
    // The disk refuses more: the recording ends with what it has, and is not listed.
    void WriteFailed(const QString& text);

    QAbstractButton& FButton;
    std::function<TFLogHistory&()> FHistory;
    std::function<TFSesion&()> FNames;
    int FTag = 0;
    int FImage = Idle;
    QElapsedTimer FSynced; // since the samples last reached the disk
};
