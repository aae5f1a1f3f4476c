// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/FormUP.h"

#include "ui_FormUP.h"
#include "updater/Download.h"
#include "updater/InstallerLaunch.h"
#include "updater/InstallerName.h"
#include "updater/Signature.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_WIN
// The main program's file name beside the updater, with the executable suffix on Windows.
#define MAIN_PROGRAM "VardoVX1.exe"
#else
#define MAIN_PROGRAM "VardoVX1"
#endif

TFormUP::TFormUP(const LaunchArguments& arguments, QWidget* parent)
    : QWidget(parent), FArguments(arguments), ui(std::make_unique<Ui::TFormUP>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("FormUP"));
    // A fixed dialog border with the close box alone.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Fixes the window at the size that setupUi laid out.
    setFixedSize(size());

    Folder = UpdaterFolder(QCoreApplication::applicationDirPath());
    FNetwork = new QNetworkAccessManager(this);
    FDownload = new InstallerDownload(*FNetwork, this);
    connect(FDownload, &InstallerDownload::Progress, this, &TFormUP::ShowProgress);
    connect(FDownload, &InstallerDownload::Finished, this, &TFormUP::DownloadFinished);

    // exec runs a nested event loop, so download signals keep arriving while a question is open.
    // closeEvent relies on this when it pauses first.
    Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // A warning is not agreed to with a stray Enter: neither giving up the download nor starting an
        // unchecked file.
        box.setDefaultButton(icon == QMessageBox::Warning ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    };
    ShowError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text, QMessageBox::Ok);
    };
    ShowInfo = [this](const QString& caption, const QString& text) {
        QMessageBox::information(this, caption, text, QMessageBox::Ok);
    };
    StartInstaller = LaunchInstaller;
    OpenFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    StartProgram = [] {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(MAIN_PROGRAM));
        return QProcess::startDetached(program, {});
    };
    // This default and the hooks above take effect at construction; tests replace them afterwards.
    PublicKey = BuiltInPublicKey();
}

TFormUP::~TFormUP() = default;

void TFormUP::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title is refreshed on every show, but centring and Begin happen only on the first.
    setWindowTitle(tr("Обновление программы ") + FArguments.productName);
    if (FBegun)
        return;
    FBegun = true;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The question comes once the window is on the screen.
    QTimer::singleShot(0, this, &TFormUP::Begin);
}

void TFormUP::Begin() {
    if (FStage != Stage::Waiting)
        return;
    // Declining ends without offering a restart.
    if (!Ask(QMessageBox::Information, QString(), tr("Начать загрузку обновления?"))) {
        End();
        return;
    }
    FStage = Stage::VersionFile;
    // Kept as a QPointer so closeEvent can abort the fetch. The empty result that follows is then
    // ignored because the stage is already Done.
    FVersionReply = FetchSmallFile(*FNetwork, QUrl(FArguments.versionUrl), VersionTimeoutMs, this,
                                   [this](const std::optional<QByteArray>& data) { VersionFileArrived(data); });
}

void TFormUP::VersionFileArrived(const std::optional<QByteArray>& data) {
    if (FStage != Stage::VersionFile)
        return; // closed meanwhile
    // A failed fetch and an unreadable version file both give no offer and the same error.
    const std::optional<UpdateOffer> offer =
        data ? ReadVersionFile(*data, FArguments.productName) : std::optional<UpdateOffer>();
    if (!offer) {
        ShowError(tr("Ошибка"), tr("Ошибка загрузки."));
        OfferRestart();
        End();
        return;
    }
    FOffer = *offer;
    // The name is settled before a byte is fetched: a name that would leave the folder is refused
    // without touching the disk.
    const std::optional<QString> name = InstallerFileName(Folder);
    if (!name) {
        ShowError(tr("Ошибка"), tr("Недопустимое имя файла установки в файле __update."));
        OfferRestart();
        End();
        return;
    }
    // What is started from here must not be replaceable by another user in between.
    if (!IsPrivateFolder(Folder)) {
        ShowError(tr("Ошибка"), tr("В папку %1 могут записывать другие пользователи; программа установки туда не "
                                   "загружается.")
                                    .arg(QDir::toNativeSeparators(Folder)));
        OfferRestart();
        End();
        return;
    }
    // The final name that Commit moves the temporary file to.
    FTarget = QDir(Folder).filePath(*name);
    // A link or anything but a file at the target is removed, never written through: the download
    // would land wherever the link points.
    const QFileInfo existing(FTarget);
    // The download starts only if the removal succeeded.
    if ((existing.isSymLink() || (existing.exists() && !existing.isFile())) && !QFile::remove(FTarget)) {
        ShowError(tr("Ошибка"), tr("Не удалось сохранить загруженный файл."));
        OfferRestart();
        End();
        return;
    }
    // Copied at each start so a value set on the window after construction takes effect.
    FDownload->StallTimeoutMs = StallTimeoutMs;
    if (!FDownload->Start(FOffer.link, FTarget)) {
        ShowError(tr("Ошибка"), tr("Не удалось сохранить загруженный файл."));
        OfferRestart();
        End();
        return;
    }
    FStage = Stage::Installer;
    // Shows the busy bar until the headers tell the size.
    ShowProgress(0, -1);
}

void TFormUP::ShowProgress(qint64 received, qint64 total) {
    if (total > 0) {
        // Example: 524288 of 2097152 bytes gives 25%. The clamp keeps the bar at 100 if more
        // arrives than was announced.
        const int percent = int(std::clamp<qint64>(received * 100 / total, 0, 100));
        ui->PB->setRange(0, 100);
        ui->PB->setValue(percent);
        ui->LabelUpd->setText(tr("Загрузка: ") + QString::number(percent) + QLatin1Char('%'));
    } else {
        // No size to measure against: a busy bar and the amount so far.
        ui->PB->setRange(0, 0);
        // Integer division: 1536 bytes show as 1 KB.
        ui->LabelUpd->setText(tr("Загрузка: ") + tr("%1 КБ").arg(received / 1024));
    }
}

void TFormUP::DownloadFinished(bool complete) {
    // Ignores a Finished that arrives after the window was closed or the stage moved on.
    if (FStage != Stage::Installer)
        return;
    // Set before Install so that a close during its message boxes is accepted at once.
    FStage = Stage::Done;
    if (complete) {
        Install();
    } else {
        ShowError(tr("Ошибка"), tr("Программа установки не загружена: %1.").arg(FDownload->Failure()));
        OfferRestart();
    }
    End();
}

void TFormUP::OfferRestart() {
    // Errors only when the user agreed and the start failed. Without a StartProgram hook nothing
    // is asked.
    if (StartProgram && Ask(QMessageBox::Question, tr("Сообщение"), tr("Запустить программу снова?")) &&
        !StartProgram())
        ShowError(tr("Ошибка"), tr("Не удалось запустить программу."));
}

void TFormUP::Install() {
    // The digest is compared before Commit, so a corrupt file never gets the installer's name. An
    // offer without a digest skips this check.
    if (!FOffer.sha256.isEmpty() && FDownload->Sha256() != FOffer.sha256) {
        FDownload->Discard();
        ShowError(tr("Ошибка"), tr("Загруженный файл повреждён."));
        OfferRestart();
        return;
    }
    // Committed before the signature check, which reads the file at FTarget.
    if (!FDownload->Commit()) {
        ShowError(tr("Ошибка"), tr("Не удалось сохранить загруженный файл."));
        OfferRestart();
        return;
    }
    const QString shown = QDir::toNativeSeparators(FTarget);
    if (PublicKey.isEmpty()) {
        // Nothing proves who made the file: it is kept for the user to check and install.
        ShowInfo(tr("Сообщение"), tr("Программа установки загружена: %1\nЭта сборка программы не может проверить "
                                     "подпись производителя, поэтому файл не запускается сам. Установите его "
                                     "вручную.")
                                      .arg(shown));
        OpenFolder(Folder);
        return;
    }
    // With a key present, a missing signature is refused like a bad one, and the file is removed
    // either way.
    if (FOffer.signature.isEmpty() || !VerifyFileSignature(FTarget, FOffer.signature, PublicKey)) {
        QFile::remove(FTarget);
        ShowError(tr("Ошибка"), FOffer.signature.isEmpty()
                                    ? tr("Загруженный файл не подписан производителем. Он удалён, ничего не "
                                         "запущено.")
                                    : tr("Подпись загруженного файла не подтверждает, что его выпустил "
                                         "производитель. Файл удалён, ничего не запущено."));
        OfferRestart();
        return;
    }
    if (!StartInstaller(FTarget)) {
        ShowError(tr("Ошибка"), tr("Не удалось запустить программу установки."));
        OfferRestart();
    }
}

void TFormUP::End() {
    // Done first, so closeEvent accepts without the download question.
    FStage = Stage::Done;
    close();
}

void TFormUP::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; a modified Escape goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormUP::closeEvent(QCloseEvent* event) {
    switch (FStage) {
    case Stage::Installer: {
        // A second close, delivered through the question's own event loop, is refused while the
        // question is open.
        if (FAsking) {
            event->ignore();
            return;
        }
        // The download holds still while the question is open.
        FDownload->Pause();
        FAsking = true;
        const bool stop = Ask(QMessageBox::Warning, tr("Сообщение"), tr("Прервать загрузку?"));
        FAsking = false;
        if (!stop) {
            FDownload->Resume();
            event->ignore();
            return;
        }
        // Abort emits no Finished, so the stage is settled here.
        FDownload->Abort();
        FStage = Stage::Done;
        break;
    }
    case Stage::VersionFile:
        // Set before abort, so the empty result that abort triggers finds the stage Done and is
        // dropped.
        FStage = Stage::Done;
        if (FVersionReply)
            FVersionReply->abort();
        break;
    case Stage::Waiting:
    case Stage::Done:
        FStage = Stage::Done;
        break;
    }
    event->accept();
}
