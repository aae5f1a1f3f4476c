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
    // The sensor profile store, memory test, value editor and test report come before the main
    // window's dependants; their subsystems add themselves here in this order.
    FForm3 = std::make_unique<TForm3>(hid);
    step(1);
    step(2); // device firmware update window
    FForm1 = new TForm1(FForm3.get());
    FForm3->SetSettingsDialog(FForm1);
    step(3);
    for (int n = 4; n <= 12; ++n) // update prompt, version file, report preview, log windows, history
        step(n);
    QObject::connect(FForm3.get(), &TForm3::LanguageSwitched, FForm3.get(), [this] { SaveSettings(); });
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::LoadSettings() {
    QStringList notices;
    const QString notice = LoadAllSettings(*FForm3, *FForm1);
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
    SaveAllSettings(*FForm3, *FForm1);
}
