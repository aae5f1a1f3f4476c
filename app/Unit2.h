// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LiveControls.h"
#include "live/LiveState.h"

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
class HidAccess;
class TUSBFiture;
class ChartView;
class SensorSelection;
class LivePoll;

namespace Ui {
class TForm3;
}

// The main window: live view, report and sensor-test pages behind hidden tabs, the title-bar menu,
// the tool bar and the status bar. The handlers keep the names the rest of the program knows them by.
class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm3(HidAccess& hid, QWidget* parent = nullptr);
    ~TForm3() override;

    // The settings dialog is created after the main window; it is handed over once it exists.
    void SetSettingsDialog(TForm1* form1);
    TForm1* SettingsDialog() const { return Form1; }

    QCustomPlot* Chart() const;

    // Text of status bar panel 0..2.
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);

    // Opens a file or folder with the desktop's default handler; tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;
    // Help page beside the program (or in the installed data folder).
    static QString HelpFilePath();

    // The transports to the instrument's main firmware and to its boot loader.
    std::unique_ptr<TUSBFiture> UsbFiture;
    std::unique_ptr<TUSBFiture> UsbBoot;

    // The live parts of the window and the state they share.
    LiveState State;
    LiveControls Live;
    std::unique_ptr<ChartView> Chart_;
    std::unique_ptr<SensorSelection> Sensors;
    std::unique_ptr<LivePoll> Poll;

    // Program-wide values set at creation.
    uint32_t UpdVersion = 0;
    QWidget* i_page_back = nullptr;
    QString i_write_bin_compress;
    QString i_write_bin_pressure;

    QTimer* Timer2 = nullptr;
    QTimer* tim_g = nullptr;
    QTimer* TimerUpdater = nullptr;
    QTimer* Timer4 = nullptr;
    QTimer* t_page_next = nullptr;
    QTimer* t_page_prev = nullptr;

public slots:
    void FormShow();
    bool FormKeyDown(QKeyEvent* event);
    void N2Click();
    void miRusClick();
    void miEngClick();
    void C1Click();
    void siLangDispatcher1LanguageChanged(int language);
    void siLang1ChangeLanguage();
    void bt_reportClick();
    void bt_return_pageClick();
    void sSpeedButton5Click();
    void sSpeedButton10Click();
    void SpeedButton6Click();
    void DeviceConnected();
    void DeviceDisconnected();
    void LoaderConnected();
    void LoaderDisconnected();

signals:
    // Shift+F12: the version-file window is opened by whoever owns it.
    void SystemWindowRequested();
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
    void FormCreate(HidAccess& hid);
    void FormClose();
    void SetupChart();
    void SetupLive();
    void SetControlGroupsEnabled(bool enabled);
    void SetupStatusBar();
    void SetupLook();
    void RetranslateTexts();
    void ClearChart();
    void ClearCurve();
    static QString DemoPicturePath();

    Ui::TForm3* ui;
    TForm1* Form1 = nullptr;
    QLabel* FStatusPanels[3] = {};
    QLabel* FBattery = nullptr;
    bool FShown = false;
    bool FPainted = false;
};
