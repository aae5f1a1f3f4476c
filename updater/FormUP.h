// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updater/LaunchArguments.h"
#include "updater/VersionFile.h"

#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class InstallerDownload;
class QNetworkAccessManager;

namespace Ui {
class TFormUP;
}

// The updater's window. Shown, it asks whether to start; then it reads the version file, downloads the
// product's installer beside itself with its progress, checks it and starts it, and closes. Closing
// it during the download holds the download and asks whether to give it up. Nothing here waits: the
// network runs on the event loop.
class TFormUP : public QWidget {
    Q_OBJECT
public:
    explicit TFormUP(const LaunchArguments& arguments, QWidget* parent = nullptr);
    ~TFormUP() override;

    // Where the installer and the "__update" file are: the updater's own folder unless set.
    QString Folder;
    // The version file must have come within this time; the installer ends as failed after this long
    // without a byte.
    int VersionTimeoutMs = 10000;
    int StallTimeoutMs = 20000;

    // The maker's public key a download must be signed with before it is started; the key the program
    // was built with unless set (tests set their own). Empty: nothing downloaded is started by itself.
    QByteArray PublicKey;

    // A Yes/No question, true for Yes; an error box; a notice; the installer's start, true when it
    // started; the folder shown in the desktop's file manager; the main program started again, true
    // when it started. Message boxes and the real actions unless replaced (tests answer and record them).
    std::function<bool(QMessageBox::Icon icon, const QString& caption, const QString& text)> Ask;
    std::function<void(const QString& caption, const QString& text)> ShowError;
    std::function<void(const QString& caption, const QString& text)> ShowInfo;
    std::function<bool(const QString& path)> StartInstaller;
    std::function<void(const QString& folder)> OpenFolder;
    std::function<bool()> StartProgram;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window like its close box (with the same question during the download).
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Stage { Waiting, VersionFile, Installer, Done };

    void Begin();
    void VersionFileArrived(const std::optional<QByteArray>& data);
    void ShowProgress(qint64 received, qint64 total);
    void DownloadFinished(bool complete);
    // Puts the complete download in place and starts it, after its digest or the user allows.
    void Install();
    // After a failure: the main program has ended already, so starting it again is offered.
    void OfferRestart();
    void End();

    LaunchArguments FArguments;
    std::unique_ptr<Ui::TFormUP> ui;
    QNetworkAccessManager* FNetwork = nullptr;
    InstallerDownload* FDownload = nullptr;
    QPointer<QNetworkReply> FVersionReply;
    UpdateOffer FOffer;
    QString FTarget;
    Stage FStage = Stage::Waiting;
    bool FBegun = false;
    bool FAsking = false;
};
