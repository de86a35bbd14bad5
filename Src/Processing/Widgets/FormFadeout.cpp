/*
 * Fades a picture out along a gradient of opacity stops laid in one of six styles. The gradient
 * control holds the stops; the position box and the opacity bar mirror the selected one, and
 * GradientThumbSelected copies it into them. FShowingStop is up during that copy, so the boxes'
 * change handlers don't write back what they are being shown. Edits from the boxes, the thumbs and
 * the buttons all end in RefreshPreview, and Apply then reads the stops from the control and the
 * style from FStyle.
 */
#include "Processing/Widgets/FormFadeout.h"

#include "Model/Selection.h"
#include "Model/VTMultiImage.h"
#include "Processing/Gradient.h"
#include "Processing/Widgets/AlphaDialogParts.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

using namespace AlphaDialogParts;

namespace {

// One row per style button: object name, tooltip, and its icon as a theme list with a picture
// number in that list. Rows pair with StyleButtons by index, so a new style needs a row here, a
// longer array and a wider range check on the stored style in the constructor.
struct TStyleButton {
    const char* Name;
    const char* Hint;
    TThemeList List;
    int Picture;
};

// In style order, so that a button's place is its style.
constexpr TStyleButton StyleButtonTable[] = {
    {"btnVertical", "Vertical", TThemeList::tlFormImages, 28},
    {"btnHorizontal", "Horizontal", TThemeList::tlToolbar, 44},
    {"btnDiag1", "Diagonal (Bottom-Top)", TThemeList::tlFormImages, 29},
    {"btnDiag2", "Diagonal (Top-Bottom)", TThemeList::tlFormImages, 30},
    {"btnDiamond", "Diamond", TThemeList::tlFormImages, 20},
    {"btnRadial", "Radial", TThemeList::tlFormImages, 19},
};

} // namespace

// Builds the controls first, attaches the handlers next and fills in the starting values last.
// Limits set on the bar and the position box therefore reach no handler.
TfrmFadeout::TfrmFadeout(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmFadeout"), parent)
{
    setWindowTitle(QStringLiteral("Fadeout"));
    QWidget* area = ContentArea();
    lblFillType = NewLabel(Components(), QStringLiteral("lblFillType"), QStringLiteral("Fill type"), area);
    FStyles = new QButtonGroup(this);
    FStyles->setExclusive(true);
    auto* styles = new QHBoxLayout;
    styles->addWidget(lblFillType);
    for (int i = 0; i < int(StyleButtons.size()); ++i) {
        auto* button = new QToolButton(area);
        button->setObjectName(QString::fromLatin1(StyleButtonTable[i].Name));
        button->setToolTip(QString::fromLatin1(StyleButtonTable[i].Hint));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(26, 26);
        button->setIconSize(QSize(16, 16));
        // The id is the loop index, which idClicked hands back and the handler casts to
        // TFadeoutStyle: Diamond, the fifth button, has id 4 and so gives style 4.
        FStyles->addButton(button, i);
        Components().Add(button);
        styles->addWidget(button);
        StyleButtons[size_t(i)] = button;
    }
    styles->addStretch();
    btnVertical = StyleButtons[0];
    btnHorizontal = StyleButtons[1];
    btnDiag1 = StyleButtons[2];
    btnDiag2 = StyleButtons[3];
    btnDiamond = StyleButtons[4];
    btnRadial = StyleButtons[5];

    Gradient = new TGDIGradient(area);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    Gradient->setFixedHeight(TGDIGradient::ThumbTop + 18);
    auto* reset = new QPushButton(QStringLiteral("Reset"), area);
    reset->setObjectName(QStringLiteral("btnReset"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it while a value is being typed.
    reset->setAutoDefault(false);
    btnReset = reset;
    Components().Add(btnReset);

    grpColor = new QGroupBox(QStringLiteral(" Color "), area);
    grpColor->setObjectName(QStringLiteral("grpColor"));
    Components().Add(grpColor);
    lblPos = NewLabel(Components(), QStringLiteral("lblPos"), QStringLiteral("Position"), grpColor);
    edtPos = new TNumericEdit(grpColor);
    edtPos->setObjectName(QStringLiteral("edtPos"));
    edtPos->SetMax(100);
    edtPos->SetMin(0);
    edtPos->SetDecimal(true);
    edtPos->SetDecimalDigits(2);
    edtPos->setFixedWidth(60);
    lblPos->setBuddy(edtPos);
    lblPercent = NewLabel(Components(), QStringLiteral("lblPercent"), QStringLiteral("%"), grpColor);
    lblOpac = NewLabel(Components(), QStringLiteral("lblOpac"), QStringLiteral("Opacity"), grpColor);
    barOpac = NewBar(QStringLiteral("barOpac"), 0, 255, grpColor);
    lblOpac->setBuddy(barOpac->Edit());
    auto* remove = new QPushButton(QStringLiteral("Delete"), grpColor);
    remove->setObjectName(QStringLiteral("btnDelete"));
    remove->setAutoDefault(false);
    btnDelete = remove;
    Components().Add(btnDelete);

    auto* colorGrid = new QGridLayout(grpColor);
    colorGrid->addWidget(lblPos, 0, 0);
    auto* posRow = new QHBoxLayout;
    posRow->addWidget(edtPos);
    posRow->addWidget(lblPercent);
    posRow->addStretch();
    colorGrid->addLayout(posRow, 0, 1);
    colorGrid->addWidget(btnDelete, 0, 2, Qt::AlignRight);
    colorGrid->addWidget(lblOpac, 1, 0);
    colorGrid->addWidget(barOpac, 1, 1, 1, 2);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->addWidget(Gradient, 1);
    gradientRow->addWidget(btnReset, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(styles);
    layout->addLayout(gradientRow);
    layout->addWidget(grpColor);

    connect(FStyles, &QButtonGroup::idClicked, this, [this](int Id) {
        FStyle = TFadeoutStyle(Id);
        RefreshPreview();
    });
    Gradient->OnThumbSelected = [this](QObject*) { GradientThumbSelected(); };
    Gradient->OnThumbMoved = [this](QObject*) { GradientThumbSelected(); };
    connect(btnReset, &QAbstractButton::clicked, this, [this] {
        // Puts back the two starting stops but keeps the chosen style; the call after it brings
        // the boxes, Delete and the preview into line.
        LoadDefaultStops();
        GradientThumbSelected();
    });
    connect(btnDelete, &QAbstractButton::clicked, this, [this] {
        Gradient->DeleteThumb();
        GradientThumbSelected();
    });
    barOpac->OnChange = [this](QObject*) { OpacityChanged(); };
    edtPos->OnChange = [this](QObject*) { PositionChanged(); };

    // A stored style outside the six would leave no button down.
    const int style = FSetting.FillType >= 0 && FSetting.FillType <= 5 ? int(FSetting.FillType) : 0;
    // setChecked doesn't emit idClicked, so FStyle has to be set by hand on the next line.
    FStyles->button(style)->setChecked(true);
    FStyle = TFadeoutStyle(style);
    LoadDefaultStops();
    // The same filling as in GradientThumbSelected, written out because that method ends with
    // RefreshPreview, which isn't wanted during construction.
    FShowingStop = true;
    edtPos->SetDouble(Gradient->GetPosition());
    barOpac->SetPosition(int(Gradient->GetColor() >> 24));
    FShowingStop = false;
    btnDelete->setEnabled(Gradient->CanDelete());
    resize(420, 260);
}

TfrmFadeout::~TfrmFadeout()
{
    // checkedId is -1 when no button is down; 0 is stored then, so the setting keeps a valid
    // style.
    FSetting.FillType = FStyles->checkedId() >= 0 ? FStyles->checkedId() : 0;
}

void TfrmFadeout::LoadDefaultStops()
{
    // The top byte is the opacity: 0xFF (255) at position 0 and 0 at position 1, with the colour
    // bits zero in both. Positions here run from 0 to 1, while the box on the form runs from 0 to
    // 100.
    TGradient stops;
    stops.Add(ctCustom, 0xFF000000u, 0);
    stops.Add(ctCustom, 0x00000000u, 1);
    Gradient->InitFromGradient(stops);
}

void TfrmFadeout::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    // Icons are fetched at each showing and not in the constructor. Buttons and table rows are
    // walked with the same index.
    for (size_t i = 0; i < StyleButtons.size(); ++i)
        StyleButtons[i]->setIcon(ThemeIcon(StyleButtonTable[i].List, StyleButtonTable[i].Picture));
}

// Also runs after a thumb has moved, after Reset and after Delete, since each can change which
// stop is selected or what it holds.
void TfrmFadeout::GradientThumbSelected()
{
    btnDelete->setEnabled(Gradient->CanDelete());
    FShowingStop = true;
    edtPos->SetDouble(Gradient->GetPosition());
    // A stop coloured 0x80000000 puts the bar at 128.
    barOpac->SetPosition(int(Gradient->GetColor() >> 24));
    FShowingStop = false;
    RefreshPreview();
}

void TfrmFadeout::OpacityChanged()
{
    if (FShowingStop)
        return;
    // Replaces the top byte and keeps the 24 colour bits: with the bar at 128, 0xFF000000 becomes
    // 0x80000000. The bar's range of 0 to 255 fits that byte exactly.
    Gradient->SetColor((uint32_t(barOpac->GetPosition()) << 24) | (Gradient->GetColor() & 0xFFFFFFu));
    Gradient->RefreshGradient(true);
    RefreshPreview();
}

void TfrmFadeout::PositionChanged()
{
    if (FShowingStop)
        return;
    const double position = edtPos->GetDouble();
    // Both sides are compared in whole hundredths, the precision of the box. A stop at 33.3333
    // shows as 33.33; both give 3333, so the finer position isn't overwritten by its rounded
    // display.
    if (std::nearbyint(Gradient->GetPosition() * 100) != std::nearbyint(position * 100)) {
        Gradient->SetPosition(position);
        Gradient->RefreshGradient(true);
    }
    RefreshPreview();
}

void TfrmFadeout::Apply(bool Preview)
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    // A local copy of the stops, taken once, so all target frames are faded by the same gradient.
    TGradient gradient;
    Gradient->GetGradient(gradient);
    const TSelection& selection = *window->GetImage()->FSelection;
    const TFadeoutStyle style = FStyle;
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        // The selection's bounding rectangle where its mask limits the frame; it is empty
        // when nothing is selected, and the frame then stays as it is.
        const TGPRect rect = mask ? selection.FBRect : TGPRect{0, 0, frame.GetWidth(), frame.GetHeight()};
        // With no mask the rectangle is the frame's own size, so frames of different sizes each
        // get the gradient over their full extent.
        TAdjustment::Fadeout(frame.FBitmap, mask, gradient, style, rect);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
