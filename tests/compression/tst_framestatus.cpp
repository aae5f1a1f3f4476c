// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/FrameStatus.h"
#include "compression/TileParts.h"
#include "core/LanguageDispatcher.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

// Tests the cylinder status tile Tfr and its helpers: which child part a click lands on and
// whether it selects the tile, the status picture and Finish flag, the progress bar's fill, the
// border colours, merging of stored scroll values, the language-dependent caption, and the
// creation of numbered tiles in a scroll box. Most checks grab the tile as an image and count
// pixels of exact colours, so the colour constants here must match the painted ones to the bit.
// The metatype declaration lets stFrame serve as a QTest data column, and init sets Russian before
// every test so the text checks start from the same language.
Q_DECLARE_METATYPE(stFrame)

namespace {

// The tile's own fill, used to tell painted parts from empty space, and the fill of the progress
// bar's done part.
const QColor TileBackground(0xEA, 0xEE, 0xF2);
const QColor BarFill(0xC1, 0xE0, 0xFF);
// The fills of the three status pictures.
const QColor IconOk(0x16, 0xA3, 0x4A);
const QColor IconError(0xDC, 0x26, 0x26);
const QColor IconBusy(0x25, 0x63, 0xEB);

// Converted to RGB32 so that pixel() gives opaque values that compare equal to QColors built from
// three components.
QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// QRect's right and bottom are inclusive, so QRect(0, 46, 240, 1) visits x from 0 to 239 on the
// single row 46.
int CountColor(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += At(image, x, y) == color;
    return count;
}

// A tile shown as its own window, so that clicks reach whichever part lies under the pointer.
struct ShownTile {
    // Sized 240 x 52, which every point in clicks_data and notAClick assumes.
    Tfr tile;
    // Each sender passed to objClick, so a test sees both whether a click selected and which tile
    // it named.
    QList<Tfr*> clicked;
    ShownTile() {
        tile.resize(240, 52);
        // The handler captures this, so a ShownTile must stay where it was made and not be copied
        // or moved.
        tile.objClick = [this](Tfr* sender) { clicked.append(sender); };
        tile.show();
    }
};

} // namespace

class TestFrameStatus : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so a test that switches language does not leave it switched
    // for the next.
    void init() {
        LanguageDispatcher::instance().SetActiveLanguage(LanguageDispatcher::Russian);
        // Delivers the queued LanguageChange events now, so the labels are retranslated before
        // anything reads them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // The bar and the three labels select the tile; the status icon, the four border lines and
    // bare background do not.
    void clicks_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("part"); // what lies there; empty for the tile's own background
        QTest::addColumn<bool>("selects");
        QTest::newRow("bar") << QPoint(225, 44) << "progress" << true;
        QTest::newRow("bar's first pixel") << QPoint(4, 4) << "progress" << true;
        QTest::newRow("number") << QPoint(58, 26) << "slNumber" << true;
        QTest::newRow("caption") << QPoint(90, 26) << "sLabel1" << true;
        QTest::newRow("value") << QPoint(150, 26) << "slComment" << true;
        QTest::newRow("status icon") << QPoint(22, 26) << "siStatus" << false;
        QTest::newRow("top line") << QPoint(120, 1) << "sh2" << false;
        QTest::newRow("bottom line") << QPoint(120, 50) << "sh1" << false;
        QTest::newRow("left line") << QPoint(0, 26) << "sh3" << false;
        QTest::newRow("right line") << QPoint(239, 26) << "sh4" << false;
        QTest::newRow("corner") << QPoint(1, 1) << "sh2" << false; // (0,0) would mean the middle to QTest
        // Row 3 lies below the two-pixel top line and above the bar, which starts at row 4, so
        // childAt finds no child there.
        QTest::newRow("between line and bar") << QPoint(120, 3) << "" << false;
    }
    void clicks() {
        QFETCH(QPoint, at);
        QFETCH(QString, part);
        QFETCH(bool, selects);
        ShownTile shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.tile));
        // The bar filled under the point must not change what the click hits.
        shown.tile.SetProgress(100, 100);
        // Checks the layout first, so a failing row shows whether the wrong part lies there or the
        // click handling is wrong.
        QWidget* hit = shown.tile.childAt(at);
        QCOMPARE(hit ? hit->objectName() : QString(), part);

        // Sent to the window rather than to a child, so the press and release go through the same
        // hit-testing as a user's click.
        QTest::mouseClick(shown.tile.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(shown.clicked, selects ? QList<Tfr*>{&shown.tile} : QList<Tfr*>{});
    }

    // A press that ends elsewhere, another button, or no handler: no selection and no harm.
    void notAClick() {
        ShownTile shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.tile));
        QWindow* window = shown.tile.windowHandle();
        // Pressed on the bar but released on the right border line, which does not count as a
        // click.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(225, 44));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(239, 26));
        QTest::mouseClick(window, Qt::RightButton, {}, QPoint(58, 26));
        QCOMPARE(shown.clicked, QList<Tfr*>{});

        // With the handler cleared, both a real click and a direct ObjectClick call must do
        // nothing, and clicked stays empty.
        shown.tile.objClick = nullptr;
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(58, 26));
        shown.tile.ObjectClick(&shown.tile);
        QCOMPARE(shown.clicked, QList<Tfr*>{});
    }

    // Each row sets before and then stat, so it checks a transition; Finish is true exactly for
    // the rows that end in stOK, whatever came before.
    void status_data() {
        QTest::addColumn<stFrame>("before");
        QTest::addColumn<stFrame>("stat");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QColor>("icon");
        QTest::newRow("ok after error") << stError << stOK << true << IconOk;
        QTest::newRow("ok after measuring") << stRefrash << stOK << true << IconOk;
        QTest::newRow("ok again") << stOK << stOK << true << IconOk;
        QTest::newRow("error after ok") << stOK << stError << false << IconError;
        QTest::newRow("measuring after ok") << stOK << stRefrash << false << IconBusy;
        QTest::newRow("measuring after error") << stError << stRefrash << false << IconBusy;
        QTest::newRow("error after measuring") << stRefrash << stError << false << IconError;
    }
    void status() {
        QFETCH(stFrame, before);
        QFETCH(stFrame, stat);
        QFETCH(bool, finish);
        QFETCH(QColor, icon);
        Tfr tile;
        tile.resize(240, 52);
        tile.SetStatus(before);
        tile.SetStatus(stat);
        QCOMPARE(tile.Finish, finish);
        QCOMPARE(tile.Status(), stat);

        // Only the picture of this status is drawn, in the middle of the 32 x 32 box at 10,10.
        const QImage picture = Picture(tile);
        const QRect box(10, 10, 32, 32);
        // More than 100 pixels of a fill counts as its picture being drawn; checking all three
        // colours proves exactly one picture is present.
        for (const QColor& other : {IconOk, IconError, IconBusy})
            QCOMPARE(CountColor(picture, box, other) > 100, other == icon);
        // The union of the one-pixel rectangles of every non-background pixel inside the box; its
        // centre must lie within 1 of the box's centre, 25,25 by QRect's rounding down.
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < 36; ++x) // left of the number's digits
                if (At(picture, x, y) != TileBackground && box.contains(x, y))
                    drawn |= QRect(x, y, 1, 1);
        QVERIFY2(qAbs(drawn.center().x() - box.center().x()) <= 1 &&
                     qAbs(drawn.center().y() - box.center().y()) <= 1,
                 qPrintable(QStringLiteral("picture at %1,%2 %3x%4")
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())));
        // At most 26 pixels each way, so the picture keeps at least 3 pixels clear inside the 32
        // pixel box on each side.
        QVERIFY(drawn.width() <= 26 && drawn.height() <= 26);
    }

    // The fill is the bar's 232 pixels times position over max, rounded down, with the position
    // clamped to max: 25 of 100 gives 58, 1 of 65535 gives 0, and a maximum of 0 fills nothing.
    void progress_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("filled"); // of the bar's 232 pixels
        QTest::newRow("empty") << 0 << 100 << 0;
        QTest::newRow("a quarter") << 25 << 100 << 58;
        QTest::newRow("full") << 100 << 100 << 232;
        QTest::newRow("above the maximum") << 150 << 100 << 232;
        QTest::newRow("far above a maximum of 1") << 65535 << 1 << 232;
        QTest::newRow("whole scale") << 65535 << 65535 << 232;
        QTest::newRow("one of the whole scale") << 1 << 65535 << 0;
        QTest::newRow("maximum 0") << 10 << 0 << 0;
    }
    void progress() {
        QFETCH(int, position);
        QFETCH(int, max);
        QFETCH(int, filled);
        // On a new tile and on one whose bar was full: nothing of the earlier value remains.
        for (bool fullBefore : {false, true}) {
            Tfr tile;
            tile.resize(240, 52);
            if (fullBefore)
                tile.SetProgress(65535, 1);
            tile.SetProgress(uint16_t(position), uint16_t(max));
            auto* bar = tile.findChild<GradientBar*>(QStringLiteral("progress"));
            QVERIFY(bar);
            QCOMPARE(bar->Max(), max);
            QCOMPARE(bar->Position(), qMin(position, max));

            // Below the texts, the row shows the filled part from the left edge of the bar.
            const QImage picture = Picture(tile);
            // Row 46 lies under the texts and inside the bar, which starts at x 4.
            const int row = 46;
            QCOMPARE(CountColor(picture, QRect(0, row, 240, 1), BarFill), filled);
            if (filled > 0) {
                QCOMPARE(At(picture, 4, row), BarFill);
                QCOMPARE(At(picture, 4 + filled - 1, row), BarFill);
            }
            // The pixel just past the fill is tile background, so the unfilled part of the bar is
            // not drawn in a colour of its own; at full fill this is x 236.
            QCOMPARE(At(picture, 4 + filled, row), TileBackground);
        }
    }

    // Each row checks a named colour's value as well as how it is painted; the 320 row checks that
    // the lines follow the tile's width.
    void borderColor_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("rgb");
        QTest::addColumn<int>("width");
        QTest::newRow("selected") << clCilSelected << QColor(0x62, 0xA2, 0xE4) << 240;
        QTest::newRow("normal") << clCilNormal << QColor(0xE4, 0xE4, 0xE4) << 240;
        QTest::newRow("silver") << clSilver << QColor(0xC0, 0xC0, 0xC0) << 240;
        QTest::newRow("selected on a wider tile") << clCilSelected << QColor(0x62, 0xA2, 0xE4) << 320;
    }
    void borderColor() {
        QFETCH(QColor, color);
        QFETCH(QColor, rgb);
        QFETCH(int, width);
        QCOMPARE(color, rgb);
        Tfr tile;
        tile.resize(width, 52);
        tile.SetColorBoard(color);
        const QImage picture = Picture(tile);
        const int right = width - 1;
        // Both pixels of each line, at its ends and in its middle.
        for (int d : {0, 1}) {
            for (int x : {0, width / 2, right}) {
                QCOMPARE(At(picture, x, d), rgb);
                QCOMPARE(At(picture, x, 51 - d), rgb);
            }
            for (int y : {0, 26, 51}) {
                QCOMPARE(At(picture, d, y), rgb);
                QCOMPARE(At(picture, right - d, y), rgb);
            }
        }
        // Inside the lines the tile's own colour, around the bar.
        for (QPoint p : {QPoint(width / 2, 2), QPoint(width / 2, 3), QPoint(2, 26), QPoint(right - 3, 26),
                         QPoint(width / 2, 49)})
            QCOMPARE(At(picture, p.x(), p.y()), TileBackground);
    }

    // A stored field is taken when it is non-zero, negative included; a zero field falls back to
    // the given 500 or 20, and clearing zeroes both.
    void mergeScrolValue_data() {
        QTest::addColumn<int>("storedPage");
        QTest::addColumn<int>("storedPosition");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("position");
        QTest::newRow("nothing stored") << 0 << 0 << false << 500 << 20;
        QTest::newRow("page only") << 120 << 0 << false << 120 << 20;
        QTest::newRow("position only") << 0 << 35 << false << 500 << 35;
        QTest::newRow("both") << 120 << 35 << false << 120 << 35;
        QTest::newRow("negative counts as stored") << -3 << -7 << false << -3 << -7;
        QTest::newRow("both, then cleared") << 120 << 35 << true << 500 << 20;
    }
    void mergeScrolValue() {
        QFETCH(int, storedPage);
        QFETCH(int, storedPosition);
        QFETCH(bool, cleared);
        QFETCH(int, page);
        QFETCH(int, position);
        TScrolValue stored{storedPage, storedPosition};
        if (cleared) {
            ClearScrolValue(stored);
            QCOMPARE(stored.PageSize, 0);
            QCOMPARE(stored.Position, 0);
        }
        const TScrolValue merged = MergeScrolValue(stored, 500, 20);
        QCOMPARE(merged.PageSize, page);
        QCOMPARE(merged.Position, position);
    }

    // The tile is never shown here, so the labels are read as set, with the caption in the Russian
    // set by init.
    void texts() {
        Tfr tile;
        tile.SetNumber(4);
        tile.SetComment(QStringLiteral("1234"));
        auto* number = tile.findChild<QLabel*>(QStringLiteral("slNumber"));
        auto* caption = tile.findChild<QLabel*>(QStringLiteral("sLabel1"));
        auto* value = tile.findChild<QLabel*>(QStringLiteral("slComment"));
        QVERIFY(number && caption && value);
        QCOMPARE(number->text(), QStringLiteral("№4"));
        QCOMPARE(value->text(), QStringLiteral("1234"));
        QCOMPARE(caption->text(), QStringLiteral("Макс:"));

        // Only the caption changes with the language, and the value stays clear of it.
        for (int language : {LanguageDispatcher::English, LanguageDispatcher::Russian}) {
            LanguageDispatcher::instance().SetActiveLanguage(language);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCOMPARE(caption->text(), language == LanguageDispatcher::English ? QStringLiteral("Max:")
                                                                              : QStringLiteral("Макс:"));
            QCOMPARE(number->text(), QStringLiteral("№4"));
            QCOMPARE(value->text(), QStringLiteral("1234"));
            // The value must start to the right of the caption in both languages, even though the
            // caption's width changes with its text.
            QVERIFY(caption->geometry().right() < value->geometry().left());
            QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width());
        }
    }

    // A tile made while hidden measures its caption only when it is first shown; shown, it has the
    // caption fitted to its text and the value clear of it.
    void captionPlacedWhenFirstShown() {
        ShownTile shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.tile));
        auto* caption = shown.tile.findChild<QLabel*>(QStringLiteral("sLabel1"));
        auto* value = shown.tile.findChild<QLabel*>(QStringLiteral("slComment"));
        QVERIFY(caption && value);
        // Once shown, the caption is sized exactly to its hint, not just wide enough.
        QCOMPARE(caption->size(), caption->sizeHint());
        QVERIFY(caption->geometry().right() < value->geometry().left());
    }

    // AddCilFrames adds six tiles to the box's contents, each numbered by Tag and named frStateN,
    // starting in stError, unfinished, with a silver border.
    void creation() {
        QScrollArea box;
        box.setWidgetResizable(true);
        auto* contents = new QWidget;
        new QVBoxLayout(contents);
        box.setWidget(contents);
        box.resize(280, 500);

        QList<Tfr*> clicked;
        const QList<Tfr*> frames = AddCilFrames(box, 6, [&](Tfr* sender) { clicked.append(sender); });
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(frames.size(), 6);
        for (int i = 0; i < frames.size(); ++i) {
            Tfr* frame = frames[i];
            const int n = i + 1;
            QCOMPARE(frame->parentWidget(), contents);
            QCOMPARE(frame->objectName(), QStringLiteral("frState%1").arg(n));
            QCOMPARE(contents->findChild<Tfr*>(QStringLiteral("frState%1").arg(n)), frame);
            QCOMPARE(frame->Tag, n);
            QVERIFY(frame->isVisible());
            QCOMPARE(frame->Status(), stError);
            QVERIFY(!frame->Finish);
            QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("slNumber"))->text(),
                     QStringLiteral("№%1").arg(n));
            QCOMPARE(At(Picture(*frame), 0, 0), QColor(0xC0, 0xC0, 0xC0));
            // Top to bottom, 52 high, a margin of 1 on every side.
            QCOMPARE(frame->height(), 52);
            QCOMPARE(frame->x(), 1);
            QCOMPARE(frame->width(), contents->width() - 2);
            // A tile's geometry().bottom() is its last row, so the next tile starts at bottom + 1
            // plus the two margins of 1 between them: 1, then 55, then 109.
            QCOMPARE(frame->y(), i == 0 ? 1 : frames[i - 1]->geometry().bottom() + 1 + 2);
        }

        // The point on the third tile's bar is mapped into the box, and the click goes to the
        // box's window, so it must reach the right tile through the scroll area.
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, frames[2]->mapTo(&box, QPoint(225, 44)));
        QCOMPARE(clicked, QList<Tfr*>{frames[2]});

        // The tile whose Tag equals 3 takes the selected colour and every other tile the normal
        // one.
        RecolorCilFrames(frames, 3);
        for (Tfr* frame : frames)
            QCOMPARE(At(Picture(*frame), 0, 0),
                     frame->Tag == 3 ? QColor(0x62, 0xA2, 0xE4) : QColor(0xE4, 0xE4, 0xE4));

        // More tiles go on numbering below the last one.
        const QList<Tfr*> more = AddCilFrames(box, 1);
        QCOMPARE(more.size(), 1);
        QCOMPARE(more[0]->objectName(), QStringLiteral("frState7"));
        QCOMPARE(more[0]->Tag, 7);
        QVERIFY(!more[0]->objClick);
        // Activating the layout places the new tile now, so its y can be read without waiting for
        // events.
        contents->layout()->activate();
        QCOMPARE(more[0]->y(), frames[5]->geometry().bottom() + 1 + 2);
    }

    // A box without contents gets them.
    void creationInAnEmptyBox() {
        // A fresh QScrollArea has no widget, so AddCilFrames must create the contents before
        // placing the tiles in them.
        QScrollArea box;
        const QList<Tfr*> frames = AddCilFrames(box, 2);
        QVERIFY(box.widget());
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1]->parentWidget(), box.widget());
        QCOMPARE(frames[1]->objectName(), QStringLiteral("frState2"));
    }
};

QTEST_MAIN(TestFrameStatus)
#include "tst_framestatus.moc"
