// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit2.h"

#include "core/LanguageDispatcher.h"
#include "live/ChartView.h"
#include "live/LivePoll.h"
#include "live/LiveView.h"
#include "compression/CompareView.h"
#include "compression/CompressionTest.h"
#include "compression/CylinderComparison.h"
#include "logs/LogsView.h"
#include "logs/PressureRecording.h"
#include "logs/LogHistory.h"
#include "compression/FrameStatus.h"
#include "reports/ReportsView.h"
#include "reports/CompressionReport.h"
#include "live/SensorSelection.h"
#include "sensortest/FrameSenserTest.h"
#include "sensortest/TestReport.h"
#include "service/FormEngSetting.h"
#include "service/Unit5.h"
#include "update/UpdateCheck.h"
#include "update/Unit6.h"
#include "update/Unit7.h"
#include "updater/InstallerName.h"
#include "live/Playback.h"
#include "live/DisplayFormat.h"
#include "live/SenseComboBox.h"
#include "core/ProgramFolder.h"
#include "core/UserFile.h"
#include "widgets/SvgIcon.h"
#include "device/DeviceLink.h"
#include "app/HelpWindow.h"
#include "app/Unit1.h"
#include "device/define.h"
#include "ui_Unit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>
#include <QtEndian>
#include <stdexcept>

namespace {

// The firmware image carried by the program ends with its packed version, little-endian.
uint32_t ReadUpdVersion() {
    QFile upd(QStringLiteral(":/rcdata/UPD"));
    if (!upd.open(QIODevice::ReadOnly) || upd.size() < 4)
        throw std::runtime_error(
            QCoreApplication::translate("TForm3", "В программе нет ресурса образа прошивки UPD.")
                .toStdString());
    upd.seek(upd.size() - 4);
    const QByteArray tail = upd.read(4);
    if (tail.size() != 4)
        throw std::runtime_error(
            QCoreApplication::translate("TForm3", "Не удалось прочитать ресурс образа прошивки UPD.")
                .toStdString());
    return qFromLittleEndian<uint32_t>(tail.constData());
}

QTimer* MakeTimer(QObject* owner, const char* name, int interval, bool enabled, bool singleShot = false) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    if (enabled)
        timer->start();
    return timer;
}

} // namespace

TForm3::TForm3(HidAccess& hid, QWidget* parent) : QMainWindow(parent), ui(new Ui::TForm3) {
    FormCreate(hid);
}

TForm3::~TForm3() {
    delete ui;
}

void TForm3::FormCreate(HidAccess& hid) {
    // Both transports live on the device thread; neither is opened before the window is shown.
    FLink = std::make_unique<DeviceLink>(hid);

    ui->setupUi(this);
    setMinimumSize(1024, 602);

    UpdVersion = ReadUpdVersion();
    setWindowTitle(QStringLiteral("VX ") + VersionToStr(ProgramVersion));

    ui->CurentPres->setText(DisplayNotMeasured);
    ui->MaxPres->setText(DisplayNotMeasured);

    // The sensor list sits in the tool bar beside its save button.
    auto* sPanel13 = new QWidget(this);
    sPanel13->setObjectName(QStringLiteral("sPanel13"));
    auto* senseLayout = new QHBoxLayout(sPanel13);
    senseLayout->setContentsMargins(8, 0, 0, 0);
    auto* sb_save_sense = new QToolButton(sPanel13);
    sb_save_sense->setObjectName(QStringLiteral("sb_save_sense"));
    sb_save_sense->setIconSize(QSize(24, 24));
    sb_save_sense->setEnabled(false);
    auto* SenseList = new SenseComboBox(sPanel13);
    SenseList->setObjectName(QStringLiteral("SenseList"));
    SenseList->setMinimumWidth(160);
    SenseList->setCurrentIndex(-1);
    senseLayout->addWidget(sb_save_sense);
    senseLayout->addWidget(SenseList);
    ui->sToolBar2->addWidget(sPanel13);

    // Battery picture at the right end of the menu bar; no picture until an instrument reports.
    FBattery = new QLabel(this);
    FBattery->setObjectName(QStringLiteral("Batture"));
    FBattery->setMinimumSize(40, 24);
    FBattery->setAlignment(Qt::AlignCenter);
    ui->MainMenu1->setCornerWidget(FBattery, Qt::TopRightCorner);

    SetupStatusBar();
    SetupLook();

    Timer2 = MakeTimer(this, "Timer2", 300, true);
    tim_g = MakeTimer(this, "tim_g", 200, false);
    TimerUpdater = MakeTimer(this, "TimerUpdater", 1000, false, true);
    Timer4 = MakeTimer(this, "Timer4", 2000, true, true);
    t_page_next = MakeTimer(this, "t_page_next", 100, false);
    t_page_prev = MakeTimer(this, "t_page_prev", 100, false);

    // The subsystems take their share of the window.
    FLive = std::make_unique<LiveView>(*this, *FLink, FSettings);
    FCompression = std::make_unique<CompressionTest>(*this, *FLive, FSettings);
    FLogs = std::make_unique<LogsView>(*this, *FLink);
    FLogs->CurveRunning = [this] { return FLive->State.i_pusk_lock; };
    FLogs->StopLive = [this] {
        Timer2->stop();
        FLive->Poll().Grafic_Stop();
    };
    FLogs->StartLive = [this] { Timer2->start(); };
    // A stored test or log takes the place of the tiles only once no cylinder is being measured and
    // the user has kept or given up the cylinders nobody kept.
    FLogs->LoadCompression = [this](const QString& folder) {
        if (FCompression->MayReplaceTest())
            FCompression->LogCompresToChart(folder);
    };
    FLogs->LoadPressure = [this](const QString& folder) {
        if (!FCompression->MayReplaceTest())
            return;
        ui->sbPres->setChecked(true);
        FLive->Poll().btPres();
        FLive->Playback().LogPressureToChart(folder);
    };
    FLogs->SetUpHistory = [this](TFLogHistory& history) { SetUpHistory(history); };
    FLive->Playback().Notice = [this](const QString& text) { ShowNotice(text); };
    FLogs->Notice = [this](const QString& text) { ShowNotice(text); };
    LiveHooks& hooks = FLive->Poll().Hooks;
    hooks.PressureRecordOpen = [this] { return FLogs->Recording().Open(); };
    hooks.PressureSample = [this](uint32_t value, uint32_t timeMs) { FLogs->Recording().Sample(value, timeMs); };
    hooks.PressureBatchEnd = [this] { FLogs->Recording().BatchEnd(); };
    hooks.RecordArmed = [this] { return FLogs->Recording().IsArmed(); };
    hooks.RecordButtonClick = [this] { FLogs->Recording().sb_write_pressureClick(); };

    FReports = std::make_unique<ReportsView>(*this, FSettings);
    FReports->Cylinders = [this] {
        std::array<CylinderResult, 6> cylinders{};
        for (int i = 0; i < 6 && i < FCompression->CilFrames.size(); ++i)
            cylinders[std::size_t(i)] = {int(FCompression->CilFrames[i]->PressureMAX), FCompression->CilFrames[i]->Finish};
        return cylinders;
    };
    FReports->ReportPicturePath = [this](const QString& name) { return FLive->Chart().ReportPicturePath(name); };
    FReports->ChartPicture = [this](int width, int height) { return FLive->Chart().ChartBitmap(width, height); };
    FReports->Comparison = [this]() -> std::optional<CompressionComparison> {
        const CylinderComparison comparison = FCompression->Comparison();
        // Nothing measured: no page of empty slots.
        if (comparison.FinishedCount() == 0)
            return std::nullopt;
        CompressionComparison page;
        page.curves = CylinderCompareView::Picture(comparison, 1800, 900);
        page.threshold = comparison.Threshold();
        page.startLevel = comparison.StartLevel();
        page.sound = clCilSound;
        page.faulty = clCilFaulty;
        for (const ComparedCylinder& c : comparison.Cylinders())
            page.cylinders[std::size_t(c.number - 1)] = {c.finished, c.maximum, c.share, c.faulty,
                                                         CylinderComparison::Colour(c.number)};
        return page;
    };
    FReports->FromHistory = [this] { return FCompression->i_not_add_to_history; };
    FReports->NextCompressionNumber = [this] { return FLogs->History().GetID(ht_Compress) + 1; };
    FReports->ArchiveCylinders = [this](const QString& name) {
        QString error;
        const QString folder = FCompression->ArchiveFinished(name, FLogs->History(), &error);
        if (!error.isEmpty())
            ShowNotice(error);
        return folder;
    };
    FCompression->Notice = [this](const QString& text) { ShowNotice(text); };
    // Kept in the history the way the report's export keeps it, under the car's name or the next number.
    FCompression->KeepInHistory = [this] {
        QString name = ui->edAutoName->currentText().trimmed();
        if (name.isEmpty())
            name = tr("Изм. компрессии ") + QString::number(FLogs->History().GetID(ht_Compress) + 1);
        QString error;
        const QString folder = FCompression->ArchiveFinished(name, FLogs->History(), &error);
        if (!error.isEmpty())
            QMessageBox::warning(this, tr("Сообщение"), error);
        if (!folder.isEmpty())
            ShowNotice(tr("Тест сохранён в истории: %1").arg(QDir::toNativeSeparators(folder)));
        return !folder.isEmpty();
    };
    FCompression->ChooseCsvFile = [this](const QString& suggested) {
        return ChooseSaveFile ? ChooseSaveFile(suggested, QStringLiteral("CSV (*.csv)")) : QString();
    };
    FReports->OpenUrl = [this](const QUrl& url) { return OpenUrl && OpenUrl(url); };
    FReports->PrintFile = [](const QString& file) { return QProcess::startDetached(QStringLiteral("lp"), {file}); };
    FReports->Notice = [this](const QString& text) { ShowNotice(text); };
    connect(FCompression.get(), &CompressionTest::MarksChanged, this, [this] {
        for (int i = 0; i < 6; ++i)
            FReports->SetFaulty(i + 1, FCompression->Faulty[std::size_t(i)]);
    });
    // The memory test, full (Ctrl+F5) or short (F5).
    connect(ui->mnTestFull, &QAction::triggered, this, [this] {
        FormEngSetting()->ShortTest = false;
        FormEngSetting()->exec();
    });
    connect(ui->mnTestShort, &QAction::triggered, this, [this] {
        FormEngSetting()->ShortTest = true;
        FormEngSetting()->exec();
    });
    // F5 is the PDF export on the report page and the short memory test elsewhere: one key may not
    // mean both at once, or it would mean neither.
    addAction(ui->acPdfExport);
    auto applyF5 = [this] {
        const bool report = ui->page_control->currentWidget() == ui->page_report;
        ui->acPdfExport->setShortcut(report ? QKeySequence(Qt::Key_F5) : QKeySequence());
        ui->mnTestShort->setShortcut(report ? QKeySequence() : QKeySequence(Qt::Key_F5));
    };
    connect(ui->page_control, &QStackedWidget::currentChanged, this, applyF5);
    applyF5();

    connect(ui->N2, &QAction::triggered, this, &TForm3::N2Click);
    connect(ui->open_bin, &QAction::triggered, this, &TForm3::open_binAccept);
    connect(ui->acExportCsv, &QAction::triggered, this, &TForm3::acExportCsvExecute);
    ChooseOpenFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    ChooseSaveFile = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QString(), suggested, filter);
    };
    connect(ui->miRus, &QAction::triggered, this, &TForm3::miRusClick);
    connect(ui->miEng, &QAction::triggered, this, &TForm3::miEngClick);
    connect(ui->C1, &QAction::triggered, this, &TForm3::C1Click);
    connect(ui->bt_report, &QAction::triggered, this, &TForm3::bt_reportClick);
    connect(ui->bt_return_page, &QAction::triggered, this, &TForm3::bt_return_pageClick);
    connect(ui->sSpeedButton5, &QToolButton::clicked, this, &TForm3::sSpeedButton5Click);
    connect(ui->sSpeedButton10, &QToolButton::clicked, this, &TForm3::sSpeedButton10Click);

    auto* languages = new QActionGroup(this);
    languages->addAction(ui->miRus);
    languages->addAction(ui->miEng);
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::LanguageChanged, this,
            &TForm3::siLangDispatcher1LanguageChanged);
    siLangDispatcher1LanguageChanged(LanguageDispatcher::instance().ActiveLanguage());

    // The firmware update: reachable once either of the instrument's guises is there; its window is
    // made when first opened.
    ui->N5->setEnabled(false);
    connect(ui->N5, &QAction::triggered, this, &TForm3::N5Click);

    // The program update: the check once after start, the window at any time, the change-list writer;
    // the windows are made when first needed.
    connect(ui->N3, &QAction::triggered, this, &TForm3::N3Click);
    connect(Timer4, &QTimer::timeout, this, &TForm3::Timer4Timer);
    connect(TimerUpdater, &QTimer::timeout, this, &TForm3::TimerUpdaterTimer);

    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    HelpPage = [](int language) { return HelpFilePath(language, QCoreApplication::applicationDirPath()); };
    AskFirmwareUpdate = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, tr("Сообщение"), text, QMessageBox::Yes | QMessageBox::No,
                        this);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    };

    // The placeholder picture for unmeasured cylinders in the report.
    QFile demo(QStringLiteral(":/rcdata/ImgDem"));
    if (!demo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QCoreApplication::translate("TForm3", "В программе нет ресурса картинки-заглушки ImgDem.")
                .toStdString());
    // Without it the report shows empty frames for unmeasured cylinders; nothing the user made is lost.
    WriteUserFile(DemoPicturePath(), demo.readAll());

    // The recording panel and the memory tests wait until an instrument says its log memory is usable.
    ui->pl_log->setEnabled(false);
    ui->mnTestFull->setEnabled(false);
    ui->mnTestShort->setEnabled(false);

    // The form sees keys before the focused control does.
    qApp->installEventFilter(this);
    RetranslateTexts();
}

// The history window's connections, given when it is made (the first time it is needed).
void TForm3::SetUpHistory(TFLogHistory& history) {
    history.FoldersDeleted = [this](const QStringList& folders) {
        FCompression->FoldersDeleted(folders);
        FLive->FoldersDeleted(folders);
    };
    history.ExportCompressionCsv = [this](const QString& folder, const QString& name) {
        FCompression->ExportFolderCsv(folder, name);
    };
}

// The sensor-test page is made the first time it is asked for: with its editor, chart and test report it
// costs the start more than the page the program opens on.
TFrameSenserTest& TForm3::SensorTest() {
    if (FSensorTest)
        return *FSensorTest;
    auto* sensorTest = new TFrameSenserTest(ui->testSenser);
    sensorTest->setObjectName(QStringLiteral("FrameSenserTest1"));
    sensorTest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->testSenserLayout->addWidget(sensorTest, 1);
    FSensorTest = sensorTest;
    // The live reading, the sensor selection and the common report preview.
    sensorTest->GetCurSense = [this] { return FLive->Sensors().GetCurSense(); };
    sensorTest->SetSenserFromValue = [this](uint32_t code) { FLive->Sensors().SetSenserFromValue(code); };
    sensorTest->Preview = [this] { return &FReports->Preview(); };
    sensorTest->PrepareHeader = [this] { FReports->Report().Prepare(); };
    sensorTest->CompressiaGetValue = [this](const QString& name, QVariant& value) {
        FReports->Report().frxCompressiaGetValue(name, value);
    };
    sensorTest->ExportReportPdf = [this](TTestReport& report, const QString& autoName) {
        return FReports->ExportReportPdf(
            [&report](const QString& path, QString* error) { return report.ExportPdf(path, error); },
            autoName);
    };
    connect(&FLive->Poll(), &LivePoll::TestPressure, sensorTest, &TFrameSenserTest::WMTestPressure);
    connect(&FLive->Poll(), &LivePoll::TestPressureLost, sensorTest, &TFrameSenserTest::WMTestPressureLost);
    // A sensor the user picks from the list is the one a profile saved afterwards is made for.
    connect(FLive->Controls().SenseList, qOverload<int>(&QComboBox::activated), sensorTest,
            &TFrameSenserTest::SensorChosen);
    return *sensorTest;
}

void TForm3::SetupLook() {
    static const struct {
        const char* control;
        const char* icon;
    } icons[] = {
        {"sb_new_compress", "new_measure"}, {"SpeedButton6", "reset_max"},  {"sSpeedButton9", "nav_first"},
        {"sSpeedButton6", "nav_prev"},      {"sSpeedButton7", "nav_next"},  {"sSpeedButton8", "nav_last"},
        {"sbPres", "mode_pressure"},        {"sbRazr", "mode_vacuum"},      {"sbCompres", "mode_compression"},
        {"sb_write_pressure", "record"},    {"sbPusk", "start"},            {"sSpeedButton5", "sensor_test"},
        {"sbCilOk", "cyl_ok"},              {"sbCilShit", "cyl_faulty"},    {"sSpeedButton4", "log_settings"},
        {"btLogRead", "log_read"},          {"sSpeedButton10", "back"},     {"sb_save_sense", "save_sense"},
        {"N5", "update_device"},            {"N3", "update_program"},       {"N2", "settings"},
        {"C1", "help"},                     {"bt_return_page", "back"},     {"bt_report", "report"},
        {"bt_log_history", "history"},      {"ToolButton6", "screenshot"},
    };
    for (const auto& entry : icons) {
        const QIcon icon = SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(entry.icon)));
        const QString name = QLatin1String(entry.control);
        if (auto* button = findChild<QToolButton*>(name))
            button->setIcon(icon);
        else if (auto* action = findChild<QAction*>(name))
            action->setIcon(icon);
    }
    setWindowIcon(SvgIcon(QStringLiteral(":/icons/app.svg")));

    // Style sheets only where the palette cannot say it: a style sheet on the application would
    // re-style every widget of every window and slow the start noticeably.
    // Colours through palettes: a style sheet would re-style every control below it and cost the start
    // more than the rest of the look together.
    QPalette dark = ui->MainMenu1->palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x29, 0x3b));
    dark.setColor(QPalette::Button, QColor(0x1e, 0x29, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xe2, 0xe8, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xe2, 0xe8, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x33, 0x41, 0x55));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    ui->MainMenu1->setPalette(dark);
    ui->MainMenu1->setAutoFillBackground(true);
    for (QWidget* band : {static_cast<QWidget*>(ui->sToolBar2), static_cast<QWidget*>(ui->sPanel2)}) {
        QPalette pal = band->palette();
        pal.setColor(QPalette::Window, QColor(0xe2, 0xe8, 0xf0));
        band->setPalette(pal);
        band->setAutoFillBackground(true);
    }
    for (QToolButton* button : ui->sPanel2->findChildren<QToolButton*>())
        button->setAutoRaise(true);
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        // Children keep the normal weight.
        for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QFont normal = child->font();
            normal.setBold(false);
            child->setFont(normal);
        }
    }
}

void TForm3::SetupStatusBar() {
    const int widths[3] = {170, 200, 500};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
        FStatusPanels[i] = panel;
    }
}

QCustomPlot* TForm3::Chart() const {
    return FLive->Chart().Chart();
}

QString TForm3::StatusPanelText(int panel) const {
    return panel >= 0 && panel < 3 ? FStatusPanels[panel]->text() : QString();
}

void TForm3::SetStatusPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < 3)
        FStatusPanels[panel]->setText(text);
}

void TForm3::ShowNotice(const QString& text) {
    SetStatusPanelText(2, text);
}

void TForm3::SetSettingsDialog(TForm1* form1) {
    Form1 = form1;
    FSettings.Attach(form1);
    if (form1)
        form1->CurrentSweepTime = [this] { return FLive->State.SweepTime; };
}

QString TForm3::HelpFilePath() {
    return HelpFilePath(LanguageDispatcher::instance().ActiveLanguage(), QCoreApplication::applicationDirPath());
}

// The page of the language, beside the program (a build, an unpacked copy) or in the installed data
// folder; a language without its own page gets the Russian one. When none is there, the path the
// program looked at first, so that the message names it.
QString TForm3::HelpFilePath(int language, const QString& exeFolder) {
    QStringList folders{QDir(exeFolder).filePath(QStringLiteral("help"))};
    if (const QString installed = InstalledDataFolder(exeFolder); !installed.isEmpty())
        folders << QDir(installed).filePath(QStringLiteral("help"));
    QStringList names;
    if (language == LanguageDispatcher::English)
        names << QStringLiteral("vardo_vx_1_en.htm");
    names << QStringLiteral("vardo_vx_1.htm");
    for (const QString& name : names)
        for (const QString& folder : folders)
            if (const QString path = QDir(folder).filePath(name); QFile::exists(path))
                return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(folders.constFirst()).filePath(names.constFirst()));
}

QString TForm3::DemoPicturePath() {
    return JoinPath(ProgramFolder(), QStringLiteral("demimg.jpg"));
}

void TForm3::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TForm3::FormShow() {
    connect(FLink.get(), &DeviceLink::MainConnected, this, &TForm3::DeviceConnected);
    connect(FLink.get(), &DeviceLink::MainDisconnected, this, &TForm3::DeviceDisconnected);
    connect(FLink.get(), &DeviceLink::LoaderArrived, this, &TForm3::LoaderConnected);
    connect(FLink.get(), &DeviceLink::LoaderGone, this, &TForm3::LoaderDisconnected);
    FLink->Start();
    ui->page_control->setCurrentWidget(ui->page_pressure);
    // Where the updater looks for it: beside it, or in its cache folder for an installed program.
    QFile::remove(QDir(UpdaterFolder(QCoreApplication::applicationDirPath())).filePath(QStringLiteral("__update")));
    i_write_bin_compress = MakeProgramFolder(QStringLiteral("files/write/compress/"));
    FCompression->i_write_bin_compress = i_write_bin_compress;
    i_write_bin_pressure = MakeProgramFolder(QStringLiteral("files/write/pressure/"));
    // What a crash left of the last run: recordings completed and listed, pieces of copies removed.
    FLogs->RecoverAtStart();
    FLive->FormShow();
    FReports->LoadCarNamesAtStart();
}

void TForm3::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm3::N5Click() {
    if (!FLink->Connected())
        ClearFirmwareLines();
    ShowFirmwareUpdate();
}

void TForm3::ShowFirmwareUpdate() {
    // Already open (the currency check after an update's reconnection): it shows the request as it is.
    if (FForm5 && FForm5->isVisible())
        return;
    // Nothing else goes to the instrument while the window is open: the live poll waits.
    const bool polling = Timer2->isActive();
    Timer2->stop();
    FLive->Poll().Grafic_Stop();
    Form5()->exec();
    if (polling)
        Timer2->start();
}

void TForm3::N3Click() {
    Form6()->open();
}

void TForm3::Timer4Timer() {
    Timer4->stop();
    Form6()->CheckForUpdate();
}

// The window takes the lines and the button's state the connection handlers gave it before it existed.
TForm5* TForm3::Form5() {
    if (!FForm5) {
        FForm5 = new TForm5(*FLink, this);
        // Modal to the main window only: the simulated instrument's own window stays usable meanwhile.
        FForm5->setWindowModality(Qt::WindowModal);
        for (const QString& line : std::as_const(FFirmwareLines))
            FForm5->AddLine(line);
        FFirmwareLines.clear();
        FForm5->SetUpdateEnabled(FFirmwareWanted);
        connect(FForm5, &TForm5::ProgramCloseRequested, this, &QWidget::close, Qt::QueuedConnection);
        connect(FForm5, &TForm5::DeviceVersionRead, this, [this](uint32_t version) {
            FDeviceVersion = version;
            FLive->State.DeviceVersion = version;
        });
        // Only an update that took ends the notice of a newer firmware.
        connect(FForm5, &TForm5::Updated, this, [this] { SetStatusPanelText(2, QString()); });
    }
    return FForm5;
}

void TForm3::AddFirmwareLine(const QString& line) {
    if (FForm5)
        FForm5->AddLine(line);
    else
        FFirmwareLines << line;
}

void TForm3::ClearFirmwareLines() {
    if (FForm5)
        FForm5->ClearLines();
    FFirmwareLines.clear();
}

void TForm3::SetFirmwareUpdateEnabled(bool enabled) {
    FFirmwareWanted = enabled;
    if (FForm5)
        FForm5->SetUpdateEnabled(enabled);
}

bool TForm3::FirmwareWindowBusy() const {
    return FForm5 && (FForm5->isVisible() || FForm5->Upload().Busy());
}

TFormEngSetting* TForm3::FormEngSetting() {
    if (!FFormEngSetting) {
        FFormEngSetting = new TFormEngSetting(*FLink, this);
        // Modal to the main window only, as the firmware update: the simulated instrument's own window
        // stays usable during a test (to unplug it, for one).
        FFormEngSetting->setWindowModality(Qt::WindowModal);
    }
    return FFormEngSetting;
}

TForm6* TForm3::Form6() {
    if (!FForm6) {
        FForm6 = new TForm6(this);
        FForm6->setWindowModality(Qt::WindowModal);
        connect(FForm6, &TForm6::ProgramCloseRequested, this, &QWidget::close, Qt::QueuedConnection);
    }
    return FForm6;
}

TForm7* TForm3::Form7() {
    if (!FForm7)
        FForm7 = new TForm7(this);
    return FForm7;
}

// Once per connection: an instrument older than the firmware the program carries is told so in the
// status bar; one whose firmware the program can no longer work with must be updated first.
void TForm3::TimerUpdaterTimer() {
    if (!FLink->Connected() || !FDeviceVersion)
        return;
    const FirmwareCurrency currency = JudgeFirmware(*FDeviceVersion, UpdVersion);
    if (currency == FirmwareCurrency::Current)
        return;
    SetStatusPanelText(2, tr("Доступна новая версия ПО  устройства ") + VersionToStr(UpdVersion));
    if (currency == FirmwareCurrency::Older)
        return;
    Form5()->PrepareForced(tr("Для продолжения работы с программой") + QLatin1Char('\n') +
                           tr("обновите ПО устройства."));
    ShowFirmwareUpdate();
}

void TForm3::FormClose() {
    FCompression->FormClose();
    FLogs->FormClose();
    FLive->FormClose();
    QFile::remove(DemoPicturePath());
}

bool TForm3::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
        if (!FPainted && isVisible()) {
            FPainted = true;
            emit FirstPainted();
        }
    }
    return result;
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key the form handles is eaten at the first widget of this window that would get it, so it
        // is handled once; other keys go on untouched however often they pass here.
        if (static_cast<QWidget*>(watched)->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm3::FormKeyDown(QKeyEvent* event) {
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Cursors on the chart go first; without them Esc resets the maximum.
        if (FLive->Chart().CursorsShown() || FLive->Chart().CursorMode())
            FLive->Chart().SetCursorMode(false);
        else
            FLive->Poll().SpeedButton6Click();
        handled = true;
        break;
    case Qt::Key_F2:
        FLive->ClearChart();
        handled = true;
        break;
    case Qt::Key_F1:
        C1Click();
        handled = true;
        break;
    case Qt::Key_F12:
        if (event->modifiers() == Qt::ShiftModifier) {
            Form7()->exec();
            handled = true;
        }
        break;
    default:
        break;
    }
    return handled;
}

void TForm3::N2Click() {
    if (TForm1* dialog = SettingsDialog())
        dialog->exec();
}

TForm1* TForm3::SettingsDialog() {
    if (!Form1 && FDialogWanted)
        SetSettingsDialog(new TForm1(this));
    return Form1;
}

void TForm3::miRusClick() {
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
    emit LanguageSwitched();
}

void TForm3::miEngClick() {
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::English);
    emit LanguageSwitched();
}

HelpWindow* TForm3::Help() const {
    return FHelp.data();
}

void TForm3::C1Click() {
    // The manual is shown by the program itself: a desktop without a browser shows it all the same.
    const QString path = HelpPage(LanguageDispatcher::instance().ActiveLanguage());
    if (!FHelp) {
        FHelp = new HelpWindow(this);
        FHelp->OpenUrl = [this](const QUrl& url) { return OpenUrl && OpenUrl(url); };
    }
    if (!FHelp->ShowPage(path)) {
        QMessageBox::warning(this, tr("Справка"),
                             tr("Файл справки не найден:") + QStringLiteral("\n") + QDir::toNativeSeparators(path));
        return;
    }
    FHelp->show();
    FHelp->raise();
    FHelp->activateWindow();
}

void TForm3::siLangDispatcher1LanguageChanged(int language) {
    ui->miRus->setChecked(language == LanguageDispatcher::Russian);
    ui->miEng->setChecked(language == LanguageDispatcher::English);
}

void TForm3::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        siLang1ChangeLanguage();
    QMainWindow::changeEvent(event);
}

void TForm3::siLang1ChangeLanguage() {
    ui->retranslateUi(this);
    // The manual follows the language shown.
    if (FHelp && FHelp->isVisible())
        FHelp->ShowPage(HelpPage(LanguageDispatcher::instance().ActiveLanguage()));
    RetranslateTexts();
    FLive->Retranslate();
    // The handlers of the two transports write the status texts; running them again writes them in
    // the new language.
    if (FShown)
        FLink->Reopen();
}

void TForm3::RetranslateTexts() {
    setWindowTitle(QStringLiteral("VX ") + VersionToStr(ProgramVersion));
    // The menu shows F1 beside the item; the key itself is handled with the other form keys.
    ui->C1->setText(ui->C1->text() + QStringLiteral("\tF1"));
    SetStatusPanelText(0, tr("Статус: "));
    SetStatusPanelText(1, tr("Версия ПО устройства:"));
}

void TForm3::bt_reportClick() {
    ui->bt_report->setEnabled(false);
    i_page_back = ui->page_control->currentWidget();
    ui->page_control->setCurrentWidget(ui->page_report);
    ui->bt_return_page->setVisible(true);
    FReports->page_reportShow();
}

void TForm3::bt_return_pageClick() {
    if (i_page_back)
        ui->page_control->setCurrentWidget(i_page_back);
    ui->bt_return_page->setVisible(false);
    ui->bt_report->setEnabled(true);
}

void TForm3::sSpeedButton5Click() {
    SensorTest();
    ui->page_control->setCurrentWidget(ui->testSenser);
}

void TForm3::sSpeedButton10Click() {
    ui->page_control->setCurrentWidget(ui->page_pressure);
}

void TForm3::open_binAccept() {
    const QString file = ChooseOpenFile ? ChooseOpenFile(QStringLiteral("Binary (*.bin)")) : QString();
    if (!file.isEmpty())
        FLive->Playback().open_binAccept(file);
}

void TForm3::acExportCsvExecute() {
    const QString source = FLive->Playback().ShownFile();
    if (source.isEmpty()) {
        QMessageBox::information(
            this, tr("Экспорт в CSV"),
            tr("На графике нет сохранённой кривой: экспортируется только кривая из файла, "
               "которая показана на графике."));
        return;
    }
    const QString suggested = QFileInfo(source).completeBaseName() + QStringLiteral(".csv");
    const QString target = ChooseSaveFile ? ChooseSaveFile(suggested, QStringLiteral("CSV (*.csv)")) : QString();
    if (target.isEmpty())
        return;
    FLive->Playback().ExportShownCurve(target);
}
