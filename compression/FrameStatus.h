// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QScrollArea;

namespace Ui {
class Tfr;
}

// A colour noted as $00BBGGRR, blue in the high byte, the way the program's colours are written.
constexpr QColor ColorFromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

// Border of the selected cylinder's tile, of the others, and of a tile not yet recoloured.
inline constexpr QColor clCilSelected = ColorFromBgr(0x00E4A262);
inline constexpr QColor clCilNormal = ColorFromBgr(0x00E4E4E4);
inline constexpr QColor clSilver = ColorFromBgr(0x00C0C0C0);

// The ordinal is also the picture's index.
enum stFrame { stOK = 0, stError = 1, stRefrash = 2 };

// Page size and position of one of the chart's scroll bars; a zero field holds nothing.
struct TScrolValue {
    int32_t PageSize = 0;
    int32_t Position = 0;
};

void ClearScrolValue(TScrolValue& value);
// The defaults, with each field of stored that holds something.
TScrolValue MergeScrolValue(const TScrolValue& stored, int32_t pageSize, int32_t position);

// A cylinder's tile in the compression test: number, status picture, maximum as text and as a bar,
// and a border that marks the selected cylinder. It also carries the cylinder's data.
class Tfr : public QWidget {
    Q_OBJECT
public:
    explicit Tfr(QWidget* parent = nullptr);
    ~Tfr() override;

    // Called with the tile when the bar or one of its texts is clicked.
    std::function<void(Tfr*)> objClick;
    int32_t PressureMAX = 0;
    bool Finish = false; // true exactly while the status is stOK
    QString i_patch_bin; // the cylinder's curve file; empty when there is none
    TScrolValue HScrol;  // how the user last framed the curve: horizontal bar
    TScrolValue VScrol;  // and vertical bar
    int Tag = 0;         // the cylinder's number
    // Why the cylinder has no result or only part of one (shown as the tile's tip); empty when all is well.
    QString Note;
    bool Incomplete = false; // finished, but samples the instrument sent never arrived

    void SetNumber(int v);
    void SetComment(const QString& str);
    void SetProgress(uint16_t position, uint16_t max);
    void SetStatus(stFrame stat);
    void SetColorBoard(const QColor& color);
    void SetNote(const QString& note);
    void ObjectClick(QObject* Sender);

    stFrame Status() const { return FStatus; }

    QSize sizeHint() const override { return {240, 52}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void siLang1ChangeLanguage();
    // The value placed clear of the caption, which takes the width of its text.
    void PlaceCaption();

    std::unique_ptr<Ui::Tfr> ui;
    stFrame FStatus = stError;
    QObject* FPressed = nullptr; // the part a click began on
    bool FCaptionPlaced = false;
};

// Makes `only` new tiles at the top of the box's contents, each below the previous one and numbered
// on from the tiles already there: named "frState" + n, Tag n, status stError, silver border,
// clicks going to objClick.
QList<Tfr*> AddCilFrames(QScrollArea& box, int only, const std::function<void(Tfr*)>& objClick = {});

// The selected cylinder's tile gets clCilSelected, all others clCilNormal.
void RecolorCilFrames(const QList<Tfr*>& frames, int currentCil);
