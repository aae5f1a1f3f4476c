// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTranslator>

// The one language switch of the program. The program's texts are written in Russian; English comes
// from the compiled translation. Switching installs or removes the translator, which makes Qt send a
// LanguageChange event to every window, and each window retranslates its own texts.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Russian = 1, English = 2 };

    static LanguageDispatcher& instance();

    int ActiveLanguage() const { return FActive; }
    // Any value other than Russian or English falls back to the system's language.
    void SetActiveLanguage(int language);

    // Russian when the system locale is Russian, otherwise English.
    static int SystemLanguage();

signals:
    void LanguageChanged(int language);

private:
    LanguageDispatcher();
    int FActive = Russian;
    bool FApplied = false; // a language has been put in place
    bool FEnglishLoaded = false;
    bool FQtRussianLoaded = false;
    QTranslator FEnglish;
    QTranslator FQtRussian; // Qt's own dialog texts (buttons of message boxes, file dialogs)
};
