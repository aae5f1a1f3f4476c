// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/FrameSenserTest.h"

#include "reports/ReportPrewiew.h"
#include "sensortest/DeviationChart.h"
#include "sensortest/FormEditor.h"
#include "sensortest/SenseNames.h"
#include "sensortest/TestReport.h"
#include "widgets/SvgIcon.h"
#include "ui_FrameSenserTest.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The side of the lists: at least as wide as the page was made, and never more than this.
constexpr int MinimumListsWidth = 330;
// FitColumns clamps the page's minimum width between these two bounds: lists that need 300 pixels
// get 330, lists that need 700 get 560 and scroll sideways.
constexpr int MaximumListsWidth = 560;

// The reading a row took in the run; none when the run has taken none for it.
constexpr int TakenRole = Qt::UserRole + 1;

// The reading is kept in column 1's TakenRole, apart from the column's text. The text can still
// show a reading from an earlier run after SetTaken cleared it. An invalid QVariant stands for no
// reading, so a taken reading of 0 is still told apart from none.
std::optional<int> Taken(const QTreeWidgetItem* row) {
    const QVariant value = row->data(1, TakenRole);
    return value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
}

// Clearing stores an invalid QVariant, so Taken then returns nullopt. The cell's text is left
// alone; callers follow with ShowRow to repaint the row.
void SetTaken(QTreeWidgetItem* row, std::optional<int> reading) {
    row->setData(1, TakenRole, reading ? QVariant(*reading) : QVariant());
}

// Each column as wide as its heading and its widest text, and no narrower than the given width.
void FitColumnsOf(QTreeWidget* list, std::initializer_list<int> least) {
    // The widths in least pair with the columns from 0 on; extra widths past columnCount are
    // ignored. Each column becomes the largest of its given width, the heading's hint and the
    // widest text: 100, 80 and 130 give 130. A section is resized only when its size differs.
    QHeaderView* header = list->header();
    int column = 0;
    for (int width : least) {
        if (column >= list->columnCount())
            break;
        // sizeHintForColumn is called through QAbstractItemView, where it is public; QTreeWidget's
        // own override of it is not.
        width = std::max({width, header->sectionSizeHint(column),
                          static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column)});
        if (header->sectionSize(column) != width)
            header->resizeSection(column, width);
        ++column;
    }
}

} // namespace

// The editor dialog, the report and the PDF action are created with this page as their owner.
// Every ui member is reached only after setupUi below.
TFrameSenserTest::TFrameSenserTest(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TFrameSenserTest>()),
      FEditor(std::make_unique<TFormEditor>(this)), FReport(std::make_unique<TTestReport>()),
      FPdfAction(new QAction(this)) {
    ui->setupUi(this);
    // Columns as wide as their texts: a sensor "2000 бар", a long name and every heading stay whole.
    ui->TestList->header()->setStretchLastSection(false);
    ui->ProfileList->header()->setStretchLastSection(false);
    // Run on empty lists, this sets the columns to their headings and the given minimums and sizes
    // the page to match.
    FitColumns();
    QFont message = ui->lbMes->font();
    message.setPixelSize(33);
    ui->lbMes->setFont(message);
    // The line keeps its height when it is empty, so the chart does not jump.
    ui->lbMes->setMinimumHeight(QFontMetrics(message).height() + 4);
    QFont verdict = ui->lbVerdict->font();
    verdict.setPixelSize(24);
    verdict.setBold(true);
    ui->lbVerdict->setFont(verdict);
    // The verdict stands in the instruction line's place when that is empty: the chart stays put.
    ui->lbVerdict->setMinimumHeight(ui->lbMes->minimumHeight());
    ui->lbVerdict->setVisible(false);
    QFont reading = ui->sLabel2->font();
    reading.setPixelSize(40);
    reading.setBold(true);
    ui->sLabel2->setFont(reading);
    // A blank reading keeps the height of one with digits.
    ui->sLabel2->setMinimumHeight(QFontMetrics(reading).height());
    // Pointers to members of the generated form, each paired with an icon name. The loop turns
    // each pair into ":/icons/<name>.svg"; both save buttons share one picture.
    static const std::pair<QToolButton* Ui::TFrameSenserTest::*, const char*> icons[] = {
        {&Ui::TFrameSenserTest::sbOpen, "folder"},       {&Ui::TFrameSenserTest::sbNew, "new_measure"},
        {&Ui::TFrameSenserTest::sSpeedButton3, "save_sense"}, {&Ui::TFrameSenserTest::btSaveAs, "save_sense"},
        {&Ui::TFrameSenserTest::btReport, "report"},      {&Ui::TFrameSenserTest::btTestStart, "start"},
    };
    for (const auto& [button, icon] : icons)
        ((*ui).*button)->setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    FWithinIcon = SvgIcon(QStringLiteral(":/icons/cyl_ok.svg"));
    FOutsideIcon = SvgIcon(QStringLiteral(":/icons/cyl_faulty.svg"));
    FPdfAction->setObjectName(QStringLiteral("acSensorPdfExport"));
    FPdfAction->setText(tr("Экспорт отчета в PDF"));
    connect(FPdfAction, &QAction::triggered, this, &TFrameSenserTest::ExportReport);

    // These hooks may be replaced after construction; the defaults open the real store, read the
    // clock and ask or warn through message boxes. Store calls OpenStore lazily.
    OpenStore = [] { return std::make_unique<TSensProfile>(); };
    Now = [] { return QDateTime::currentDateTime(); };
    Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // Yes deletes a profile or setpoints: Enter must not. (No to the taken name only gives up saving.)
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Warn = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };

    // Only the int overload of valueChanged exists on QSpinBox in recent Qt; qOverload picks it
    // unambiguously.
    connect(ui->sSpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, &TFrameSenserTest::sSpinEdit1Change);
    connect(ui->ProfileList, &QTreeWidget::itemDoubleClicked, this, &TFrameSenserTest::OpenProfile);
    connect(ui->sbExecute, &QAbstractButton::clicked, this, &TFrameSenserTest::OpenProfile);
    connect(ui->profDel, &QAbstractButton::clicked, this, &TFrameSenserTest::profDelClick);
    connect(ui->sbOpen, &QAbstractButton::clicked, this, &TFrameSenserTest::sbOpenClick);
    connect(ui->sbNew, &QAbstractButton::clicked, this, &TFrameSenserTest::sbNewClick);
    connect(ui->sSpeedButton3, &QAbstractButton::clicked, this, &TFrameSenserTest::sSpeedButton3Click);
    connect(ui->btSaveAs, &QAbstractButton::clicked, this, &TFrameSenserTest::btSaveAsClick);
    connect(ui->sSpeedButton2, &QAbstractButton::clicked, this, &TFrameSenserTest::sSpeedButton2Click);
    connect(ui->sSpeedButton1, &QAbstractButton::clicked, this, &TFrameSenserTest::EditPoint);
    connect(ui->TestList, &QTreeWidget::itemDoubleClicked, this, &TFrameSenserTest::EditPoint);
    connect(ui->btDelete, &QAbstractButton::clicked, this, &TFrameSenserTest::DeletePoints);
    connect(ui->btTestStart, &QAbstractButton::clicked, this, &TFrameSenserTest::btTestStartClick);
    connect(ui->sbSaveDataTest, &QAbstractButton::clicked, this, &TFrameSenserTest::sbSaveDataTestClick);
    connect(ui->btReport, &QAbstractButton::clicked, this, &TFrameSenserTest::btReportClick);
    // A row of the run selected: SAVE takes its reading again, and the line says which setpoint.
    connect(ui->TestList, &QTreeWidget::itemSelectionChanged, this, [this] {
        ShowNote();
        UpdateSave();
    });
    // The filter on the list turns the Delete key into DeletePoints.
    ui->TestList->installEventFilter(this);

    // FCurentIndex is the row the run takes its next reading for.
    FCurentIndex = 0;
    // The profile list is read when the page is first shown.
    ui->pageCont->setCurrentWidget(ui->tbProfile);
    // Connected after the first setCurrentWidget, so that call fires nothing; showEvent makes up
    // for it on the first show.
    connect(ui->pageCont, &QStackedWidget::currentChanged, this, [this] {
        if (ui->pageCont->currentWidget() == ui->tbProfile)
            tbProfileShow();
        else
            tbResultShow();
    });
    // The open button stays hidden until the results sheet has been shown once; FillProfileList
    // hides it again.
    ui->sbOpen->setVisible(false);
    // The chart's band starts from the spin box's initial value.
    SetToleranceAxis();
}

TFrameSenserTest::~TFrameSenserTest() = default;

DeviationChart& TFrameSenserTest::Chart() const {
    return *ui->CH_Graf;
}

// A failed open leaves FStore null, so every later call tries again and warns again. Callers get
// nullptr while no store can be opened.
TSensProfile* TFrameSenserTest::Store() {
    if (!FStore && OpenStore) {
        try {
            FStore = OpenStore();
        } catch (const ProfileStoreError& e) {
            if (Warn)
                Warn(tr("Сообщение"), QString::fromUtf8(e.what()));
        }
    }
    return FStore.get();
}

// Returns false in two cases: when no store can be opened, where Store has already warned, and
// when the action throws ProfileStoreError. Other exceptions pass through. Callers drop whatever
// the action wrote before a failure.
bool TFrameSenserTest::Guard(const std::function<void(TSensProfile&)>& action) {
    TSensProfile* store = Store();
    if (!store)
        return false;
    try {
        action(*store);
        return true;
    } catch (const ProfileStoreError& e) {
        if (Warn)
            Warn(tr("Сообщение"), QString::fromUtf8(e.what()));
        return false;
    }
}

// QStackedWidget emits currentChanged only when the page actually changes. The handlers are
// therefore called directly for the page already shown, which makes the profile list reload.
void TFrameSenserTest::ShowSheet(QWidget* sheet) {
    if (ui->pageCont->currentWidget() == sheet) {
        // Showing the sheet that is shown runs its show handler all the same.
        if (sheet == ui->tbProfile)
            tbProfileShow();
        else
            tbResultShow();
        return;
    }
    ui->pageCont->setCurrentWidget(sheet);
}

// FShownOnce makes the profiles load on the first show only; later shows keep the list as it is.
void TFrameSenserTest::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The sheet shown from the start had no show of its own: the stored profiles are read now.
    if (!FShownOnce) {
        FShownOnce = true;
        if (ui->pageCont->currentWidget() == ui->tbProfile)
            tbProfileShow();
    }
}

// The latest reading waits in FReading until sbSaveDataTestClick copies it into a row.
void TFrameSenserTest::WMTestPressure(int value) {
    FReading = value;
    ui->sLabel2->setText(QString::number(value));
    UpdateSave();
}

// With FReading empty, UpdateSave disables SAVE.
void TFrameSenserTest::WMTestPressureLost() {
    FReading.reset();
    ui->sLabel2->clear();
    UpdateSave();
}

// With no profile sensor, SaveProfile falls back to GetCurSense, the sensor chosen now.
void TFrameSenserTest::SensorChosen() {
    FProfileSense = 0;
}

void TFrameSenserTest::tbProfileShow() {
    FillProfileList();
}

// This makes the open button visible. It also refreshes the band, which the tolerance of an opened
// profile may have changed.
void TFrameSenserTest::tbResultShow() {
    ui->sbOpen->setVisible(true);
    SetToleranceAxis();
}

// Every row's mark and the chart's labels are remade, because within or outside depends on the
// tolerance.
void TFrameSenserTest::sSpinEdit1Change() {
    SetToleranceAxis();
    // The marks and the verdict are made against the tolerance.
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i)
        ShowRow(ui->TestList->topLevelItem(i));
    ShowResults();
}

void TFrameSenserTest::SetToleranceAxis() {
    ui->CH_Graf->SetToleranceAxis(ui->sSpinEdit1->value());
}

// The needed width is the frame on both sides, plus a vertical scroll bar's width, plus every
// section. For example, sections of 100+100+100 with a 1-pixel frame and a 15-pixel bar need 317,
// which the clamp raises to 330.
void TFrameSenserTest::FitColumns() {
    FitColumnsOf(ui->TestList, {100, 100, 100});
    FitColumnsOf(ui->ProfileList, {200, 60, 60});
    // The side of the lists widens to show their columns whole, up to a share of the page; wider ones
    // scroll.
    int needed = 0;
    for (QTreeWidget* list : {ui->TestList, ui->ProfileList}) {
        int width = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
        for (int column = 0; column < list->columnCount(); ++column)
            width += list->header()->sectionSize(column);
        needed = std::max(needed, width);
    }
    ui->pageCont->setMinimumWidth(std::clamp(needed, MinimumListsWidth, MaximumListsWidth));
}

// If reading fails, the list keeps its old rows and FProf its old profiles. Updates are off while
// rows are added, so the list is repainted once.
void TFrameSenserTest::FillProfileList() {
    QList<TPRProfileData> profiles;
    if (!Guard([&profiles](TSensProfile& store) { profiles = store.GetProfils(); }))
        return;
    FProf = profiles;
    ui->ProfileList->setUpdatesEnabled(false);
    ui->ProfileList->clear();
    ui->sbOpen->setVisible(false);
    const QIcon icon = SvgIcon(QStringLiteral(":/icons/sensor_test.svg"));
    for (const TPRProfileData& profile : FProf) {
        auto* row = new QTreeWidgetItem(ui->ProfileList,
                                        {profile.ProfileName, SenseRangeText(profile.SenseRange), profile.Manufacture});
        row->setIcon(0, icon);
        row->setToolTip(0, profile.ProfileName);
    }
    FitColumns();
    ui->ProfileList->setUpdatesEnabled(true);
}

// A new row has no reading, so ShowRow leaves its columns 1 and 2 blank.
QTreeWidgetItem* TFrameSenserTest::AddRow(const QString& setpoint) {
    auto* row = new QTreeWidgetItem(ui->TestList, {setpoint, QString()});
    row->setIcon(0, SvgIcon(QStringLiteral(":/icons/nav_next.svg")));
    return row;
}

// Only the first selected profile is opened. The sheet is switched before loading, so a failed
// load leaves the results sheet with its previous list.
void TFrameSenserTest::OpenProfile() {
    const QList<QTreeWidgetItem*> selected = ui->ProfileList->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text(0);
    ShowSheet(ui->tbResult);
    QStringList values;
    TPRSetting settings;
    if (!Guard([&](TSensProfile& store) { store.GetProfile(name, values, settings); }))
        return;
    ui->sSpinEdit1->setValue(settings.ToleranceTest);
    ui->lbProfile->setText(name);
    ui->TestList->setUpdatesEnabled(false);
    ui->TestList->clear();
    for (const QString& value : values)
        AddRow(value);
    // Rows are plotted at x = 0..count−1. An empty or one-row list gives −1 or 0, which
    // SetBottomMax raises to 1.
    ui->CH_Graf->SetBottomMax(ui->TestList->topLevelItemCount() - 1);
    ui->TestList->setUpdatesEnabled(true);
    FProfileSense = settings.SenseRange;
    // ListChanged ends any run and redraws the rows, chart and verdict for the new list.
    ListChanged();
    if (SetSenserFromValue)
        SetSenserFromValue(settings.SenseRange);
}

// Without an Ask hook nothing is deleted. A failed delete keeps the list unchanged.
void TFrameSenserTest::profDelClick() {
    const QList<QTreeWidgetItem*> selected = ui->ProfileList->selectedItems();
    if (selected.isEmpty() || !Ask || !Ask(tr("Сообщение"), tr("Удалить?")))
        return;
    const QString name = selected.first()->text(0);
    if (Guard([&name](TSensProfile& store) { store.DeleteProfile(name); }))
        FillProfileList();
}

void TFrameSenserTest::sbOpenClick() {
    ShowSheet(ui->tbProfile);
}

// A cleared name makes the plain save button ask for a name.
void TFrameSenserTest::sbNewClick() {
    ui->lbProfile->clear();
    ui->TestList->clear();
    FProfileSense = 0;
    ListChanged();
    ShowSheet(ui->tbResult);
}

// A list with no stored name is saved under a new name; otherwise it overwrites its profile.
void TFrameSenserTest::sSpeedButton3Click() {
    SaveProfile(ui->lbProfile->text().isEmpty());
}

void TFrameSenserTest::btSaveAsClick() {
    SaveProfile(true);
}

// Two-letter codes are replaced by zero-padded two-digit numbers, and both letters are consumed.
// "mm" is the month and "nn" the minute, so "hh:nn" at 9 h 7 min gives "09:07". Matching is
// case-sensitive, any other character is copied as it is, and "ddd" gives the day followed by "d".
QString TFrameSenserTest::FormatStamp(const QString& pattern, const QDateTime& moment) {
    QString out;
    const QDate date = moment.date();
    const QTime time = moment.time();
    for (int i = 0; i < pattern.size(); ++i) {
        const QString pair = pattern.mid(i, 2);
        int value = -1;
        if (pair == QLatin1String("dd"))
            value = date.day();
        else if (pair == QLatin1String("mm"))
            value = date.month();
        else if (pair == QLatin1String("yy"))
            value = date.year() % 100;
        else if (pair == QLatin1String("hh"))
            value = time.hour();
        else if (pair == QLatin1String("nn"))
            value = time.minute();
        else if (pair == QLatin1String("ss"))
            value = time.second();
        if (value >= 0) {
            out += QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// A sensor code with no maker name is treated like no sensor.
void TFrameSenserTest::SaveProfile(bool askName) {
    // The profile's own sensor, unless the user chose another; a profile without one is no profile.
    const uint32_t code = FProfileSense ? FProfileSense : GetCurSense ? GetCurSense() : 0;
    if (code == 0 || CodeMakerName(code).isEmpty()) {
        if (Warn)
            Warn(tr("Сообщение"),
                 tr("Профиль не сохранен: не выбран датчик. Подключите прибор и выберите датчик."));
        return;
    }
    QString name;
    if (askName) {
        // The loop asks until the name is free. An empty name ends the save, and so does No to
        // choosing again. Each retry offers the name just typed.
        QString proposed = FormatStamp(tr("Профиль_dd.mm.yy_hh:nn:ss"), Now ? Now() : QDateTime::currentDateTime());
        for (;;) {
            name = FEditor->Execute(proposed, tr("Название"), false).toString().trimmed();
            if (name.isEmpty()) {
                if (Warn)
                    Warn(tr("Сообщение"), tr("Профиль не сохранен: название не может быть пустым."));
                return;
            }
            bool taken = false;
            // ProfileExcept reports true when the name is already stored.
            if (!Guard([&](TSensProfile& store) { taken = store.ProfileExcept(name); }))
                return;
            if (!taken)
                break;
            if (!Ask || !Ask(QStringLiteral(" "), tr("Такое имя уже есть в базе! Задать имя заново?")))
                return;
            proposed = name;
        }
    } else {
        name = ui->lbProfile->text();
    }
    QStringList captions;
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i)
        captions << ui->TestList->topLevelItem(i)->text(0);
    // The setpoint captions are stored in row order, with the tolerance from the spin box.
    const TPRSetting settings = TPRSetting::Create(CodeMakerName(code), code, ui->sSpinEdit1->value());
    QString compaction;
    // A save that failed leaves the page as it was: the name it shows is still that of the stored profile.
    if (!Guard([&](TSensProfile& store) { compaction = store.AddProfile(name, &captions, settings); }))
        return;
    // The label and the sensor change only after the store accepted the profile. A non-empty text
    // returned by AddProfile is shown as a warning.
    ui->lbProfile->setText(name);
    FProfileSense = code;
    if (!compaction.isEmpty() && Warn)
        Warn(tr("Сообщение"), compaction);
}

// The row exists before the editor opens, so it is in the list while the value is asked for. The
// editor has no cancel, so the row always stays, holding whatever was typed, even nothing.
void TFrameSenserTest::sSpeedButton2Click() {
    QTreeWidgetItem* row = AddRow(QStringLiteral("0"));
    row->setText(0, FEditor->Execute(0, tr("Добавить значение"), true).toString());
    ui->CH_Graf->SetBottomMax(ui->TestList->topLevelItemCount() - 1);
    ListChanged();
}

// Returning on an unchanged text keeps the row's reading and any run going.
void TFrameSenserTest::EditPoint() {
    const QList<QTreeWidgetItem*> selected = ui->TestList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    const QString edited = FEditor->Execute(row->text(0), tr("Редактировать значение"), true).toString();
    if (edited == row->text(0))
        return;
    row->setText(0, edited);
    // A reading taken for the setpoint that was is none for the new one.
    SetTaken(row, std::nullopt);
    ListChanged();
}

// qDeleteAll destroys the items, which removes them from the tree. ListChanged then stops a run
// whose index may no longer fit the list.
void TFrameSenserTest::DeletePoints() {
    const QList<QTreeWidgetItem*> selected = ui->TestList->selectedItems();
    if (selected.isEmpty())
        return;
    if (!Ask || !Ask(tr("Сообщение"), tr("Удалить ") + QString::number(selected.size()) + tr(" пункт(ов)?")))
        return;
    qDeleteAll(selected);
    ui->TestList->clearSelection();
    ListChanged();
}

// The checked state of the start button is the only record of whether a run is going.
bool TFrameSenserTest::Running() const {
    return ui->btTestStart->isChecked();
}

// A single selected row that already has a reading comes first, for a retake. Otherwise a running
// test targets FCurentIndex, and −1 means nothing can be saved. Example: running at row 2 with row
// 0 selected and taken, the target is 0.
int TFrameSenserTest::SaveTarget() const {
    const QList<QTreeWidgetItem*> selected = ui->TestList->selectedItems();
    if (selected.size() == 1 && Taken(selected.first()))
        return ui->TestList->indexOfTopLevelItem(selected.first());
    if (Running() && FCurentIndex >= 0 && FCurentIndex < ui->TestList->topLevelItemCount())
        return FCurentIndex;
    return -1;
}

// FNote is reset first, so a list changed while idle clears an old notice.
void TFrameSenserTest::ListChanged() {
    // The run's next setpoint, its prompt and its chart no longer stand for the list: the run ends.
    FNote = Note::None;
    if (Running()) {
        ui->btTestStart->setChecked(false);
        FCurentIndex = 0;
        FNote = Note::Stopped;
    }
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i)
        ShowRow(ui->TestList->topLevelItem(i));
    ShowResults();
}

// lbMes is hidden only when the verdict is showing and there is no prompt, so the two take turns
// in one place. isVisibleTo ignores whether the page itself is on screen.
void TFrameSenserTest::ShowNote() {
    ShowNoteText();
    ui->lbMes->setVisible(!ui->lbVerdict->isVisibleTo(this) || !ui->lbMes->text().isEmpty());
}

// A target's prompt outranks any notice. A row that already has a reading gets the repeat wording.
void TFrameSenserTest::ShowNoteText() {
    const int target = SaveTarget();
    if (target >= 0) {
        const QTreeWidgetItem* row = ui->TestList->topLevelItem(target);
        ui->lbMes->setText(
            Taken(row) ? tr("Повторное измерение. Установите давление на стенде: %1").arg(row->text(0))
                       : tr("Установите давление на стенде: %1").arg(row->text(0)));
        return;
    }
    switch (FNote) {
    case Note::None:
        ui->lbMes->clear();
        break;
    case Note::NoSetpoints:
        ui->lbMes->setText(tr("Нет ни одного заданого значения для теста."));
        break;
    case Note::Stopped:
        ui->lbMes->setText(tr("Тест остановлен: список уставок изменен."));
        break;
    }
}

// SAVE also needs a target row.
void TFrameSenserTest::UpdateSave() {
    // Without a current reading there is nothing to take.
    ui->sbSaveDataTest->setEnabled(FReading && SaveTarget() >= 0);
}

// A row with no reading, or whose setpoint is not an integer, gets a greyed column 1 and a blank
// column 2. Otherwise setpoint 100 with reading 103 gives "+3", and 98 gives "-2", in red when
// outside the tolerance.
void TFrameSenserTest::ShowRow(QTreeWidgetItem* row) {
    const std::optional<int> reading = Taken(row);
    bool setpointOk = false;
    const int setpoint = row->text(0).toInt(&setpointOk);
    const QBrush normal = ui->TestList->palette().brush(QPalette::Text);
    if (!reading || !setpointOk) {
        // A text left from an earlier run, or none: no reading of this run.
        row->setForeground(1, ui->TestList->palette().brush(QPalette::Disabled, QPalette::Text));
        row->setText(2, QString());
        row->setIcon(2, QIcon());
        row->setToolTip(2, QString());
        row->setForeground(2, normal);
        return;
    }
    const int deviation = *reading - setpoint;
    const bool within = TestVerdict::Within(setpoint, *reading, ui->sSpinEdit1->value());
    const QBrush mark = within ? normal : QBrush(QColor(0xb9, 0x1c, 0x1c));
    row->setText(1, QString::number(*reading));
    row->setForeground(1, mark);
    row->setText(2, deviation > 0 ? QStringLiteral("+%1").arg(deviation) : QString::number(deviation));
    row->setForeground(2, mark);
    row->setIcon(2, within ? FWithinIcon : FOutsideIcon);
    row->setToolTip(2, within ? tr("В допуске") : tr("Вне допуска"));
}

// Rows without a reading count in points but not in taken. A setpoint that is not an integer is
// compared as 0.
TestVerdict TFrameSenserTest::Verdict() const {
    TestVerdict verdict;
    verdict.points = ui->TestList->topLevelItemCount();
    for (int i = 0; i < verdict.points; ++i) {
        const QTreeWidgetItem* row = ui->TestList->topLevelItem(i);
        const std::optional<int> reading = Taken(row);
        if (!reading)
            continue;
        ++verdict.taken;
        if (!TestVerdict::Within(row->text(0).toInt(), *reading, ui->sSpinEdit1->value()))
            ++verdict.outside;
    }
    return verdict;
}

// x is the row index, so rows without a reading leave gaps. Setpoint 100 read as 103 plots at y =
// 3, labelled "100(103)". fit false leaves the column widths alone.
void TFrameSenserTest::ShowResults(bool fit) {
    QList<DeviationPoint> points;
    const int tolerance = ui->sSpinEdit1->value();
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->TestList->topLevelItem(i);
        const std::optional<int> reading = Taken(row);
        if (!reading)
            continue;
        const int setpoint = row->text(0).toInt();
        points << DeviationPoint{i, QString::asprintf("%d(%d)", setpoint, *reading),
                                 double(*reading) - setpoint,
                                 !TestVerdict::Within(setpoint, *reading, tolerance)};
    }
    ui->CH_Graf->SetPoints(points);

    // The verdict once the run stands still with readings taken.
    const TestVerdict verdict = Verdict();
    const bool shown = !Running() && verdict.taken > 0;
    ui->lbVerdict->setVisible(shown);
    ui->lbVerdict->setText(shown ? verdict.Text() : QString());
    // The colour is set even while the verdict is hidden. An outcome other than passed or failed
    // keeps the ordinary text colour.
    const TestVerdict::Outcome outcome = verdict.outcome();
    QPalette palette = ui->lbVerdict->palette();
    palette.setColor(QPalette::WindowText, outcome == TestVerdict::Passed   ? QColor(0x15, 0x80, 0x3d)
                                           : outcome == TestVerdict::Failed ? QColor(0xb9, 0x1c, 0x1c)
                                                                            : palette.color(QPalette::Text));
    ui->lbVerdict->setPalette(palette);
    ShowNote();
    UpdateSave();
    if (fit)
        FitColumns();
}

// The button has already toggled when clicked fires, so Running tells whether a run is starting.
// An empty list un-checks it at once. Stopping a run only redraws, which brings up the verdict.
void TFrameSenserTest::btTestStartClick() {
    FCurentIndex = 0;
    FNote = Note::None;
    if (ui->TestList->topLevelItemCount() == 0) {
        ui->btTestStart->setChecked(false);
        FNote = Note::NoSetpoints;
    } else if (Running()) {
        // A new run: the readings of an earlier one stay in sight, but none of them counts any more.
        for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = ui->TestList->topLevelItem(i);
            SetTaken(row, std::nullopt);
            ShowRow(row);
        }
        ui->TestList->clearSelection();
    }
    ShowResults();
}

// The reading is written into column 1 before the setpoint is checked, so a row with a bad
// setpoint still shows what was read.
void TFrameSenserTest::sbSaveDataTestClick() {
    const int target = SaveTarget();
    if (target < 0 || !FReading)
        return;
    QTreeWidgetItem* row = ui->TestList->topLevelItem(target);
    const bool again = Taken(row).has_value();
    row->setText(1, QString::number(*FReading));
    bool setpointOk = false;
    row->text(0).toInt(&setpointOk);
    if (!setpointOk) {
        // The row keeps its texts; the run stays at this setpoint.
        SetTaken(row, std::nullopt);
        ShowRow(row);
        if (Warn)
            Warn(tr("Сообщение"), tr("Строка %1: уставка «%2» и показание «%3» должны быть целыми числами.")
                                      .arg(target + 1)
                                      .arg(row->text(0), row->text(1)));
        return;
    }
    SetTaken(row, *FReading);
    ShowRow(row);
    // Only this row's texts changed: its cells alone may widen their columns.
    for (int column = 1; column < ui->TestList->columnCount(); ++column) {
        const int width = ui->TestList->sizeHintForIndex(ui->TestList->indexFromItem(row, column)).width();
        if (width > ui->TestList->header()->sectionSize(column))
            ui->TestList->header()->resizeSection(column, width);
    }
    // A retake clears the selection, so SaveTarget falls back to the run's current row. A first
    // reading moves the run on, and past the last row it stops.
    if (again) {
        // Taken again: the run goes on where it was.
        ui->TestList->clearSelection();
    } else {
        ++FCurentIndex;
        if (FCurentIndex >= ui->TestList->topLevelItemCount()) {
            ui->btTestStart->setChecked(false);
            FNote = Note::None;
        }
    }
    ShowResults(false);
}

// The first setpoint that is not an integer stops the report with a warning, and nothing is handed
// to the report. TestNum counts from 0.
void TFrameSenserTest::btReportClick() {
    QList<TReportData> data;
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->TestList->topLevelItem(i);
        bool setpointOk = false;
        TReportData entry;
        entry.TestNum = i;
        entry.TestSetpoint = row->text(0).toInt(&setpointOk);
        if (!setpointOk) {
            if (Warn)
                Warn(tr("Сообщение"), tr("Строка %1: уставка «%2» и показание «%3» должны быть целыми числами.")
                                          .arg(i + 1)
                                          .arg(row->text(0), row->text(1)));
            return;
        }
        // A setpoint the run took no reading for is reported without one.
        const std::optional<int> reading = Taken(row);
        entry.Measured = reading.has_value();
        entry.TestResult = reading.value_or(0);
        entry.TestDeltaRes = entry.TestResult - entry.TestSetpoint;
        data << entry;
    }
    FReport->FCHart = ui->CH_Graf->Data();
    FReport->SerialNum = ui->edNumberSense->text();
    FReport->ReportNote = ui->memNote->toPlainText();
    FReport->ClientInfo = ui->seClient->text();
    FReport->TestData = data;
    FReport->Tolerance = ui->sSpinEdit1->value();
    if (PrepareHeader)
        PrepareHeader();
    // The report gets the chart as it is drawn, the form's texts and the hook it calls for values.
    FReport->CompressiaGetValue = CompressiaGetValue;
    // No preview hook, or one that returns null, means no preview. The PDF action is offered only
    // when an export hook exists.
    if (TFReportPrew* preview = Preview ? Preview() : nullptr)
        FReport->ExecutePreview(*preview, ExportReportPdf ? FPdfAction : nullptr);
}

// The export's title is the fixed caption, followed by the serial number when one is typed.
void TFrameSenserTest::ExportReport() {
    if (!ExportReportPdf)
        return;
    const QString serial = ui->edNumberSense->text().trimmed();
    ExportReportPdf(*FReport,
                    serial.isEmpty() ? tr("Тест датчика") : tr("Тест датчика") + QLatin1Char(' ') + serial);
}

// retranslateUi covers only the form. The action, the row tooltips and the verdict are texts this
// page set itself.
void TFrameSenserTest::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        FPdfAction->setText(tr("Экспорт отчета в PDF"));
        // The texts the page made itself, in the new language.
        for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i)
            ShowRow(ui->TestList->topLevelItem(i));
        ShowResults();
    }
    QFrame::changeEvent(event);
}

// Delete acts on key release, and the event still goes on to the list.
bool TFrameSenserTest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->TestList && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        DeletePoints();
    return QFrame::eventFilter(watched, event);
}
