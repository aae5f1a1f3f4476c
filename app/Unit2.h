// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "app/DialogSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QKeyEvent;
class QCustomPlot;
class TForm1;
class HelpWindow;
class HidAccess;
class DeviceLink;
struct InstrumentSnapshot;
class LiveView;
class CompressionTest;
class LogsView;
class ReportsView;
class TFrameSenserTest;
class TFormEngSetting;
class TForm5;
class TForm6;
class TForm7;
class TFLogHistory;

namespace Ui {
class TForm3;
}

// The main window's frame: the pages behind hidden tabs, the title-bar menu, the tool bar, the status
// bar, the keys, the timers and the two transports. Each subsystem owns its share of the window (the
// live view its displays, modes, sensor list and chart); the frame's handlers call them in order.
// The handlers keep the names the rest of the program knows them by.
class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm3(HidAccess& hid, QWidget* parent = nullptr);
    ~TForm3() override;

    // The settings dialog is handed over once it exists.
    void SetSettingsDialog(TForm1* form1);
    // The program has a settings dialog, made the first time it is asked for; a window without one (a
    // test's) has the defaults.
    void UseSettingsDialog() { FDialogWanted = true; }
    TForm1* SettingsDialog();
    // The settings as the dialog holds them (or the values loaded for it), for every subsystem.
    DialogSettings& Settings() { return FSettings; }

    QCustomPlot* Chart() const;

    // Text of status bar panel 0..2.
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);
    // A message for the user in the status bar's free panel (2).
    void ShowNotice(const QString& text);

    // Asks whether to open the firmware update for an instrument found in its boot loader; tests answer.
    std::function<bool(const QString& text)> AskFirmwareUpdate;
    // Opens a file or folder with the desktop's default handler; tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;
    // The file dialogs: the chosen file, or an empty text when cancelled; tests replace them.
    std::function<QString(const QString& filter)> ChooseOpenFile;
    std::function<QString(const QString& suggested, const QString& filter)> ChooseSaveFile;
    // The help page in the language shown (see the .cpp for where it is looked for).
    static QString HelpFilePath();
    static QString HelpFilePath(int language, const QString& exeFolder);
    // The manual's page for a language: HelpFilePath beside the program unless replaced (tests give the
    // sources' pages).
    std::function<QString(int language)> HelpPage;
    // The help window F1 opens; null until it is first asked for.
    HelpWindow* Help() const;

    // The device thread with the transports to the instrument's main firmware and to its boot loader.
    DeviceLink& Link() const { return *FLink; }

    // The live share of the window.
    LiveView& Live() const { return *FLive; }
    // The compression test's share: the cylinder tiles and their curves.
    CompressionTest& Compression() const { return *FCompression; }
    // The recordings' share: the record button, the instrument's own logs and the history.
    LogsView& Logs() const { return *FLogs; }
    // The report page's share: the compression report, its preview, print and export, their history.
    ReportsView& Reports() const { return *FReports; }
    // The sensor-test page, made on first use.
    TFrameSenserTest& SensorTest();

    // Program-wide values set at creation.
    uint32_t UpdVersion = 0;
    QWidget* i_page_back = nullptr;
    QString i_write_bin_compress;
    QString i_write_bin_pressure;

    // The memory test window, made on first use.
    TFormEngSetting* FormEngSetting();
    // The instrument's firmware update window, made on first use.
    TForm5* Form5();
    // The program update window and the change-list writer, made on first use.
    TForm6* Form6();
    TForm7* Form7();

    QTimer* Timer2 = nullptr;
    QTimer* tim_g = nullptr;
    QTimer* TimerUpdater = nullptr;
    QTimer* Timer4 = nullptr;
    QTimer* t_page_next = nullptr;
    QTimer* t_page_prev = nullptr;

public slots:
    void FormShow();
    bool FormKeyDown(QKeyEvent* event);
    void N2Click();                   // menu: the settings dialog
    void N5Click();                   // menu: the instrument's firmware update
    void N3Click();                   // menu: the program update window
    void Timer4Timer();               // once, shortly after start: does the site offer a newer program?
    void TimerUpdaterTimer();         // after each connection: is the instrument's firmware current?
    void miRusClick();
    void miEngClick();
    void C1Click();                   // menu and F1: the help page
    void siLangDispatcher1LanguageChanged(int language); // the menu's language marks follow the switch
    void siLang1ChangeLanguage();     // the window's texts in the language switched to
    void bt_reportClick();            // tool bar: the report page
    void bt_return_pageClick();       // tool bar: back to the page the report was opened from
    void sSpeedButton5Click();        // mode panel: the sensor-test page
    void sSpeedButton10Click();       // sensor-test page: back to the pressure page
    void open_binAccept();            // Ctrl+O: a legacy .bin curve drawn whole
    void acExportCsvExecute();        // the curve shown, as CSV
    void DeviceConnected(const InstrumentSnapshot& snapshot);
    void DeviceDisconnected();
    void LoaderConnected();
    void LoaderDisconnected();

signals:
    // The language was switched from the menu; the settings are written at once by the owner.
    void LanguageSwitched();
    // The main window has been painted for the first time.
    void FirstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointer<HelpWindow> FHelp;
    TFormEngSetting* FFormEngSetting = nullptr;
    TForm5* FForm5 = nullptr;
    // What the connection handlers gave the firmware update window before it was made.
    QStringList FFirmwareLines;
    bool FFirmwareWanted = false;
    void AddFirmwareLine(const QString& line);
    void ClearFirmwareLines();
    void SetFirmwareUpdateEnabled(bool enabled);
    // The window is open or its upload runs.
    bool FirmwareWindowBusy() const;
    TForm6* FForm6 = nullptr;
    TForm7* FForm7 = nullptr;
    void SetUpHistory(TFLogHistory& history);
    void FormCreate(HidAccess& hid);
    void FormClose();
    void SetControlGroupsEnabled(bool enabled);
    // The firmware update window, modal, with the live poll waiting meanwhile.
    void ShowFirmwareUpdate();
    // The instrument is in its boot loader: say so, and open the firmware update if the user wants.
    void OfferFirmwareUpdate();
    void SetupStatusBar();
    void SetupLook();
    void RetranslateTexts();
    static QString DemoPicturePath();

    Ui::TForm3* ui;
    TForm1* Form1 = nullptr;
    bool FDialogWanted = false;
    DialogSettings FSettings;
    std::unique_ptr<DeviceLink> FLink;
    std::unique_ptr<LiveView> FLive;
    std::unique_ptr<CompressionTest> FCompression;
    std::unique_ptr<LogsView> FLogs;
    std::unique_ptr<ReportsView> FReports;
    TFrameSenserTest* FSensorTest = nullptr; // owned by its page
    QLabel* FStatusPanels[3] = {};
    QLabel* FBattery = nullptr;
    bool FShown = false;
    bool FPainted = false;
    bool FLoaderQuestion = false; // asked, or about to be

    // The instrument's firmware version as it last said it; empty when it could not be read.
    std::optional<uint32_t> FDeviceVersion;
};
