// SPDX-License-Identifier: GPL-3.0-or-later
#include "compression/FrameStatus.h"

#include <QFontDatabase>

#include "ui_FrameStatus.h"
#include "widgets/SvgIcon.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// $00F2EEEA for the tile, $00FFE0C1 for the bar.
constexpr QColor TileColor = ColorFromBgr(0x00F2EEEA);
constexpr QColor BarColor = ColorFromBgr(0x00FFE0C1);
constexpr int LineWidth = 2;
constexpr int BarMargin = 2;
constexpr int TextGap = 4; // between "Макс:" and the value when a font or language makes it wider

// The status pictures, by the ordinal of stFrame; made once, drawn from SVG when first painted.
const QIcon& StatusIcon(stFrame stat) {
    static const QIcon icons[] = {SvgIcon(QStringLiteral(":/icons/cyl_status_ok.svg")),
                                  SvgIcon(QStringLiteral(":/icons/cyl_status_error.svg")),
                                  SvgIcon(QStringLiteral(":/icons/cyl_status_busy.svg"))};
    return icons[stat];
}

QFont TileFont(bool bold) {
    // Pixel sizes: the tile's parts are laid out in pixels, whatever the screen's resolution.
    // Tahoma where it is installed; otherwise the condensed face, named directly, because asking the
    // font system for a family it lacks costs a search at every tile's first layout.
    static const QStringList families = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                                            ? QStringList{QStringLiteral("Tahoma")}
                                            : QStringList{QStringLiteral("DejaVu Sans Condensed")};
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(16);
    font.setBold(bold);
    return font;
}

} // namespace

void Tfr::SetNote(const QString& note) {
    Note = note;
    setToolTip(note);
}

void ClearScrolValue(TScrolValue& value) {
    value.PageSize = 0;
    value.Position = 0;
}

TScrolValue MergeScrolValue(const TScrolValue& stored, int32_t pageSize, int32_t position) {
    TScrolValue result{pageSize, position};
    if (stored.PageSize != 0)
        result.PageSize = stored.PageSize;
    if (stored.Position != 0)
        result.Position = stored.Position;
    return result;
}

Tfr::Tfr(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Tfr>()) {
    ui->setupUi(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, TileColor);
    setPalette(palette);
    setAutoFillBackground(true);

    ui->progress->SetColors(BarColor, BarColor);
    ui->slNumber->setFont(TileFont(true));
    for (QLabel* label : {ui->sLabel1, ui->slComment})
        label->setFont(TileFont(false));
    for (QObject* part : {static_cast<QObject*>(ui->progress), static_cast<QObject*>(ui->slNumber),
                          static_cast<QObject*>(ui->sLabel1), static_cast<QObject*>(ui->slComment)})
        part->installEventFilter(this);

    SetColorBoard(clSilver);
    SetStatus(stError);
    // Placed when first shown: measuring the caption loads the tile's font, which the start does not
    // need while the tiles are hidden.
    ui->sLabel1->setText(tr("Макс:"));
}

Tfr::~Tfr() = default;

void Tfr::SetNumber(int v) {
    ui->slNumber->setText(QStringLiteral("№") + QString::number(v));
}

void Tfr::SetComment(const QString& str) {
    ui->slComment->setText(str);
}

void Tfr::SetProgress(uint16_t position, uint16_t max) {
    ui->progress->SetMax(max);
    ui->progress->SetPosition(position);
}

void Tfr::SetStatus(stFrame stat) {
    ui->siStatus->Clear();
    ui->siStatus->SetIcon(StatusIcon(stat));
    FStatus = stat;
    Finish = stat == stOK;
}

void Tfr::SetColorBoard(const QColor& color) {
    for (QFrame* line : {ui->sh1, ui->sh2, ui->sh3, ui->sh4}) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, color);
        line->setPalette(palette);
    }
}

void Tfr::ObjectClick(QObject*) {
    if (objClick)
        objClick(this);
}

bool Tfr::eventFilter(QObject* watched, QEvent* event) {
    // A click is a press and a release on the same part, as a button takes it.
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FPressed = watched;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = mouse->button() == Qt::LeftButton && watched == FPressed &&
                           static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        FPressed = nullptr;
        if (click)
            ObjectClick(watched);
    }
    return QWidget::eventFilter(watched, event);
}

void Tfr::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        siLang1ChangeLanguage();
    QWidget::changeEvent(event);
}

void Tfr::showEvent(QShowEvent* event) {
    if (!FCaptionPlaced)
        PlaceCaption();
    QWidget::showEvent(event);
}

void Tfr::siLang1ChangeLanguage() {
    // Only the caption: the number and the value are not texts of a language.
    ui->sLabel1->setText(tr("Макс:"));
    PlaceCaption();
}

void Tfr::PlaceCaption() {
    FCaptionPlaced = true;
    ui->sLabel1->adjustSize();
    QRect comment = ui->slComment->geometry();
    comment.moveLeft(std::max(121, ui->sLabel1->geometry().right() + 1 + TextGap));
    ui->slComment->setGeometry(comment);
}

void Tfr::resizeEvent(QResizeEvent* event) {
    // The lines along the edges (top and bottom across the whole width, left and right between
    // them) and the bar in what they leave, as docked parts would lie.
    const int w = width();
    const int h = height();
    ui->sh2->setGeometry(0, 0, w, LineWidth);
    ui->sh1->setGeometry(0, h - LineWidth, w, LineWidth);
    ui->sh3->setGeometry(0, LineWidth, LineWidth, h - 2 * LineWidth);
    ui->sh4->setGeometry(w - LineWidth, LineWidth, LineWidth, h - 2 * LineWidth);
    const int inset = LineWidth + BarMargin;
    ui->progress->setGeometry(inset, inset, std::max(0, w - 2 * inset), std::max(0, h - 2 * inset));
    QWidget::resizeEvent(event);
}

QList<Tfr*> AddCilFrames(QScrollArea& box, int only, const std::function<void(Tfr*)>& objClick) {
    QWidget* contents = box.widget();
    if (contents == nullptr) {
        box.setWidgetResizable(true);
        box.setWidget(contents = new QWidget);
    }
    auto* layout = qobject_cast<QVBoxLayout*>(contents->layout());
    if (layout == nullptr) {
        delete contents->layout();
        layout = new QVBoxLayout(contents);
    }
    // Each tile keeps a margin of 1 on every side, so 2 between two tiles; they stay at the top.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);

    const int first = int(contents->findChildren<Tfr*>(Qt::FindDirectChildrenOnly).size());
    QList<Tfr*> made;
    for (int n = first + 1; n <= first + only; ++n) {
        auto* frame = new Tfr(contents);
        frame->setObjectName(QStringLiteral("frState") + QString::number(n));
        frame->Tag = n;
        ClearScrolValue(frame->HScrol);
        ClearScrolValue(frame->VScrol);
        frame->objClick = objClick;
        frame->SetNumber(n);
        frame->SetStatus(stError);
        frame->SetColorBoard(clSilver);
        layout->addWidget(frame);
        frame->setVisible(true);
        made.append(frame);
    }
    return made;
}

void RecolorCilFrames(const QList<Tfr*>& frames, int currentCil) {
    for (Tfr* frame : frames)
        frame->SetColorBoard(frame->Tag == currentCil ? clCilSelected : clCilNormal);
}
