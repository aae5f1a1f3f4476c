// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logs/XmlFunction.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFLogHistory;
}

// The measurement history window: the compression tests and the pressure logs the program keeps, one
// list each, grouped by the date they were made. Opens an entry on the chart and deletes the checked
// ones together with their folders. Made when first needed and kept: the other windows add entries and
// take the next default name number through it while it is hidden.
class TFLogHistory : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the history folder (created) and its two files below the program folder.
    explicit TFLogHistory(QWidget* parent = nullptr);
    ~TFLogHistory() override;

    QString i_history_patch;          // <program folder>/files/logs/history/
    QString i_history_compress_patch; // the compression history file
    QString i_history_pressure_patch; // the pressure history file
    // The file of a history as the window will use it, without making the window.
    static QString HistoryFilePath(THistoryMode mode);

    // Adds the entry of folder ItemName (or sets the maximum of cylinder PMaxIndex of its entry). Never
    // throws: a damaged history is reported through Notice, set aside and started anew with this entry.
    void Add_Items(const QString& ItemName, THistoryMode HistoryMode, const QString& hName, uint16_t PMax,
                   uint8_t PMaxIndex);
    // Entries ever added to the history of HistoryMode; 0 for another mode.
    int GetID(int HistoryMode);

    // What Open does with the chosen entry (folder as it lies on this system).
    std::function<void(const QString& folder, const QString& name)> OpenCompression;
    std::function<void(const QString& folder)> OpenPressure;
    // The chosen compression entry's cylinders as one CSV.
    std::function<void(const QString& folder, const QString& name)> ExportCompressionCsv;
    // Entries were deleted together with these folders (as they lie on this system).
    std::function<void(const QStringList& folders)> FoldersDeleted;
    // Yes/No question, No by default.
    std::function<bool(const QString& caption, const QString& text)> Ask;
    // A message for the user.
    std::function<void(const QString& text)> Notice;

    // Shows the window modally.
    void Execute();

public slots:
    void FormShow();
    void SellAll_cprsExecute();
    void USellAll_cprsExecute();
    void Del_cprsExecute();
    void Open_cprsExecute();
    void Csv_cprsExecute();
    void SellAll_pressExecute();
    void USellAll_pressExecute();
    void Del_pressExecute();
    void Open_pressExecute();
    void ReportListCompresDblClick();
    void ReportPressureDblClick();
    void ReportListCompresKeyUp(QKeyEvent* event);
    void ReportPressureKeyUp(QKeyEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One list with its history file and its actions.
    struct List {
        QTreeWidget* view = nullptr;
        const QString* file = nullptr;
        QAction* del = nullptr;
        QList<QTreeWidgetItem*> rows; // the entries' rows in file order
    };
    QAction* FCsvAction = nullptr;

    void Fill(List& list);
    void RetranslateCsv();
    void SetAllChecked(List& list, bool checked);
    void DeleteMarked(List& list);
    // The stored position of the selected entry: the focused row when selected, else the first selected.
    int SelectedPosition(const List& list) const;
    void KeyUp(List& list, QKeyEvent* event);
    // The entry's folder on this system when it is there; otherwise empty, and the user told.
    QString ExistingFolder(const QString& stored);
    // The selected compression entry's folder on this system and name; false (said to the user where
    // there is something to say) when none is selected, it cannot be read or its folder is gone.
    bool SelectedCompression(QString& folder, QString& name);
    void Report(const QString& text);

    std::unique_ptr<Ui::TFLogHistory> ui;
    QIcon FRecord; // the picture of every entry's row
    List FCompres;
    List FPressure;
};
