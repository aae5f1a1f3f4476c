// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensortest/FrameSenserTest.h"

#include "reports/ReportPrewiew.h"
#include "sensortest/DeviationChart.h"
#include "sensortest/FormEditor.h"
#include "sensortest/SenseNames.h"
#include "sensortest/TestReport.h"
#include "widgets/SvgIcon.h"
#include "ui_FrameSenserTest.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTreeWidget>

TFrameSenserTest::TFrameSenserTest(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TFrameSenserTest>()), FEditor(std::make_unique<TFormEditor>(this)),
      FReport(std::make_unique<TTestReport>()) {
    ui->setupUi(this);
    ui->TestList->header()->resizeSection(0, 100);
    ui->TestList->header()->resizeSection(1, 100);
    ui->ProfileList->header()->resizeSection(0, 200);
    ui->ProfileList->header()->resizeSection(1, 60);
    ui->ProfileList->header()->resizeSection(2, 60);
    QFont message = ui->lbMes->font();
    message.setPixelSize(33);
    ui->lbMes->setFont(message);
    // The line keeps its height when it is empty, so the chart does not jump.
    ui->lbMes->setMinimumHeight(QFontMetrics(message).height() + 4);
    QFont reading = ui->sLabel2->font();
    reading.setPixelSize(40);
    reading.setBold(true);
    ui->sLabel2->setFont(reading);
    static const std::pair<QToolButton* Ui::TFrameSenserTest::*, const char*> icons[] = {
        {&Ui::TFrameSenserTest::sbOpen, "folder"},       {&Ui::TFrameSenserTest::sbNew, "new_measure"},
        {&Ui::TFrameSenserTest::sSpeedButton3, "save_sense"}, {&Ui::TFrameSenserTest::btSaveAs, "save_sense"},
        {&Ui::TFrameSenserTest::btReport, "report"},      {&Ui::TFrameSenserTest::btTestStart, "start"},
    };
    for (const auto& [button, icon] : icons)
        ((*ui).*button)->setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));

    OpenStore = [] { return std::make_unique<TSensProfile>(); };
    Now = [] { return QDateTime::currentDateTime(); };
    Ask = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // Yes deletes a profile or setpoints: Enter must not. (No to the taken name only gives up saving.)
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    Warn = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };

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
    ui->TestList->installEventFilter(this);

    FCurentIndex = 0;
    // The profile list is read when the page is first shown.
    ui->pageCont->setCurrentWidget(ui->tbProfile);
    connect(ui->pageCont, &QStackedWidget::currentChanged, this, [this] {
        if (ui->pageCont->currentWidget() == ui->tbProfile)
            tbProfileShow();
        else
            tbResultShow();
    });
    ui->sbOpen->setVisible(false);
    SetToleranceAxis();
}

TFrameSenserTest::~TFrameSenserTest() = default;

DeviationChart& TFrameSenserTest::Chart() const {
    return *ui->CH_Graf;
}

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

void TFrameSenserTest::WMTestPressure(int value) {
    ui->sLabel2->setText(QString::number(value));
}

void TFrameSenserTest::tbProfileShow() {
    FillProfileList();
}

void TFrameSenserTest::tbResultShow() {
    ui->sbOpen->setVisible(true);
    SetToleranceAxis();
}

void TFrameSenserTest::sSpinEdit1Change() {
    SetToleranceAxis();
}

void TFrameSenserTest::SetToleranceAxis() {
    ui->CH_Graf->SetToleranceAxis(ui->sSpinEdit1->value());
}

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
    }
    ui->ProfileList->setUpdatesEnabled(true);
}

QTreeWidgetItem* TFrameSenserTest::AddRow(const QString& setpoint) {
    auto* row = new QTreeWidgetItem(ui->TestList, {setpoint, QStringLiteral("0")});
    row->setIcon(0, SvgIcon(QStringLiteral(":/icons/nav_next.svg")));
    return row;
}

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
    ui->TestList->clear();
    for (const QString& value : values) {
        AddRow(value);
        ui->CH_Graf->SetBottomMax(ui->TestList->topLevelItemCount() - 1);
    }
    if (SetSenserFromValue)
        SetSenserFromValue(settings.SenseRange);
}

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

void TFrameSenserTest::sbNewClick() {
    ui->lbProfile->clear();
    ui->TestList->clear();
    ShowSheet(ui->tbResult);
}

void TFrameSenserTest::sSpeedButton3Click() {
    SaveProfile(ui->lbProfile->text().isEmpty());
}

void TFrameSenserTest::btSaveAsClick() {
    SaveProfile(true);
}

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

void TFrameSenserTest::SaveProfile(bool askName) {
    QString name;
    if (askName) {
        QString proposed = FormatStamp(tr("Профиль_dd.mm.yy_hh:nn:ss"), Now ? Now() : QDateTime::currentDateTime());
        for (;;) {
            name = FEditor->Execute(proposed, tr("Название"), false).toString();
            bool taken = false;
            if (!Guard([&](TSensProfile& store) { taken = store.ProfileExcept(name); }))
                return;
            if (!taken)
                break;
            if (!Ask || !Ask(QStringLiteral(" "), tr("Такое имя уже есть в базе! Задать имя заново?")))
                return;
            proposed = name;
        }
        ui->lbProfile->setText(name);
    } else {
        name = ui->lbProfile->text();
    }
    QStringList captions;
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i)
        captions << ui->TestList->topLevelItem(i)->text(0);
    const uint32_t code = GetCurSense ? GetCurSense() : 0;
    const TPRSetting settings = TPRSetting::Create(CodeMakerName(code), code, ui->sSpinEdit1->value());
    Guard([&](TSensProfile& store) { store.AddProfile(name, &captions, settings); });
}

void TFrameSenserTest::sSpeedButton2Click() {
    QTreeWidgetItem* row = AddRow(QStringLiteral("0"));
    row->setText(0, FEditor->Execute(0, tr("Добавить значение"), true).toString());
    ui->CH_Graf->SetBottomMax(ui->TestList->topLevelItemCount() - 1);
}

void TFrameSenserTest::EditPoint() {
    const QList<QTreeWidgetItem*> selected = ui->TestList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    row->setText(0, FEditor->Execute(row->text(0), tr("Редактировать значение"), true).toString());
}

void TFrameSenserTest::DeletePoints() {
    const QList<QTreeWidgetItem*> selected = ui->TestList->selectedItems();
    if (selected.isEmpty())
        return;
    if (!Ask || !Ask(tr("Сообщение"), tr("Удалить ") + QString::number(selected.size()) + tr(" пункт(ов)?")))
        return;
    qDeleteAll(selected);
}

void TFrameSenserTest::SetPrompt(int row) {
    ui->lbMes->setText(tr("Установите давление на стенде: %1").arg(ui->TestList->topLevelItem(row)->text(0)));
}

void TFrameSenserTest::btTestStartClick() {
    FCurentIndex = 0;
    if (ui->TestList->topLevelItemCount() == 0) {
        ui->btTestStart->setChecked(false);
        ui->lbMes->setText(tr("Нет ни одного заданого значения для теста."));
        ui->sbSaveDataTest->setEnabled(false);
        return;
    }
    if (ui->btTestStart->isChecked()) {
        SetPrompt(0);
        ui->CH_Graf->Clear();
    } else {
        ui->lbMes->clear();
    }
    ui->sbSaveDataTest->setEnabled(ui->btTestStart->isChecked());
}

void TFrameSenserTest::sbSaveDataTestClick() {
    const int rows = ui->TestList->topLevelItemCount();
    if (!ui->btTestStart->isChecked() || FCurentIndex >= rows)
        return;
    QTreeWidgetItem* row = ui->TestList->topLevelItem(FCurentIndex);
    row->setText(1, ui->sLabel2->text());
    bool setpointOk = false, readingOk = false;
    const int setpoint = row->text(0).toInt(&setpointOk);
    const int reading = row->text(1).toInt(&readingOk);
    if (!setpointOk || !readingOk) {
        // The row keeps its texts; the run stays at this setpoint.
        if (Warn)
            Warn(tr("Сообщение"), tr("Строка %1: уставка «%2» и показание «%3» должны быть целыми числами.")
                                      .arg(FCurentIndex + 1)
                                      .arg(row->text(0), row->text(1)));
        return;
    }
    ui->CH_Graf->AddPoint(FCurentIndex, setpoint, reading);
    ++FCurentIndex;
    if (FCurentIndex == rows) {
        ui->btTestStart->setChecked(false);
        ui->sbSaveDataTest->setEnabled(false);
        ui->lbMes->clear();
    } else {
        SetPrompt(FCurentIndex);
    }
}

void TFrameSenserTest::btReportClick() {
    QList<TReportData> data;
    for (int i = 0; i < ui->TestList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->TestList->topLevelItem(i);
        bool setpointOk = false, readingOk = false;
        TReportData entry;
        entry.TestNum = i;
        entry.TestSetpoint = row->text(0).toInt(&setpointOk);
        entry.TestResult = row->text(1).toInt(&readingOk);
        if (!setpointOk || !readingOk) {
            if (Warn)
                Warn(tr("Сообщение"), tr("Строка %1: уставка «%2» и показание «%3» должны быть целыми числами.")
                                          .arg(i + 1)
                                          .arg(row->text(0), row->text(1)));
            return;
        }
        entry.TestDeltaRes = entry.TestResult - entry.TestSetpoint;
        data << entry;
    }
    FReport->FCHart = ui->CH_Graf->Data();
    FReport->SerialNum = ui->edNumberSense->text();
    FReport->ReportNote = ui->memNote->toPlainText();
    FReport->ClientInfo = ui->seClient->text();
    FReport->TestData = data;
    if (PrepareHeader)
        PrepareHeader();
    FReport->CompressiaGetValue = CompressiaGetValue;
    if (TFReportPrew* preview = Preview ? Preview() : nullptr)
        FReport->ExecutePreview(*preview);
}

void TFrameSenserTest::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QFrame::changeEvent(event);
}

bool TFrameSenserTest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->TestList && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        DeletePoints();
    return QFrame::eventFilter(watched, event);
}
