// SPDX-License-Identifier: GPL-3.0-or-later
#include "VardoVX1.h"

#include "LanguageDispatcher.h"
#include "ProgramWindows.h"
#include "SingleInstance.h"
#include "SplashScrin.h"
#include "Unit2.h"
#include "VardoApplication.h"
#include "define.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <exception>

namespace {

void ApplyLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xf1, 0xf4, 0xf8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xf8, 0xfa, 0xfc));
    pal.setColor(QPalette::Button, QColor(0xe8, 0xed, 0xf3));
    pal.setColor(QPalette::Highlight, QColor(0x25, 0x63, 0xeb));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0x33, 0x41, 0x55));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(pal);
    app.setStyleSheet(QStringLiteral(
        "QMenuBar { background: #1e293b; color: #e2e8f0; padding: 2px; }"
        "QMenuBar::item { padding: 4px 12px; border-radius: 4px; }"
        "QMenuBar::item:selected { background: #334155; }"
        "QToolBar { background: #e2e8f0; border-bottom: 1px solid #cbd5e1; spacing: 4px; padding: 3px; }"
        "QFrame#sPanel2 { background: #e2e8f0; border-left: 1px solid #cbd5e1; }"
        "QFrame#sPanel2 QToolButton { padding: 4px; border: 1px solid transparent; border-radius: 6px; }"
        "QFrame#sPanel2 QToolButton:hover { background: #f8fafc; border-color: #cbd5e1; }"
        "QFrame#sPanel2 QToolButton:checked { background: #dbeafe; border-color: #2563eb; }"
        "QGroupBox { font-weight: bold; border: 1px solid #cbd5e1; border-radius: 6px; margin-top: 10px;"
        "  padding-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #334155; }"
        "QStatusBar { background: #e2e8f0; }"
        "QStatusBar QLabel { padding: 1px 6px; }"));
}

} // namespace

int RunVardoVX1(int argc, char** argv) {
    VardoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VardoVX1"));
    QApplication::setOrganizationName(QStringLiteral("Vardo"));
    QApplication::setApplicationVersion(VersionToStr(ProgramVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Companion program of the Vardo VX1 pressure instrument."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption quitWhenShown(QStringLiteral("quit-when-shown"),
                                     QStringLiteral("End as soon as the main window has been painted."));
    quitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenShown);
    parser.process(app);

    // A second start ends silently before any window exists.
    SingleInstance instance;
    if (!instance.TryAcquire())
        return 0;

    ApplyLook(app);
    LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::SystemLanguage());

    try {
        TSplashScrin splash;
        splash.show();
        splash.repaint();
        ProgramWindows windows([&splash](int step) { splash.SetProgress(step); });
        windows.LoadSettings();
        splash.SetProgress(TSplashScrin::StepCount);
        splash.close();

        TForm3& form3 = windows.Form3();
        if (parser.isSet(quitWhenShown))
            QObject::connect(&form3, &TForm3::FirstPainted, &app, &QApplication::quit, Qt::QueuedConnection);
        form3.show();
        const int status = app.exec();
        windows.SaveSettings();
        return status;
    } catch (const std::exception& e) {
        VardoApplication::ShowException(QString::fromUtf8(e.what()));
        return 1;
    }
}
