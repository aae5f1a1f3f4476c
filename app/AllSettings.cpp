// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AllSettings.h"

#include "core/LanguageDispatcher.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "app/Unit1.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <limits>

namespace {

const QString Section = QStringLiteral("settings");
constexpr int DefaultSweepTime = 10;

int toInt(qint64 value, int defaultValue) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

} // namespace

void SaveAllSettings(QWidget& mainWindow, TForm1& settings) {
    SettingsList list;

    list.open();
    list.PutInteger(mainWindow.isMaximized() ? 2 : 0);
    list.PutInteger(mainWindow.width());
    list.PutInteger(mainWindow.height());
    list.PutInteger(mainWindow.x());
    list.PutInteger(mainWindow.y());
    list.PutInteger(LanguageDispatcher::instance().ActiveLanguage());
    list.WriteSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Window)), Section);
    list.close();

    list.open();
    list.PutString(settings.edCompName->text());
    list.PutString(settings.edCompAdress->text());
    list.PutString(settings.edCompEmail->text());
    list.PutString(settings.edCompPhone->text());
    list.PutString(settings.edIspolnFirstName->text());
    list.PutString(settings.edIspolnName->text());
    list.PutString(settings.edIspolnOtch->text());
    list.PutString(settings.CompLogoPatch);
    list.PutNumberText(settings.seXTime->value());
    list.PutString(settings.Edit1->text());
    list.PutString(settings.edExportPatch->text());
    list.PutString(settings.edReportHistory->text());
    list.WriteSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), Section);
    list.close();
}

void LoadAllSettings(QWidget& mainWindow, TForm1& settings) {
    SettingsList list;

    list.open();
    list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Window)), Section);
    const bool maximised = list.NextInteger(0) == 2;
    const int width = toInt(list.NextInteger(0), 0);
    const int height = toInt(list.NextInteger(0), 0);
    const int left = toInt(list.NextInteger(0), 0);
    const int top = toInt(list.NextInteger(0), 0);
    const int language = toInt(list.NextInteger(0), 0);
    list.close();
    // Geometry before the state: the stored size becomes the normal size behind the maximised window,
    // and resizing an already maximised window could take the maximised state away again.
    mainWindow.resize(width, height);
    mainWindow.move(left, top);
    Qt::WindowStates state = mainWindow.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (maximised)
        state |= Qt::WindowMaximized;
    mainWindow.setWindowState(state);
    LanguageDispatcher::instance().SetActiveLanguage(language);

    // The defaults are created whether or not the stored folders are used, so they always exist.
    const QString screenshots = MakeProgramFolder(QStringLiteral("files/screenshot/pressure/"));
    const QString exports = MakeProgramFolder(QStringLiteral("files/report/export/"));
    const QString history = MakeProgramFolder(QStringLiteral("files/report/history/"));

    list.open();
    list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), Section);
    settings.edCompName->setText(list.NextString());
    settings.edCompAdress->setText(list.NextString());
    settings.edCompEmail->setText(list.NextString());
    settings.edCompPhone->setText(list.NextString());
    settings.edIspolnFirstName->setText(list.NextString());
    settings.edIspolnName->setText(list.NextString());
    settings.edIspolnOtch->setText(list.NextString());
    settings.CompLogoPatch = list.NextString();
    // A sweep of no time cannot be drawn; such a stored value counts as missing.
    const int sweep = toInt(list.NextInteger(DefaultSweepTime), DefaultSweepTime);
    settings.seXTime->setValue(sweep >= 1 ? sweep : DefaultSweepTime);
    settings.Edit1->setText(list.NextString(screenshots));
    settings.edExportPatch->setText(list.NextString(exports));
    settings.edReportHistory->setText(list.NextString(history));
    list.close();
}
