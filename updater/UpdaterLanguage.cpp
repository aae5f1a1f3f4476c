// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdaterLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallUpdaterLanguage() {
    // Static, because the application keeps only a pointer to an installed translator, so it must
    // outlive this call.
    static QTranslator translator;
    const bool russian = QLocale::system().language() == QLocale::Russian;
    const bool loaded =
        russian ? translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                : translator.load(QStringLiteral(":/i18n/Vardo_Updater_en.qm"));
    // A failed load installs nothing, and the texts stay in Russian.
    if (loaded)
        QCoreApplication::installTranslator(&translator);
}
