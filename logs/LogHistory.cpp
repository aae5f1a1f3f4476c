// SPDX-License-Identifier: GPL-3.0-or-later
#include "logs/LogHistory.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "core/ProgramFolder.h"
#include "widgets/SvgIcon.h"

#include "ui_LogHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QString CompressHistoryName = QStringLiteral("{12CB8CC7-B087-4014-A73B-97EB6A01293F}");
const QString PressureHistoryName = QStringLiteral("{B0BF7B2F-917E-4CA9-8CA4-E323F8D61947}");

constexpr int PositionRole = Qt::UserRole; // on an entry's row: its position in the history file
constexpr int FirstMaxColumn = 2;          // name, time, then the maxima of cylinders 0..5

// Item views have no grid of their own: a line under every row and between the cells of an entry.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (index.parent().isValid())
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

void SetColumnWidths(QTreeWidget* view, const QList<int>& widths) {
    view->header()->setStretchLastSection(false);
    for (int i = 0; i < widths.size(); ++i)
        view->setColumnWidth(i, widths[i]);
}

// A column narrower than its heading in the language shown is widened to show it whole.
void FitHeadings(QTreeWidget* view) {
    QHeaderView* header = view->header();
    for (int i = 0; i < header->count(); ++i)
        if (header->sectionSize(i) < header->sectionSizeHint(i))
            header->resizeSection(i, header->sectionSizeHint(i));
}

// Whether path lies strictly inside the program's files/logs/ once links and ".." are resolved, the
// only place the history deletes folders in.
bool InsideLogs(const QString& path) {
    const QString logs =
        QFileInfo(JoinPath(ProgramFolder(), QStringLiteral("files/logs"))).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    return !logs.isEmpty() && target.startsWith(logs + QLatin1Char('/'));
}

} // namespace

namespace {
QString HistoryFolder() {
    const QString folder = MakeProgramFolder(QStringLiteral("files/logs/history"));
    // Cannot be made now; writing there reports it later.
    return folder.isEmpty() ? JoinPath(ProgramFolder(), QStringLiteral("files/logs/history/")) : folder;
}
} // namespace

TFLogHistory::TFLogHistory(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFLogHistory>()) {
    ui->setupUi(this);

    i_history_patch = HistoryFolder();
    i_history_compress_patch = JoinPath(i_history_patch, CompressHistoryName);
    i_history_pressure_patch = JoinPath(i_history_patch, PressureHistoryName);

    FRecord = SvgIcon(QStringLiteral(":/icons/record.svg"));
    FCompres = {ui->ReportListCompres, &i_history_compress_patch, ui->Del_cprs, {}};
    FPressure = {ui->ReportPressure, &i_history_pressure_patch, ui->Del_press, {}};
    SetColumnWidths(ui->ReportListCompres, {200, 100, 60, 60, 60, 60, 60, 60});
    SetColumnWidths(ui->ReportPressure, {246, 100, 60});
    FitHeadings(ui->ReportListCompres);
    FitHeadings(ui->ReportPressure);
    for (QTreeWidget* view : {ui->ReportListCompres, ui->ReportPressure}) {
        view->setItemDelegate(new GridDelegate(view));
        view->setSortingEnabled(false);
        view->installEventFilter(this);
    }

    connect(ui->SellAll_cprs, &QAction::triggered, this, &TFLogHistory::SellAll_cprsExecute);
    connect(ui->USellAll_cprs, &QAction::triggered, this, &TFLogHistory::USellAll_cprsExecute);
    connect(ui->Del_cprs, &QAction::triggered, this, &TFLogHistory::Del_cprsExecute);
    connect(ui->Open_cprs, &QAction::triggered, this, &TFLogHistory::Open_cprsExecute);
    // The chosen test as one CSV, beside Open in the menu and on the tool bar.
    auto* csv = new QAction(this);
    csv->setObjectName(QStringLiteral("Csv_cprs"));
    FCsvAction = csv;
    RetranslateCsv();
    // The menu and the tool bar, not the tool bar's button for Open (it would turn into a menu).
    for (QObject* holder : ui->Open_cprs->associatedObjects())
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QToolBar*>(holder))
            static_cast<QWidget*>(holder)->addAction(csv);
    connect(csv, &QAction::triggered, this, &TFLogHistory::Csv_cprsExecute);
    connect(ui->SellAll_press, &QAction::triggered, this, &TFLogHistory::SellAll_pressExecute);
    connect(ui->USellAll_press, &QAction::triggered, this, &TFLogHistory::USellAll_pressExecute);
    connect(ui->Del_press, &QAction::triggered, this, &TFLogHistory::Del_pressExecute);
    connect(ui->Open_press, &QAction::triggered, this, &TFLogHistory::Open_pressExecute);
    // A double click on a group header only folds it.
    connect(ui->ReportListCompres, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, PositionRole).isValid())
            ReportListCompresDblClick();
    });
    connect(ui->ReportPressure, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, PositionRole).isValid())
            ReportPressureDblClick();
    });

    Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Notice = [this](const QString& text) {
        QMessageBox::warning(isVisible() ? this : parentWidget(), tr("Сообщение"), text);
    };
}

TFLogHistory::~TFLogHistory() = default;

void TFLogHistory::RetranslateCsv() {
    // Made here, not in the form: the form's translation does not reach it.
    FCsvAction->setText(tr("Экспорт в CSV"));
    FCsvAction->setToolTip(tr("Кривые цилиндров выделенного теста в один файл CSV"));
}

QString TFLogHistory::HistoryFilePath(THistoryMode mode) {
    return JoinPath(HistoryFolder(), mode == ht_Compress ? CompressHistoryName : PressureHistoryName);
}

void TFLogHistory::Execute() {
    exec();
}

void TFLogHistory::Add_Items(const QString& ItemName, THistoryMode HistoryMode, const QString& hName,
                             uint16_t PMax, uint8_t PMaxIndex) {
    const QString* file = HistoryMode == ht_Compress  ? &i_history_compress_patch
                          : HistoryMode == ht_Presure ? &i_history_pressure_patch
                                                      : nullptr;
    if (!file)
        return;
    QString first;
    try {
        HistoryAddItem(*file, ItemName, hName, PMaxIndex, PMax);
        return;
    } catch (const HistoryError& e) {
        first = QString::fromStdString(e.what());
        Report(first);
    }
    // A damaged history has been set aside: this entry starts the new one.
    try {
        HistoryAddItem(*file, ItemName, hName, PMaxIndex, PMax);
    } catch (const HistoryError& e) {
        if (QString::fromStdString(e.what()) != first)
            Report(QString::fromStdString(e.what()));
    }
}

int TFLogHistory::GetID(int HistoryMode) {
    const QString file = HistoryMode == ht_Compress  ? i_history_compress_patch
                         : HistoryMode == ht_Presure ? i_history_pressure_patch
                                                     : QString();
    if (file.isEmpty())
        return 0;
    try {
        return HistoryGetInc(file);
    } catch (const HistoryError& e) {
        Report(QString::fromStdString(e.what()));
    }
    try {
        return HistoryGetInc(file); // 0 once a damaged file is set aside
    } catch (const HistoryError&) {
        return 0;
    }
}

void TFLogHistory::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFLogHistory::FormShow() {
    Fill(FCompres);
    Fill(FPressure);
}

// The list anew from its file: one group per run of equal dates, headed by the date as stored, one
// checkable row per entry. A history that cannot be read shows as empty.
void TFLogHistory::Fill(List& list) {
    QList<HistoryEntry> entries;
    try {
        entries = HistoryReadEntries(*list.file);
    } catch (const HistoryError& e) {
        Report(QString::fromStdString(e.what()));
    }
    QTreeWidget* view = list.view;
    const int columns = view->columnCount();
    view->setUpdatesEnabled(false);
    view->clear();
    list.rows.clear();
    list.rows.reserve(entries.size());

    const QList<int> starts = HistoryGroupStarts(entries);
    QList<QTreeWidgetItem*> groups;
    groups.reserve(starts.size());
    QFont groupFont = view->font();
    groupFont.setBold(true);
    for (int g = 0; g < starts.size(); ++g) {
        const int end = g + 1 < starts.size() ? starts[g + 1] : int(entries.size());
        auto* group = new QTreeWidgetItem(QStringList(entries[starts[g]].dateText));
        group->setFlags(Qt::ItemIsEnabled);
        group->setTextAlignment(0, Qt::AlignCenter);
        group->setFont(0, groupFont);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(end - starts[g]);
        for (int i = starts[g]; i < end; ++i) {
            const HistoryEntry& entry = entries[i];
            QStringList texts(columns);
            texts[0] = entry.name;
            if (columns > 1)
                texts[1] = entry.timeText;
            QList<bool> taken(columns, false);
            for (const auto& [cylinder, text] : entry.maxima) {
                const int column = FirstMaxColumn + cylinder;
                if (cylinder >= 0 && cylinder < 6 && column < columns && !taken[column]) {
                    texts[column] = text;
                    taken[column] = true;
                }
            }
            auto* row = new QTreeWidgetItem(texts);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                          Qt::ItemNeverHasChildren);
            row->setCheckState(0, Qt::Unchecked);
            row->setIcon(0, FRecord);
            row->setData(0, PositionRole, i);
            rows.append(row);
            list.rows.append(row);
        }
        group->addChildren(rows);
        groups.append(group);
    }
    view->addTopLevelItems(groups);
    for (QTreeWidgetItem* group : std::as_const(groups))
        group->setFirstColumnSpanned(true);
    view->expandAll();
    view->setUpdatesEnabled(true);
}

void TFLogHistory::SetAllChecked(List& list, bool checked) {
    for (QTreeWidgetItem* row : std::as_const(list.rows))
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TFLogHistory::SellAll_cprsExecute() {
    SetAllChecked(FCompres, true);
}
void TFLogHistory::USellAll_cprsExecute() {
    SetAllChecked(FCompres, false);
}
void TFLogHistory::SellAll_pressExecute() {
    SetAllChecked(FPressure, true);
}
void TFLogHistory::USellAll_pressExecute() {
    SetAllChecked(FPressure, false);
}

void TFLogHistory::Del_cprsExecute() {
    DeleteMarked(FCompres);
}
void TFLogHistory::Del_pressExecute() {
    DeleteMarked(FPressure);
}

// Deletes the checked entries and their folders for good, after asking.
void TFLogHistory::DeleteMarked(List& list) {
    QList<int> marked;
    for (QTreeWidgetItem* row : std::as_const(list.rows))
        if (row->checkState(0) == Qt::Checked)
            marked.append(row->data(0, PositionRole).toInt());
    if (marked.isEmpty())
        return;
    if (!Ask(tr("Сообщение"), tr("Удалить с диска?")))
        return;

    QStringList outside, failed, deleted;
    try {
        // Entries are removed by their stored index while the others keep theirs, so those indices must
        // be the positions the list shows, also in a file whose indices went out of step.
        HistoryReindex(*list.file);
        const QList<HistoryEntry> entries = HistoryReadEntries(*list.file);
        for (int position : std::as_const(marked)) {
            const QString folder =
                position < entries.size() ? HistoryLocalFolder(entries[position].folder) : QString();
            HistoryDeleteItem(*list.file, position);
            if (!folder.isEmpty())
                deleted.append(folder);
            if (!folder.isEmpty() && QFileInfo::exists(folder))
                (InsideLogs(folder) ? failed : outside).append(QDir::toNativeSeparators(folder));
        }
        HistoryReindex(*list.file);
    } catch (const HistoryError& e) {
        Report(QString::fromStdString(e.what()));
    }
    Fill(list);
    // What is shown of a deleted entry goes with it; a folder left on disk outside the logs is no
    // longer in the history either.
    if (!deleted.isEmpty() && FoldersDeleted)
        FoldersDeleted(deleted);
    if (!outside.isEmpty())
        Report(tr("Удаляются только папки внутри %1. Записи убраны из истории, а эти папки остались на "
                  "диске:\n%2")
                   .arg(QDir::toNativeSeparators(JoinPath(ProgramFolder(), QStringLiteral("files/logs"))),
                        outside.join(QLatin1Char('\n'))));
    if (!failed.isEmpty())
        Report(tr("Не удалось удалить с диска:\n%1").arg(failed.join(QLatin1Char('\n'))));
}

int TFLogHistory::SelectedPosition(const List& list) const {
    QTreeWidgetItem* current = list.view->currentItem();
    if (current && current->isSelected() && current->data(0, PositionRole).isValid())
        return current->data(0, PositionRole).toInt();
    for (QTreeWidgetItem* row : list.rows)
        if (row->isSelected())
            return row->data(0, PositionRole).toInt();
    return -1;
}

bool TFLogHistory::SelectedCompression(QString& folder, QString& name) {
    const int position = SelectedPosition(FCompres);
    if (position < 0)
        return false;
    QString stored;
    try {
        stored = HistoryGetFilePatch(i_history_compress_patch, position);
        name = HistoryGetName(i_history_compress_patch, position);
    } catch (const HistoryError& e) {
        Report(QString::fromStdString(e.what()));
        Fill(FCompres);
        return false;
    }
    folder = ExistingFolder(stored);
    return !folder.isEmpty();
}

void TFLogHistory::Open_cprsExecute() {
    QString folder, name;
    if (!SelectedCompression(folder, name))
        return;
    if (OpenCompression)
        OpenCompression(folder, name);
    close();
}

void TFLogHistory::Csv_cprsExecute() {
    QString folder, name;
    if (SelectedCompression(folder, name) && ExportCompressionCsv)
        ExportCompressionCsv(folder, name);
}

void TFLogHistory::Open_pressExecute() {
    const int position = SelectedPosition(FPressure);
    if (position < 0)
        return;
    QString folder;
    try {
        folder = HistoryGetFilePatch(i_history_pressure_patch, position);
    } catch (const HistoryError& e) {
        Report(QString::fromStdString(e.what()));
        Fill(FPressure);
        return;
    }
    const QString local = ExistingFolder(folder);
    if (local.isEmpty())
        return;
    if (OpenPressure)
        OpenPressure(local);
    close();
}

// Opening a folder that is not there would clear the tiles or the chart and show nothing: the user is
// told instead, and what is shown stays.
QString TFLogHistory::ExistingFolder(const QString& stored) {
    const QString local = HistoryLocalFolder(stored);
    if (!local.isEmpty() && QFileInfo(local).isDir())
        return local;
    Report(tr("Папка измерения не найдена: %1").arg(QDir::toNativeSeparators(stored)));
    return QString();
}

void TFLogHistory::ReportListCompresDblClick() {
    ui->Open_cprs->trigger();
}
void TFLogHistory::ReportPressureDblClick() {
    ui->Open_press->trigger();
}

void TFLogHistory::ReportListCompresKeyUp(QKeyEvent* event) {
    KeyUp(FCompres, event);
}
void TFLogHistory::ReportPressureKeyUp(QKeyEvent* event) {
    KeyUp(FPressure, event);
}

// Delete runs the list's own Delete action (never the other list's). Space, once the focused row's
// box is toggled, moves the selection on to the next entry, across groups; not past the last one.
void TFLogHistory::KeyUp(List& list, QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        list.del->trigger();
        return;
    }
    if (event->key() != Qt::Key_Space)
        return;
    QTreeWidgetItem* row = list.view->currentItem();
    if (!row || !row->isSelected() || !row->data(0, PositionRole).isValid()) {
        row = nullptr;
        for (QTreeWidgetItem* r : std::as_const(list.rows))
            if (r->isSelected()) {
                row = r;
                break;
            }
    }
    if (!row)
        return;
    const int next = row->data(0, PositionRole).toInt() + 1;
    if (next >= list.rows.size())
        return;
    row->setSelected(false);
    list.view->setCurrentItem(list.rows[next], 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.view->scrollToItem(list.rows[next]);
}

bool TFLogHistory::eventFilter(QObject* watched, QEvent* event) {
    List* list = watched == FCompres.view ? &FCompres : watched == FPressure.view ? &FPressure : nullptr;
    if (list && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            event->type() == QEvent::KeyPress) {
            // The focused row's box, whichever of its cells has the focus.
            QTreeWidgetItem* row = list->view->currentItem();
            if (row && row->data(0, PositionRole).isValid()) {
                row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                return true;
            }
        }
        if (event->type() == QEvent::KeyRelease && key->modifiers() == Qt::NoModifier) {
            if (list == &FCompres)
                ReportListCompresKeyUp(key);
            else
                ReportPressureKeyUp(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFLogHistory::Report(const QString& text) {
    if (Notice)
        Notice(text);
}

void TFLogHistory::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this); // the lists' headers come with the form
        RetranslateCsv();
        FitHeadings(ui->ReportListCompres);
        FitHeadings(ui->ReportPressure);
    }
    QDialog::changeEvent(event);
}
