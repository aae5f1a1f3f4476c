// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/FormUP.h"
#include "updater/LaunchArguments.h"
#include "updater/UpdaterLanguage.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    // Taken before the application object: on X11 Qt consumes "-name <value>" as its own option.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardo_Updater"));
    InstallUpdaterLanguage();

    const std::optional<LaunchArguments> launch = ReadLaunchArguments(arguments);
    if (!launch) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("TFormUP", "Ошибка"),
                              QCoreApplication::translate("TFormUP", "Неверные параметры запуска!"));
        return 1;
    }
    TFormUP form(*launch);
    form.show();
    return app.exec();
}
