// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

LanguageDispatcher& LanguageDispatcher::instance() {
    // Made on the first call and kept until the program ends.
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

LanguageDispatcher::LanguageDispatcher() {
    // A failed load leaves the flag false, and SetActiveLanguage then never installs or removes
    // that translator.
    FEnglishLoaded = FEnglish.load(QStringLiteral(":/i18n/VardoVX1_en.qm"));
    // Qt's own Russian texts, looked up as qtbase_ plus the locale's name in Qt's translation
    // folder.
    FQtRussianLoaded =
        FQtRussian.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

int LanguageDispatcher::SystemLanguage() {
    return QLocale::system().language() == QLocale::Russian ? Russian : English;
}

void LanguageDispatcher::SetActiveLanguage(int language) {
    // Out-of-range values such as 0 become the system's language.
    if (language != Russian && language != English)
        language = SystemLanguage();
    // Every switch makes each window translate all its texts again; a switch to the language in use
    // would only cost that.
    if (FApplied && language == FActive)
        return;
    // For English, Qt's Russian dialog texts are removed and the program's English is installed;
    // the other branch does the reverse, because the untranslated texts are already Russian.
    if (language == English) {
        if (FQtRussianLoaded)
            QCoreApplication::removeTranslator(&FQtRussian);
        if (FEnglishLoaded)
            QCoreApplication::installTranslator(&FEnglish);
    } else {
        if (FEnglishLoaded)
            QCoreApplication::removeTranslator(&FEnglish);
        if (FQtRussianLoaded)
            QCoreApplication::installTranslator(&FQtRussian);
    }
    FActive = language;
    // Set only after the first switch, so the first call installs translators even when the
    // language equals FActive's starting value of Russian.
    FApplied = true;
    // Emitted only on a real switch, after the translators are in place.
    emit LanguageChanged(language);
}
