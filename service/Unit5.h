// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/FirmwareUpload.h"

#include <QByteArray>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DeviceLink;
class QListWidgetItem;
class TaskBarProgress;

namespace Ui {
class TForm5;
}

// The instrument's firmware update: the firmware the program carries goes into the instrument through
// its boot loader (FirmwareUpload), with the gauge, the launcher's progress and a list of messages.
// The main window writes its connection lines into the list and switches the Update button; while an
// update runs the button is the update's own (Cancel during a wait, off during the upload).
//
// Forced (the instrument's firmware is too old to be used): closing the window ends the program, until
// an update has reached the upload.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(DeviceLink& link, QWidget* parent = nullptr);
    ~TForm5() override;

    bool DeviceUpdateForced = false;

    // The firmware image, read when Update is pressed; empty when the program lacks it. Reads the
    // program's own resource unless replaced.
    std::function<std::optional<QByteArray>()> ReadImage;
    // An error box (caption, text); tests take it.
    std::function<void(const QString& caption, const QString& text)> ShowError;

    // The main window's share: its connect and disconnect lines and the Update button.
    void AddLine(const QString& line);
    void ClearLines();
    QStringList Lines() const;
    void SetUpdateEnabled(bool enabled);
    // The firmware currency check's request: its headline, the flag and a line of stars. Shown by the caller.
    void PrepareForced(const QString& headline);

    QString Headline() const;
    FirmwareUpload& Upload() { return *FUpload; }
    TaskBarProgress& TaskBar() { return *tb; }

signals:
    // The instrument came back from an update with this firmware version.
    void DeviceVersionRead(uint32_t version);
    // The instrument came back with the firmware it was given.
    void Updated();
    // Closed while the update was forced: the program ends.
    void ProgramCloseRequested();

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void StageChanged(FirmwareUpload::Stage stage);
    void Finished(FirmwareUpload::Outcome outcome);
    void SetProgress(int percent);
    void SetClosable(bool closable);
    void ApplyButton();
    // The headline follows the update's stage; idle, it is the forced request or the usual title.
    void RefreshHeadline();
    void Error(const QString& text);

    DeviceLink& FLink;
    std::unique_ptr<Ui::TForm5> ui;
    FirmwareUpload* FUpload = nullptr;
    TaskBarProgress* tb = nullptr;
    bool FUpdateWanted = false;
    bool FClosable = true;
    std::optional<QString> FForcedHeadline;
};
