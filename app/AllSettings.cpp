// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AllSettings.h"

#include "app/Unit1.h"
#include "core/LanguageDispatcher.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

const QString Section = QStringLiteral("settings");
constexpr int DefaultSweepTime = 10;

int toInt(qint64 value, int defaultValue) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

// Before the window is shown its frame is unknown, and a plain move would put the client area where the
// frame was: the window would creep up by its title bar at every start. The position is given as the
// frame's, which the window manager honours when it maps the window; once the frame is known, a frame
// outside the screen is brought back onto it.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, const QPoint& frame) : QObject(&window), FWindow(window), FFrame(frame) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // The frame's extents come from the window manager some time after the window is mapped, later
            // on a busy machine: looked at again a few times.
            for (int ms : {200, 600, 1500})
                QTimer::singleShot(ms, this, [this] { Check(); });
            QTimer::singleShot(3000, this, [this] {
                Check();
                deleteLater();
            });
            FWindow.removeEventFilter(this);
        }
        return false;
    }

private:
    void Check() {
        if (FWindow.isMaximized() || FWindow.isFullScreen() || !FWindow.isVisible())
            return;
        QRect frame = FWindow.frameGeometry();
        QRect area;
        for (const QRect& screen : availableScreenAreas())
            if (screen.intersects(frame) && (area.isNull() || screen.contains(FFrame)))
                area = screen;
        if (area.isNull() && !availableScreenAreas().isEmpty())
            area = availableScreenAreas().first();
        if (area.isNull())
            return;
        // A frame larger than the screen (a size stored on a larger one) gives up what its border adds.
        const QSize over(std::max(0, frame.width() - area.width()), std::max(0, frame.height() - area.height()));
        if (!over.isNull()) {
            FWindow.resize((FWindow.size() - over).expandedTo(FWindow.minimumSize()));
            frame = FWindow.frameGeometry();
        }
        QPoint to = frame.topLeft();
        to.setX(std::max(area.left(), std::min(to.x(), area.x() + area.width() - frame.width())));
        to.setY(std::max(area.top(), std::min(to.y(), area.y() + area.height() - frame.height())));
        if (to != frame.topLeft())
            FWindow.move(to);
    }

    QWidget& FWindow;
    QPoint FFrame;
};

void PlaceFrame(QWidget& window, const QPoint& frame) {
    window.move(frame);
    if (QWindow* handle = window.windowHandle(); handle || window.testAttribute(Qt::WA_WState_Created)) {
        if (handle)
            handle->setFramePosition(frame);
    } else {
        window.winId();
        if (QWindow* made = window.windowHandle())
            made->setFramePosition(frame);
    }
    new FramePlacer(window, frame);
}

} // namespace

QRect FitWindowGeometry(const QRect& stored, const QSize& minimum, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return stored;
    // An empty stored size still has a place to be looked up by.
    const QRect place(stored.topLeft(), stored.size().expandedTo(QSize(1, 1)));
    QRect area = screens.first();
    qint64 best = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(place);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > best) {
            best = overlap;
            area = screen;
        }
    }
    const QSize size = stored.size().boundedTo(area.size()).expandedTo(minimum);
    // A window larger than the area (its minimum wins) keeps its top left corner on the area.
    const int x = std::max(area.left(), std::min(stored.x(), area.x() + area.width() - size.width()));
    const int y = std::max(area.top(), std::min(stored.y(), area.y() + area.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

void SaveAllSettings(QWidget& mainWindow, const ApplicationSettings& settings) {
    // A file that cannot be written must not cost the other one its changes.
    QStringList failures;
    auto write = [&failures](SettingsList& list, const char* file) {
        try {
            list.WriteSection(SettingsFilePath(QString::fromLatin1(file)), Section);
        } catch (const SettingsError& e) {
            failures << QString::fromUtf8(e.what());
        }
        list.close();
    };
    SettingsList list;

    list.open();
    list.PutInteger(mainWindow.isMaximized() ? 2 : 0);
    list.PutInteger(mainWindow.width());
    list.PutInteger(mainWindow.height());
    list.PutInteger(mainWindow.x());
    list.PutInteger(mainWindow.y());
    list.PutInteger(LanguageDispatcher::instance().ActiveLanguage());
    write(list, SettingsFiles::Window);

    list.open();
    list.PutString(settings.compName);
    list.PutString(settings.compAdress);
    list.PutString(settings.compEmail);
    list.PutString(settings.compPhone);
    list.PutString(settings.ispolnFirstName);
    list.PutString(settings.ispolnName);
    list.PutString(settings.ispolnOtch);
    list.PutString(settings.logo);
    list.PutNumberText(settings.sweep);
    list.PutString(settings.screenshots);
    list.PutString(settings.exports);
    list.PutString(settings.reportHistory);
    write(list, SettingsFiles::Application);

    if (!failures.isEmpty())
        throw SettingsError((QCoreApplication::translate("AllSettings", "Настройки сохранены не полностью:") +
                             QLatin1Char('\n') + failures.join(QLatin1Char('\n')))
                                .toStdString());
}

QString LoadAllSettings(QWidget& mainWindow, ApplicationSettings& settings) {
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
    // The monitor it was on may be gone, or the file may come from a larger one.
    // The stored place is the frame's (what the window's position says when it is saved). A first start
    // has none: the window's own size, centred on the primary screen.
    const QList<QRect> screens = availableScreenAreas();
    QRect stored(left, top, width, height);
    if (width <= 0 || height <= 0) {
        const QSize size = mainWindow.size().expandedTo(mainWindow.minimumSize());
        const QRect primary = screens.isEmpty() ? QRect(QPoint(0, 0), size) : screens.first();
        stored = QRect(QPoint(0, 0), size.boundedTo(primary.size()));
        stored.moveCenter(primary.center());
    }
    const QRect place = FitWindowGeometry(stored, mainWindow.minimumSize(), screens);
    mainWindow.resize(place.size());
    PlaceFrame(mainWindow, place.topLeft());
    Qt::WindowStates state = mainWindow.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (maximised)
        state |= Qt::WindowMaximized;
    mainWindow.setWindowState(state);
    LanguageDispatcher::instance().SetActiveLanguage(language);

    // The defaults are created whether or not the stored folders are used, so they always exist.
    const QString screenshots = MakeProgramFolder(QString::fromLatin1(DefaultFolders::Screenshots));
    const QString exports = MakeProgramFolder(QString::fromLatin1(DefaultFolders::Export));
    const QString history = MakeProgramFolder(QString::fromLatin1(DefaultFolders::ReportHistory));

    list.open();
    list.LoadSection(SettingsFilePath(QString::fromLatin1(SettingsFiles::Application)), Section);
    settings.compName = list.NextString();
    settings.compAdress = list.NextString();
    settings.compEmail = list.NextString();
    settings.compPhone = list.NextString();
    settings.ispolnFirstName = list.NextString();
    settings.ispolnName = list.NextString();
    settings.ispolnOtch = list.NextString();
    settings.logo = list.NextString();
    // A sweep of no time cannot be drawn; such a stored value counts as missing.
    const int sweep = toInt(list.NextInteger(DefaultSweepTime), DefaultSweepTime);
    settings.sweep = sweep >= 1 ? sweep : DefaultSweepTime;
    bool replaced = false;
    auto folder = [&list, &replaced](const QString& defaultFolder) {
        const QString stored = list.NextString(defaultFolder);
        if (stored == defaultFolder)
            return stored;
        if (IsFolderOfThisSystem(stored)) {
            // A folder of the files tree as it lay under another home or on another computer, where
            // the settings were written, is that folder of this tree.
            const QString mapped =
                MapProgramFilesPath(stored, QStringLiteral("files"), StoredTree::WhereItIsGone);
            if (mapped.isEmpty())
                return stored;
            return stored.endsWith(QLatin1Char('/')) ? JoinPath(mapped, QString()) : mapped;
        }
        replaced = true;
        return defaultFolder;
    };
    settings.screenshots = folder(screenshots);
    settings.exports = folder(exports);
    settings.reportHistory = folder(history);
    list.close();

    return replaced
               ? QCoreApplication::translate(
                     "AllSettings",
                     "Папки из файла настроек не подходят для этой системы, используются папки по умолчанию")
               : QString();
}

void SaveAllSettings(QWidget& mainWindow, TForm1& settings) {
    SaveAllSettings(mainWindow, ReadSettingsDialog(settings));
}

QString LoadAllSettings(QWidget& mainWindow, TForm1& settings) {
    ApplicationSettings values;
    const QString notice = LoadAllSettings(mainWindow, values);
    WriteSettingsDialog(settings, values);
    return notice;
}
