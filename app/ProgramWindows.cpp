// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramWindows.h"

#include "app/AllSettings.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ProgramWindows::ProgramWindows(HidAccess& hid, const std::function<void(int)>& progress) {
    auto step = [&progress](int n) {
        if (progress)
            progress(n);
    };
    FForm3 = std::make_unique<TForm3>(hid);
    // The settings dialog and the other windows are made when first opened; until the settings are
    // loaded the dialog's own defaults stand for it.
    FForm3->UseSettingsDialog();
    FForm3->Settings().Store(ApplicationSettings{});
    for (int n = 1; n <= 12; ++n)
        step(n);
    QObject::connect(FForm3.get(), &TForm3::LanguageSwitched, FForm3.get(), [this] { SaveSettings(); });
}

ProgramWindows::~ProgramWindows() = default;

TForm1& ProgramWindows::Form1() const {
    return *FForm3->SettingsDialog();
}

void ProgramWindows::LoadSettings() {
    QStringList notices;
    ApplicationSettings values;
    const QString notice = LoadAllSettings(*FForm3, values);
    FForm3->Settings().Store(values);
    if (!notice.isEmpty())
        notices << notice;
    // Files of this program folder (a test may have set others aside before).
    const QString folder = QFileInfo(SettingsFilePath(QStringLiteral("x"))).absolutePath();
    for (const QString& file : TakeSetAsideSettingsFiles())
        if (QFileInfo(file).absolutePath() == folder)
            notices << QCoreApplication::translate(
                       "ProgramWindows",
                       "Файл настроек %1 повреждён: он отложен как %1.bad, используются значения по умолчанию.")
                       .arg(QDir::toNativeSeparators(file));
    if (!notices.isEmpty())
        FForm3->ShowNotice(notices.join(QLatin1Char(' ')));
}

void ProgramWindows::SaveSettings() {
    SaveAllSettings(*FForm3, FForm3->Settings().Values());
}
