// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ReportsView.h"

#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/UserFile.h"
#include "reports/CarNames.h"
#include "reports/ReportFiles.h"
#include "reports/ReportHistory.h"
#include "reports/ReportPrewiew.h"
#include "widgets/FindControl.h"
#include "widgets/SvgIcon.h"

#include <QBuffer>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// This role holds a report row's index in the order ReportHistoryItems returned. Date group rows
// have no value in it, which is how double click and selection tell them apart.
constexpr int PositionRole = Qt::UserRole + 1;
}

ReportsView::ReportsView(QWidget& window, ProgramSettings& settings, QObject* parent)
    : QObject(parent), FWindow(window), FSettings(settings) {
    constexpr const char* who = "The report page";
    // Each lookup is by object name, and who names this page in FindControl's report of a missing
    // control.
    QWidget* page = FindControl<QWidget>(window, "page_report", who);
    FCarName = FindControl<QComboBox>(*page, "edAutoName", who);
    FComment = FindControl<QPlainTextEdit>(*page, "edCommemt", who);
    FResultNormal = FindControl<QAbstractButton>(*page, "sbResultNormal", who);
    FResultError = FindControl<QAbstractButton>(*page, "sbResultError", who);
    // The boxes cbCil1 to cbCil6 go into FCil[0] to FCil[5], so cylinder n is FCil[n-1].
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "cbCil" + QByteArray::number(i + 1);
        FCil[std::size_t(i)] = FindControl<QCheckBox>(*page, name.constData(), who);
    }
    FAttachCompare = FindControl<QCheckBox>(*page, "cbAttachCompare", who);
    FList = FindControl<QTreeWidget>(*page, "ReportList", who);
    auto* preview = FindControl<QAbstractButton>(*page, "sSpeedButton2", who);
    auto* print = FindControl<QAbstractButton>(*page, "sSpeedButton1", who);
    auto* pdf = FindControl<QAbstractButton>(*page, "sSpeedButton3", who);
    // Both actions are looked up in the whole window, not in the report page.
    FPdfAction = FindControl<QAction>(window, "acPdfExport", who);
    FScreenshot = FindControl<QAction>(window, "ToolButton6", who);

    FReport = std::make_unique<CompressionReport>();
    // The report reads the page's current inputs through Input() whenever it asks for its data.
    FReport->Source = [this] { return Input(); };
    preview->setIcon(SvgIcon(QStringLiteral(":/icons/report.svg")));
    print->setIcon(SvgIcon(QStringLiteral(":/icons/print.svg")));
    pdf->setIcon(SvgIcon(QStringLiteral(":/icons/pdf.svg")));
    FResultNormal->setIcon(SvgIcon(QStringLiteral(":/icons/cyl_ok.svg")));
    FResultError->setIcon(SvgIcon(QStringLiteral(":/icons/cyl_faulty.svg")));
    FList->header()->resizeSection(0, 246);
    FList->setRootIsDecorated(true);

    // The car-name box's menu: the usual editing items and, below them, forgetting the names used so far.
    FCarNameMenu = nullptr;
    FCarName->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto carNameMenu = [this](QWidget* from, const QPoint& at) {
        // The previous menu is deleted before a new one is built; FCarNameMenu is a QPointer, so a
        // menu that was already destroyed reads as null and the delete does nothing.
        delete FCarNameMenu;
        // An editable box gets its line edit's standard editing menu; a box without one starts
        // from an empty menu.
        FCarNameMenu = FCarName->lineEdit() ? FCarName->lineEdit()->createStandardContextMenu() : new QMenu;
        // The menu is parented to the box, so it is destroyed with it, and the Qt::Popup flag
        // keeps it a popup window.
        FCarNameMenu->setParent(FCarName, Qt::Popup);
        FCarNameMenu->addSeparator();
        QAction* clear = FCarNameMenu->addAction(tr("Очистить историю"));
        clear->setObjectName(QStringLiteral("pp1Clear"));
        // The names are forgotten only when Ask exists and the user answers Yes.
        connect(clear, &QAction::triggered, this, [this] {
            if (Ask && Ask(tr("Сообщение"), tr("Удалить все запомненные названия автомобилей?")))
                pp1ClearClick();
        });
        FCarNameMenu->popup(from->mapToGlobal(at));
    };
    connect(FCarName, &QWidget::customContextMenuRequested, this,
            [this, carNameMenu](const QPoint& at) { carNameMenu(FCarName, at); });
    // A right click inside an editable box reaches its line edit rather than the box, so the line
    // edit gets the same menu.
    if (FCarName->lineEdit()) {
        FCarName->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FCarName->lineEdit(), &QWidget::customContextMenuRequested, this,
                [this, carNameMenu](const QPoint& at) { carNameMenu(FCarName->lineEdit(), at); });
        // The line edit is filtered too, because in an editable box it is the line edit that loses
        // focus.
        FCarName->lineEdit()->installEventFilter(this);
        // An editable box shows its line's placeholder, not its own.
        FCarName->lineEdit()->setPlaceholderText(FCarName->placeholderText());
    }
    // The box itself is filtered for its own focus-out and for LanguageChange.
    FCarName->installEventFilter(this);

    FListMenu = new QMenu(FList);
    QAction* printFile = FListMenu->addAction(tr("Печать"));
    printFile->setObjectName(QStringLiteral("P1"));
    connect(printFile, &QAction::triggered, this, &ReportsView::P1Click);
    // The position comes in the list's viewport coordinates, so it is mapped from the viewport.
    connect(FList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FListMenu->popup(FList->viewport()->mapToGlobal(at)); });
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Group rows carry no position, so double-clicking a date header opens nothing.
        if (item && item->data(0, PositionRole).isValid())
            ReportListDblClick();
    });
    FList->installEventFilter(this);

    // At most one of the two result buttons is down; both may be up.
    connect(FResultNormal, &QAbstractButton::clicked, this, [this] {
        if (FResultNormal->isChecked())
            FResultError->setChecked(false);
        btCoomentPredUst();
    });
    connect(FResultError, &QAbstractButton::clicked, this, [this] {
        if (FResultError->isChecked())
            FResultNormal->setChecked(false);
        btCoomentPredUst();
    });
    // A click on any cylinder box rebuilds the whole comment text.
    for (QCheckBox* box : FCil)
        connect(box, &QCheckBox::clicked, this, &ReportsView::cbCilClick);

    connect(preview, &QAbstractButton::clicked, this, &ReportsView::PrewiewClick);
    connect(print, &QAbstractButton::clicked, this, &ReportsView::sSpeedButton1Click);
    // The page's PDF button and the window's PDF action run the same export.
    connect(pdf, &QAbstractButton::clicked, this, &ReportsView::acPdfExportExecute);
    connect(FPdfAction, &QAction::triggered, this, &ReportsView::acPdfExportExecute);
    connect(FScreenshot, &QAction::triggered, this, &ReportsView::ToolButton6Click);

    Ask = [&window](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, &window);
        // Yes deletes reports from the disk: Enter must not.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Warn = [&window](const QString& caption, const QString& text) { QMessageBox::warning(&window, caption, text); };
    // The default dialog is parented to the main window; tests replace it.
    ChoosePrinter = [&window](QPrinter& printer) {
        QPrintDialog dialog(&printer, &window);
        return dialog.exec() == QDialog::Accepted;
    };
}

ReportsView::~ReportsView() = default;

// Made when first asked for: its print preview sets up the printing system, which costs the start more
// than the rest of the report page.
TFReportPrew& ReportsView::Preview() const {
    // FPreview is mutable so that this const getter can create the window on first use.
    if (!FPreview) {
        FPreview = std::make_unique<TFReportPrew>(&FWindow);
        for (const auto& [button, icon] :
             {std::pair{"ToolButton1", "print"}, std::pair{"ToolButton3", "zoom_in"},
              std::pair{"ToolButton4", "zoom_out"}, std::pair{"ButtPdfExport", "pdf"}}) {
            // The program's own SVG icons replace the theme icons set by the preview's
            // constructor; a button that is not found is skipped.
            if (auto* tool = FPreview->findChild<QToolButton*>(QLatin1String(button))) {
                tool->setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
                tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            }
        }
        // Links go through OpenUrl, so a replaced OpenUrl also covers the preview. A failure is
        // warned about with the link's local path.
        FPreview->OpenLink = [this](const QString& link) {
            if (OpenUrl && !OpenUrl(QUrl(link)) && Warn)
                Warn(tr("Сообщение"), tr("Не удалось открыть папку: %1")
                                          .arg(QDir::toNativeSeparators(QUrl(link).toLocalFile())));
        };
    }
    return *FPreview;
}

CompressionReportInput ReportsView::Input() const {
    CompressionReportInput input;
    input.workshop = FSettings.Workshop();
    input.executor = FSettings.Executor();
    input.logoPath = FSettings.LogoPath();
    input.autoName = FCarName->currentText();
    input.comment = FComment->toPlainText();
    // Without a Cylinders function, all six cylinders report a maximum of 0 and are unfinished.
    const std::array<CylinderResult, 6> cylinders = Cylinders ? Cylinders() : std::array<CylinderResult, 6>{};
    for (std::size_t k = 0; k < 6; ++k) {
        input.maxima[k] = cylinders[k].maximum;
        input.finished[k] = cylinders[k].finished;
        // Pictures are named pressure_1 to pressure_6 for k from 0 to 5.
        if (ReportPicturePath)
            input.pictures[k] = ReportPicturePath(QStringLiteral("pressure_%1").arg(k + 1));
    }
    // The comparison is asked for only while the box is ticked, so an unticked box costs nothing.
    if (FAttachCompare->isChecked() && Comparison)
        input.comparison = Comparison();
    return input;
}

void ReportsView::page_reportShow() {
    LoadReportList();
}

void ReportsView::PrewiewClick() {
    // When the report cannot be prepared, no window is shown.
    if (!FReport->Prepare())
        return;
    TFReportPrew& preview = Preview();
    // exec() blocks until the window closes. The PDF binding, the print hook and the overflow
    // check are cleared afterwards, so another report shown in the same window does not inherit
    // them.
    preview.Render = [this](QPrinter& printer) { FReport->Print(printer); };
    preview.BindPdfAction(FPdfAction);
    // Printing from the preview remembers the car name, just as printing from the page does.
    preview.FOnPrint = [this] { edAutoNameExit(); };
    preview.Overflowing = [this] { return FReport->Overflowing(); };
    preview.exec();
    preview.BindPdfAction(nullptr);
    preview.FOnPrint = nullptr;
    preview.Overflowing = nullptr;
}

void ReportsView::sSpeedButton1Click() {
    if (!FReport->Prepare())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A4 is set before the dialog opens, so the dialog starts with it. Without ChoosePrinter, the
    // report goes to the printer as constructed.
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (ChoosePrinter && !ChoosePrinter(printer))
        return;
    FReport->Print(printer);
    edAutoNameExit();
}

void ReportsView::acPdfExportExecute() {
    if (!FReport->Prepare())
        return;
    // The name is read once, so the PDF's history row and the archive name start from the same
    // text even if remembering the name refills the box.
    const QString autoName = FCarName->currentText();
    if (!ExportReportPdf(
            [this](const QString& path, QString* error) { return FReport->ExportPdf(path, error); }, autoName,
            [this] { edAutoNameExit(); }))
        return;
    // A test already in the log history is exported but not archived again.
    if (FromHistory && FromHistory())
        return;
    // A car name of blanks only would give the history an invisible row.
    QString name = autoName.trimmed();
    if (name.isEmpty())
        name = tr("Изм. компрессии ") + QString::number(NextCompressionNumber ? NextCompressionNumber() : 1);
    // Nothing is kept when nothing is finished or the test is kept already: the last folder stands.
    if (ArchiveCylinders) {
        const QString kept = ArchiveCylinders(name);
        if (!kept.isEmpty())
            log_compres_patch = kept;
    }
}

bool ReportsView::ExportReportPdf(const std::function<bool(const QString& path, QString* error)>& write,
                                  const QString& autoName, const std::function<void()>& listed) {
    // mkpath also creates missing parent folders; a folder that cannot be made shows up as a
    // failure of write.
    const QString folder = FSettings.ExportFolder();
    QDir().mkpath(folder);
    // The file name comes from the current moment, so each export writes a new file.
    const QString path = JoinPath(folder, ReportPdfName(QDateTime::currentDateTime()));
    QString error;
    // A missing write function counts as a failure, and then the error text stays empty.
    if (!write || !write(path, &error)) {
        // The preview's line takes rich text, so the error is escaped there; the warning box gets
        // it plain.
        if (FPreview && FPreview->isVisible())
            FPreview->ShowMessage(tr("Отчет не сохранен: %1").arg(error.toHtmlEscaped()), true);
        if (Warn)
            Warn(tr("Сообщение"), tr("Отчет не сохранен: %1").arg(error));
        return false;
    }
    // FLastPdf changes only once a PDF exists, before the history is touched.
    FLastPdf = path;
    // The PDF is written whatever becomes of its row: a history that cannot be kept is reported.
    try {
        // The first history error is passed to Notice and the row is added once more; a second
        // error reaches the outer catch and becomes a warning, and the export still returns true.
        try {
            AddReportHistory(FSettings.ReportHistoryFolder(), path, autoName);
        } catch (const ReportHistoryError& e) {
            // A damaged history was set aside: the row goes into a new one.
            if (Notice)
                Notice(QString::fromUtf8(e.what()));
            AddReportHistory(FSettings.ReportHistoryFolder(), path, autoName);
        }
    } catch (const ReportHistoryError& e) {
        if (Warn)
            Warn(tr("Сообщение"), QString::fromUtf8(e.what()));
    }
    // The list is reloaded even when the row could not be added.
    LoadReportList();
    if (listed)
        listed();
    if (Notice)
        Notice(tr("Отчет сохранен: %1").arg(QDir::toNativeSeparators(path)));
    // The preview covers the main window: it says so itself.
    if (FPreview && FPreview->isVisible())
        FPreview->ShowMessage(tr("Отчет сохранен: %1. <a href=\"%2\">Открыть папку</a>")
                                  .arg(QFileInfo(path).fileName().toHtmlEscaped(),
                                       QUrl::fromLocalFile(folder).toString().toHtmlEscaped()));
    return true;
}

void ReportsView::btCoomentPredUst() {
    // A pressed Normal button writes its fixed text, a pressed Error button builds the cylinder
    // text, and with both buttons up the comment is left as it is.
    if (FResultNormal->isChecked())
        FComment->setPlainText(tr("Исправен"));
    if (FResultError->isChecked())
        cbCilClick();
    for (QCheckBox* box : FCil)
        box->setEnabled(FResultError->isChecked());
}

void ReportsView::cbCilClick() {
    // Each language joins the cylinders its own way: Russian closes each with a comma, English puts one
    // between them.
    QString list;
    // With cylinders 2 and 5 ticked, the first pass gives " цилиндр 2," and the second appends "
    // цилиндр 5,". With none ticked, the comment is only the prefix.
    for (int i = 0; i < 6; ++i) {
        if (!FCil[std::size_t(i)]->isChecked())
            continue;
        const QString cylinder = tr(" цилиндр %1,").arg(i + 1);
        list = list.isEmpty() ? cylinder
                              : tr("%1%2", "the faulty cylinders so far, then one more").arg(list, cylinder);
    }
    const QString text = tr("Не исправен: ") + list;
    FComment->clear();
    FComment->setPlainText(text);
}

void ReportsView::SetFaulty(int cylinder, bool faulty) {
    // Numbers outside 1..6 are ignored. setChecked emits no clicked signal, so the comment text is
    // not rebuilt here.
    if (cylinder >= 1 && cylinder <= 6)
        FCil[std::size_t(cylinder - 1)]->setChecked(faulty);
}

void ReportsView::ShowCarNames(const QStringList& names) {
    const QString text = FCarName->currentText();
    // Signals are blocked so that refilling the box emits no change of text or index.
    FCarName->blockSignals(true);
    FCarName->clear();
    FCarName->addItems(names);
    // The last name in the list is selected. An empty list leaves the typed text restored, since
    // clear() erased it.
    if (!names.isEmpty())
        FCarName->setCurrentIndex(names.size() - 1);
    else
        FCarName->setCurrentText(text);
    FCarName->blockSignals(false);
}

void ReportsView::edAutoNameExit() {
    const QString text = FCarName->currentText();
    const CarNames result = RememberCarName(FSettings.ReportHistoryFolder(), text);
    if (!result.error.isEmpty()) {
        // The list is a convenience: the name stays in the box and the report goes on.
        if (Notice)
            Notice(result.error);
        return;
    }
    // A name the list had already changes nothing; a new one was appended and is selected.
    QStringList shown;
    for (int i = 0; i < FCarName->count(); ++i)
        shown << FCarName->itemText(i);
    // The box is refilled only when the stored list differs from what it shows.
    if (shown == result.names)
        return;
    ShowCarNames(result.names);
}

void ReportsView::LoadCarNamesAtStart() {
    const CarNames result = LoadCarNames(FSettings.ReportHistoryFolder());
    if (!result.error.isEmpty()) {
        if (Notice)
            Notice(result.error);
        return;
    }
    // An empty stored list leaves the box as the form made it.
    if (!result.names.isEmpty())
        ShowCarNames(result.names);
}

void ReportsView::pp1ClearClick() {
    const QString error = ClearCarNames(FSettings.ReportHistoryFolder());
    if (!error.isEmpty() && Notice)
        Notice(error);
    // The typed text survives the clearing of the list. The list is emptied even when the stored
    // names could not be cleared, and the error goes to Notice.
    const QString text = FCarName->currentText();
    FCarName->clear();
    FCarName->setCurrentText(text);
}

void ReportsView::LoadReportList() {
    // No history file: the list keeps what it shows.
    if (!QFileInfo::exists(ReportHistoryFile(FSettings.ReportHistoryFolder())))
        return;
    QList<ReportHistoryItem> items;
    try {
        // On an error, items stays empty and the list below is still cleared, so a broken history
        // shows an empty list.
        items = ReportHistoryItems(FSettings.ReportHistoryFolder(), FSettings.ExportFolder());
    } catch (const ReportHistoryError& e) {
        if (Notice)
            Notice(QString::fromUtf8(e.what()));
    }
    FList->setUpdatesEnabled(false);
    FList->clear();
    const QIcon icon = SvgIcon(QStringLiteral(":/icons/pdf.svg"));
    // starts holds the indices where a new date begins. The !group test opens a group for the
    // first item even if starts lacks 0.
    const QList<int> starts = ReportHistoryGroupStarts(items);
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < items.size(); ++i) {
        if (!group || starts.contains(i)) {
            group = new QTreeWidgetItem(FList, QStringList(items[i].dateText));
            group->setTextAlignment(0, Qt::AlignCenter);
            group->setFlags(Qt::ItemIsEnabled);
            group->setFirstColumnSpanned(true);
            group->setExpanded(true);
        }
        auto* row = new QTreeWidgetItem(group, QStringList(items[i].caption));
        row->setIcon(0, icon);
        // Rows are numbered in list order, and these numbers are the positions that delete, open
        // and print pass on.
        row->setData(0, PositionRole, i);
        row->setToolTip(0, QDir::toNativeSeparators(items[i].filePath));
    }
    FList->expandAll();
    FList->setUpdatesEnabled(true);
}

QList<int> ReportsView::SelectedPositions() const {
    QList<int> positions;
    for (QTreeWidgetItem* item : FList->selectedItems())
        if (item->data(0, PositionRole).isValid())
            positions << item->data(0, PositionRole).toInt();
    // The positions come back ascending; group rows are skipped, so a selection of headers only
    // gives an empty list.
    std::sort(positions.begin(), positions.end());
    return positions;
}

void ReportsView::ReportListDblClick() {
    const QList<int> selected = SelectedPositions();
    if (selected.isEmpty())
        return;
    // Only the lowest selected position is opened. An empty file name does nothing and shows no
    // warning.
    const QString file = GetReportFile(FSettings.ReportHistoryFolder(), selected.first(), FSettings.ExportFolder());
    if (!file.isEmpty() && OpenUrl && !OpenUrl(QUrl::fromLocalFile(file)) && Warn)
        Warn(tr("Сообщение"), tr("Не удалось открыть отчет (нет программы для просмотра PDF?): %1")
                                  .arg(QDir::toNativeSeparators(file)));
}

void ReportsView::P1Click() {
    const QList<int> selected = SelectedPositions();
    if (selected.isEmpty())
        return;
    const QString file = GetReportFile(FSettings.ReportHistoryFolder(), selected.first(), FSettings.ExportFolder());
    // A failure to print goes to Notice, not to a warning box.
    if (!file.isEmpty() && PrintFile && !PrintFile(file) && Notice)
        Notice(tr("Не удалось отправить на печать: %1").arg(QDir::toNativeSeparators(file)));
}

void ReportsView::ReportListKeyUp(QKeyEvent* event) {
    // Only the release of Delete acts; every other key passes untouched.
    if (event->key() != Qt::Key_Delete)
        return;
    const QList<int> selected = SelectedPositions();
    if (selected.isEmpty())
        return;
    // Without Ask, nothing is deleted.
    if (!Ask || !Ask(tr("Сообщение"), tr("Удалить ") + QString::number(selected.size()) + tr(" файл(а) с диска?")))
        return;
    const QString folder = FSettings.ReportHistoryFolder();
    QStringList messages;
    try {
        // The rows show positions: the stored indices are made to match before deleting by them.
        RenumberReportHistory(folder);
        // Each deletion's message is collected and shown in one warning after the list is
        // reloaded. An exception skips the remaining deletions and the second renumbering, but the
        // list is still reloaded.
        for (int position : selected) {
            const ReportDeletion result = DeleteReportHistory(folder, position, FSettings.ExportFolder());
            if (!result.message.isEmpty())
                messages << result.message;
        }
        // Renumbering again leaves the stored indices matching the positions of the reloaded list.
        RenumberReportHistory(folder);
    } catch (const ReportHistoryError& e) {
        if (Notice)
            Notice(QString::fromUtf8(e.what()));
    }
    LoadReportList();
    if (!messages.isEmpty() && Warn)
        Warn(tr("Сообщение"), messages.join(QLatin1Char('\n')));
}

void ReportsView::ToolButton6Click() {
    const QString folder = FSettings.ScreenshotFolder();
    QDir().mkdir(folder);
    const QString path = JoinPath(folder, ChartScreenshotName(QDateTime::currentDateTime()));
    // The chart is drawn at 1280 by 720. Without ChartPicture the image is null and nothing is
    // written.
    const QImage picture = ChartPicture ? ChartPicture(1280, 720) : QImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded as BMP in memory; any failure empties bytes, so the default error text
    // is kept.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        bytes.clear();
    QString error = tr("нет картинки графика");
    // WriteUserFile is called only when there are bytes, and it may replace the error text with
    // its own.
    const bool saved = !bytes.isEmpty() && WriteUserFile(path, bytes, &error);
    if (Notice)
        Notice(saved ? tr("Снимок графика сохранен: %1").arg(QDir::toNativeSeparators(path))
                     : tr("Не удалось сохранить снимок графика: %1").arg(QDir::toNativeSeparators(path)) +
                           QStringLiteral(" (") + error + QLatin1Char(')'));
}

bool ReportsView::eventFilter(QObject* watched, QEvent* event) {
    // Focus leaving either the box or its line edit counts as leaving the car name.
    if (event->type() == QEvent::FocusOut && (watched == FCarName || watched == FCarName->lineEdit())) {
        // Leaving the box for its own drop-down list or menu is not leaving it.
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason)
            edAutoNameExit();
    }
    if (watched == FCarName && event->type() == QEvent::LanguageChange && FCarName->lineEdit()) {
        // The window sets the box's placeholder anew when it retranslates, which may come after this.
        QMetaObject::invokeMethod(
            this, [this] { FCarName->lineEdit()->setPlaceholderText(FCarName->placeholderText()); },
            Qt::QueuedConnection);
    }
    if (watched == FList && event->type() == QEvent::KeyRelease)
        ReportListKeyUp(static_cast<QKeyEvent*>(event));
    // The base filter returns false, so every filtered event still reaches its widget.
    return QObject::eventFilter(watched, event);
}
