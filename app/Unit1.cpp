// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
#include "ui_Unit1.h"

#include "core/ProgramFolder.h"
#include "core/UserFile.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QShowEvent>
#include <QTreeWidgetItemIterator>
#include <QUrl>

namespace {

// The role under which each tree node stores the index of the stacked page it shows;
// tree_viewChanging reads it back. LogoSize is the side of the square stored logo in pixels, and
// LogoQuality is the JPEG quality passed to QImageWriter.
constexpr int PageRole = Qt::UserRole;
constexpr int LogoSize = 90;
constexpr int LogoQuality = 90;

// A null mime, a drag without URLs, or one carrying only remote URLs gives an empty list, and
// eventFilter then leaves the drag to the frame.
QStringList localFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

// ".jpg" for "logo.jpg", ".JPG" for "logo.JPG", empty without a dot: the part of the file name from
// its last dot on.
QString fileExtension(const QString& path) {
    // Only the file name is searched, so a dot in a folder name does not count: "C:/x.y/logo"
    // gives an empty string, not ".y/logo".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

// The public control pointers copy those of ui, so other windows can reach the controls without
// including the generated header.
TForm1::TForm1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);

    tree_view = ui->tree_view;
    page_control = ui->page_control;
    Edit1 = ui->Edit1;
    SpeedButton1 = ui->SpeedButton1;
    SW_BOSCH = ui->SW_BOSCH;
    SW_DENSO = ui->SW_DENSO;
    seXTime = ui->seXTime;
    edCompName = ui->edCompName;
    edCompPhone = ui->edCompPhone;
    edCompAdress = ui->edCompAdress;
    edCompEmail = ui->edCompEmail;
    ImgPanel = ui->ImgPanel;
    imgCompImage = ui->imgCompImage;
    sButton2 = ui->sButton2;
    edIspolnFirstName = ui->edIspolnFirstName;
    edIspolnName = ui->edIspolnName;
    edIspolnOtch = ui->edIspolnOtch;
    edExportPatch = ui->edExportPatch;
    sSpeedButton1 = ui->sSpeedButton1;
    edReportHistory = ui->edReportHistory;
    sSpeedButton2 = ui->sSpeedButton2;
    Button1 = ui->Button1;
    Button3 = ui->Button3;

    // Nodes in flat order; each node's number is the page it shows.
    auto* chart = new QTreeWidgetItem(tree_view);
    // The report node has three children, so the flat order is chart 0, report 1, company 2, user
    // 3, export 4. That order must match the order of the pages in page_control.
    auto* report = new QTreeWidgetItem(tree_view);
    auto* company = new QTreeWidgetItem(report);
    auto* user = new QTreeWidgetItem(report);
    auto* exportNode = new QTreeWidgetItem(report);
    QTreeWidgetItem* nodes[] = {chart, report, company, user, exportNode};
    // Five nodes here match the five texts in siLang1ChangeLanguage, so adding a node means
    // changing both arrays and both loop bounds.
    for (int i = 0; i < 5; ++i)
        nodes[i]->setData(0, PageRole, i);
    tree_view->expandAll();
    // The iterator walks the tree depth-first, which gives the same order as nodes[], so each
    // caption lands on its own node.
    siLang1ChangeLanguage();
    page_control->setCurrentIndex(0);

    // The default dialogs sit in replaceable members. Every caller checks for an empty function
    // and treats it like a cancelled dialog.
    BrowseFolder = [](QWidget* owner, const QString& title) {
        return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    };
    OpenImage = [](QWidget* owner, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    };
    ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };

    // currentItemChanged also passes the previous item; only the new one decides the page.
    connect(tree_view, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tree_viewChanging(current); });
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm1::acExportExecute);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TForm1::ReportHistory);
    connect(sButton2, &QToolButton::clicked, this, &TForm1::sButton2Click);
    // Without acceptDrops the frame gets no drag events for the filter to see.
    ImgPanel->setAcceptDrops(true);
    ImgPanel->installEventFilter(this);
}

TForm1::~TForm1() = default;

QString TForm1::LogoFilePath() {
    // The copy is named by the source's extension alone; every logo is stored as a JPEG.
    return JoinPath(ProgramFolder(), QStringLiteral(".jpg"));
}

void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised dialog. They
    // skip FormShow, so they do not overwrite the snapshot Cancel puts back.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow() {
    if (!CompLogoPatch.isEmpty())
        ShowLogoFile(CompLogoPatch);
    // The snapshot covers seXTime, Edit1, both radio buttons and seven line edits. The export and
    // history folders and the logo are not restored by Cancel.
    FSavedXTime = seXTime->value();
    FSavedEdit1 = Edit1->text();
    FSavedBosch = SW_BOSCH->isChecked();
    FSavedDenso = SW_DENSO->isChecked();
    FSavedTexts.clear();
    for (QLineEdit* edit :
         {edCompName, edCompPhone, edCompAdress, edCompEmail, edIspolnFirstName, edIspolnName, edIspolnOtch})
        FSavedTexts.append({edit, edit->text()});
    // Page 0 is shown, so its node is selected too: otherwise a click on the highlighted node
    // would not bring its page back.
    tree_view->setCurrentItem(tree_view->topLevelItem(0));
    page_control->setCurrentIndex(0);
    siLang1ChangeLanguage();
}

void TForm1::siLang1ChangeLanguage() {
    const QString texts[] = {tr("График давления"), tr("Отчет"), tr("Организация"), tr("Исполнитель"),
                             tr("Экспорт")};
    int i = 0;
    // The walk stops after five nodes or at the end of the tree, whichever comes first.
    for (QTreeWidgetItemIterator it(tree_view); *it != nullptr && i < 5; ++it, ++i)
        (*it)->setText(0, texts[i]);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Captions and hints only: typed texts and seXTime are values, not captions.
        ui->retranslateUi(this);
        siLang1ChangeLanguage();
    }
    QDialog::changeEvent(event);
}

void TForm1::tree_viewChanging(QTreeWidgetItem* Node) {
    if (Node == nullptr)
        return;
    bool ok = false;
    // A node without PageRole data gives ok false; this check and the range check leave the
    // current page unchanged.
    const int page = Node->data(0, PageRole).toInt(&ok);
    if (ok && page >= 0 && page < page_control->count())
        page_control->setCurrentIndex(page);
}

void TForm1::Button1Click() {
    // This commits text still being typed in the spin box, for example "30" entered and OK clicked
    // at once, so value() sees it.
    seXTime->interpretText();
    const int sweep = seXTime->value();
    // With no CurrentSweepTime hook the signal is always emitted; otherwise it is emitted only
    // when the value differs from the chart's.
    if (!CurrentSweepTime || CurrentSweepTime() != sweep)
        emit SweepTimeChanged(sweep);
    emit ClearChartSeries();
    // The flag is raised before RebuildSensorList and accept, so any slot those trigger already
    // sees Tag as 1.
    Tag = 1;
    emit RebuildSensorList();
    accept();
}

void TForm1::Button3Click() {
    seXTime->setValue(FSavedXTime);
    Edit1->setText(FSavedEdit1);
    for (const auto& [edit, text] : FSavedTexts)
        edit->setText(text);
    // Radio buttons are exclusive: restore the checked one last so both end up as remembered.
    if (FSavedBosch) {
        SW_DENSO->setChecked(FSavedDenso);
        SW_BOSCH->setChecked(true);
    } else {
        SW_BOSCH->setChecked(false);
        SW_DENSO->setChecked(FSavedDenso);
    }
    reject();
}

bool TForm1::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        // F5 closes the dialog without restoring the snapshot and without emitting OK's signals.
        close();
        return true;
    }
    // Escape is the Cancel button: the dialog's controls are the settings, so a bare close would keep
    // what was typed.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button3Click();
        return true;
    }
    return false;
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void TForm1::BrowseInto(QLineEdit* edit, const QString& title) {
    // A missing browser or a cancelled dialog gives an empty string, and the field keeps its text.
    QString folder = BrowseFolder ? BrowseFolder(this, title) : QString();
    if (folder.isEmpty())
        return;
    folder = QDir::fromNativeSeparators(folder);
    // File names are joined to the folder with one separator later; a root keeps its own.
    while (folder.endsWith(QLatin1Char('/')) && !QDir(folder).isRoot())
        folder.chop(1);
    edit->setText(folder);
}

void TForm1::SpeedButton1Click() {
    BrowseInto(Edit1, tr("Выберите папку"));
}

void TForm1::acExportExecute() {
    BrowseInto(edExportPatch, tr("Выберите папку для экспорта PDF"));
}

void TForm1::ReportHistory() {
    BrowseInto(edReportHistory, tr("Выберите папку для хранения истории"));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImgPanel) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // A drag is accepted only while it carries a local file; returning true keeps the
            // frame from handling it as well.
            if (!localFiles(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = localFiles(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                JvDragDrop1Drop(files);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm1::JvDragDrop1Drop(const QStringList& files) {
    if (files.isEmpty())
        return;
    // Only the first dropped file is used. The comparison is case-sensitive, so "logo.JPG" and
    // "logo.jpeg" get the error box.
    const QString source = files.first();
    if (fileExtension(source) != QLatin1String(".jpg")) {
        if (ShowMessage)
            ShowMessage(QMessageBox::Critical, tr("Ошибка"), tr("Не верный тип файла"));
        return;
    }
    SetLogo(source);
}

void TForm1::sButton2Click() {
    // The filter reads "<translated caption> (*.jpg)", so the dialog lists only files ending in
    // .jpg.
    const QString source =
        OpenImage ? OpenImage(this, tr("Изображение JPEG") + QStringLiteral(" (*.jpg)")) : QString();
    if (!source.isEmpty())
        SetLogo(source);
}

void TForm1::SetLogo(const QString& source) {
    // QImageReader can also detect the format from the file's content, so any readable picture
    // chosen in the open dialog is accepted here.
    QImageReader reader(source);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (ShowMessage)
            ShowMessage(QMessageBox::Critical, tr("Ошибка"), tr("Не удалось прочитать изображение"));
        return;
    }

    // Stretched to the report's logo box, aspect ratio not kept; transparent parts become white
    // because JPEG has no alpha.
    QImage bitmap(LogoSize, LogoSize, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.drawImage(
            0, 0, picture.scaled(LogoSize, LogoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QByteArray jpeg;
    {
        // If encoding fails, jpeg is cleared, and the isEmpty test below catches it.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(LogoQuality);
        if (!writer.write(bitmap))
            jpeg.clear();
    }

    // The old logo stays until the new one is safely on disk.
    const QString target = LogoFilePath();
    // The preset text is shown when jpeg is empty, because the short-circuit then never calls
    // WriteUserFile.
    QString error = tr("картинка не кодируется в JPEG");
    if (jpeg.isEmpty() || !WriteUserFile(target, jpeg, &error)) {
        if (ShowMessage)
            ShowMessage(QMessageBox::Critical, tr("Ошибка"),
                        tr("Не удалось сохранить логотип %1: %2").arg(QDir::toNativeSeparators(target), error));
        return;
    }
    // CompLogoPatch changes only after a successful write. The box shows the stored 90×90 bytes
    // decoded again, not the source file.
    CompLogoPatch = target;
    QImage shown;
    shown.loadFromData(jpeg, "JPEG");
    imgCompImage->setPixmap(QPixmap::fromImage(shown));
}

void TForm1::ShowLogoFile(const QString& path) {
    // A logo file deleted since it was chosen leaves the box empty; the dialog opens all the same.
    const QImage picture(path);
    if (picture.isNull())
        imgCompImage->clear();
    else
        imgCompImage->setPixmap(QPixmap::fromImage(picture));
}
