// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QFrame;
class QKeyEvent;

namespace Ui {
class TForm1;
}

// The settings dialog. It lives for the whole run and its controls are the live settings: other
// windows read them directly, the settings files are loaded into them at start and saved from them
// at the end. OK applies the sweep duration and the sensor maker, Cancel puts back what is only
// applied by OK and the texts the report prints, the close button and F5 just close.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Apply flag: OK sets 1, the main window's poll sends the sensor maker and clears it.
    int Tag = 0;
    // Path of the stored company logo (empty: no logo).
    QString CompLogoPatch;

    // The sweep duration the chart uses now; OK compares seXTime with it.
    std::function<int()> CurrentSweepTime;
    // The folder browser: returns the chosen folder or an empty string when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> BrowseFolder;
    // The picture open dialog: returns the chosen file or an empty string when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> OpenImage;
    // Error boxes for the user.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;

    // Where a chosen logo is stored.
    static QString LogoFilePath();

    // Controls read and set by the rest of the program.
    QTreeWidget* tree_view = nullptr;
    QStackedWidget* page_control = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QRadioButton* SW_BOSCH = nullptr;
    QRadioButton* SW_DENSO = nullptr;
    QSpinBox* seXTime = nullptr;
    QLineEdit* edCompName = nullptr;
    QLineEdit* edCompPhone = nullptr;
    QLineEdit* edCompAdress = nullptr;
    QLineEdit* edCompEmail = nullptr;
    QFrame* ImgPanel = nullptr;
    QLabel* imgCompImage = nullptr;
    QToolButton* sButton2 = nullptr;
    QLineEdit* edIspolnFirstName = nullptr;
    QLineEdit* edIspolnName = nullptr;
    QLineEdit* edIspolnOtch = nullptr;
    QLineEdit* edExportPatch = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QLineEdit* edReportHistory = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;

signals:
    // OK with a sweep duration other than the chart's: stop the live chart and take the new span.
    void SweepTimeChanged(int seconds);
    // OK: empty the chart's two live series.
    void ClearChartSeries();
    // OK: rebuild the sensor list from the chosen maker's table.
    void RebuildSensorList();

public slots:
    void FormShow();                  // remembers what Cancel puts back, shows the first page
    void Button1Click();              // OK: applies sweep and maker, raises the apply flag
    void Button3Click();              // Cancel: puts back what only OK applies
    // Returns true when the key was handled.
    bool FormKeyDown(QKeyEvent* event);
    void tree_viewChanging(QTreeWidgetItem* Node); // the page of the chosen node
    void SpeedButton1Click();         // browse for the screenshot folder
    void acExportExecute();           // browse for the PDF export folder
    void ReportHistory();             // browse for the report history folder
    void JvDragDrop1Drop(const QStringList& files); // a logo dropped on its box
    void sButton2Click();             // choose a logo file
    void siLang1ChangeLanguage();     // the tree's node texts in the current language

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BrowseInto(QLineEdit* edit, const QString& title);
    void SetLogo(const QString& source);
    void ShowLogoFile(const QString& path);

    std::unique_ptr<Ui::TForm1> ui;

    // Remembered at each opening for Cancel.
    int FSavedXTime = 0;
    QString FSavedEdit1;
    bool FSavedBosch = true;
    bool FSavedDenso = false;
    // The workshop's and the technician's texts the report prints: typing them and cancelling leaves
    // the report as it was.
    QList<std::pair<QLineEdit*, QString>> FSavedTexts;
};
