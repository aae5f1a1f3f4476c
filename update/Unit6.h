// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TForm6;
}

// The program update window: what the site offers, its change list and what it means for the
// instrument, the choice not to be told of this version again, and the button that hands the update
// to the updater program and ends this one.
class UpdateCheck;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // The offer found by the check and the lines that describe it. Update is possible only for a version
    // newer than this program; the box shows the stored choice for this very version.
    void SetOffer(uint32_t available, const QStringList& messages);
    uint32_t Available() const { return FAvailable; }
    QStringList Messages() const;
    // The stored choice: the box ticked when the user asked not to be told of the stored version.
    void SetDoNotNotify(bool doNotNotify);
    bool DoNotNotify() const;

    // The version file the updater reads, and the updater itself (beside the program by default).
    QUrl VersionFileUrl;
    QString UpdaterPath;
    // Starts a program without waiting for it; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    std::function<void(const QString& text)> ShowError;

    static QString DefaultUpdaterPath();

    // The once-per-run check of the site: the stored choice sets the box, an offer fills the list, and
    // the window shows itself for a newer version that was not skipped. Silent on any failure.
    void CheckForUpdate();

signals:
    // The updater runs: the program ends so that it can be replaced.
    void ProgramCloseRequested();

public slots:
    void sButton2Click();
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Stores the choice of the box when the user changed it for the version shown; closing is always
    // allowed.
    void FormCloseQuery();

    std::unique_ptr<Ui::TForm6> ui;
    uint32_t FAvailable = 0;
    UpdateCheck* FCheck = nullptr;
    uint32_t FSkipped = 0;       // the version the user asked not to be told of; 0 for none
    bool FChoiceChanged = false; // the box was changed since the offer was shown
};
