/*
 * Edits a hot spot as two bounded whole numbers, with nine buttons that jump to the start, middle
 * or end of each axis. SetHotSpot brings in the point and its limits. From then on the limits live
 * only in the boxes' maxima, from which Place works out its targets through Maximum and Middle.
 * The caller reads the result from the boxes after the modal run, unless the user went to the
 * canvas tool, which ends the dialog as cancelled.
 */
#include "MainWindow/FormHotSpot.h"

#include "Services/Core/DialogService.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/ToolManager.h"
#include "Workspace/NumericEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

TfrmHotSpot::TfrmHotSpot(const QString& Name) : TfrmDialog(Name)
{
    setWindowTitle(QStringLiteral("Cursor Hot Spot"));
    auto* layout = new QVBoxLayout(this);
    // TfrmDialog::showEvent looks for this constraint on a QVBoxLayout and then widens the dialog
    // with a strut. Another outer layout type would take the minimum-width path instead.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    auto* boxes = new QGridLayout;
    lblX = new QLabel(QStringLiteral("&X Position"), this);
    lblX->setObjectName(QStringLiteral("lblX"));
    lblY = new QLabel(QStringLiteral("&Y Position"), this);
    lblY->setObjectName(QStringLiteral("lblY"));
    edtX = new TNumericEdit(this);
    edtX->setObjectName(QStringLiteral("edtX"));
    edtY = new TNumericEdit(this);
    edtY->setObjectName(QStringLiteral("edtY"));
    for (TNumericEdit* box : {edtX, edtY}) {
        box->SetMax(10);
        box->SetInteger(0);
        box->setFixedWidth(56);
    }
    lblX->setBuddy(edtX);
    lblY->setBuddy(edtY);
    btnHotSpot = new QToolButton(this);
    btnHotSpot->setObjectName(QStringLiteral("btnHotSpot"));
    btnHotSpot->setToolTip(QStringLiteral("Find Hot Spot"));
    btnHotSpot->setText(QStringLiteral("..."));
    btnHotSpot->setAutoRaise(true);
    connect(btnHotSpot, &QToolButton::clicked, this, [this] { btnHotSpotClick(); });
    boxes->addWidget(lblX, 0, 0);
    boxes->addWidget(edtX, 0, 1);
    boxes->addWidget(lblY, 1, 0);
    boxes->addWidget(edtY, 1, 1);
    boxes->addWidget(btnHotSpot, 0, 2, 2, 1);
    top->addLayout(boxes);
    top->addSpacing(12);
    auto* places = new QGridLayout;
    places->setSpacing(2);
    for (size_t i = 0; i < HotSpotButtons.size(); ++i) {
        const THotSpotButton& spec = HotSpotButtons[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(spec.Name));
        button->setToolTip(QString::fromLatin1(spec.Hint));
        button->setFixedSize(22, 22);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        PlaceButtons[i] = button;
        // The enum values double as grid cells, with pStart 0, pMiddle 1 and pEnd 2: Bottom Left
        // has X pStart and Y pEnd and so sits in row 2, column 0. Reordering TPlace would move the
        // buttons.
        places->addWidget(button, int(spec.Y), int(spec.X));
        // The captured reference points into HotSpotButtons, which lives as long as the program,
        // so it outlasts this loop.
        connect(button, &QToolButton::clicked, this, [this, &spec] { Place(spec); });
        Components().Add(button);
    }
    top->addLayout(places);
    layout->addLayout(top);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
    for (QObject* part : std::initializer_list<QObject*>{lblX, lblY, btnHotSpot})
        Components().Add(part);
    ApplyTheme();
}

int TfrmHotSpot::Maximum(double BoxMaximum)
{
    // NaN, infinities and negative values count as 0. The upper limit is tested before the cast
    // because converting a double beyond the range of int is undefined.
    if (!std::isfinite(BoxMaximum) || BoxMaximum <= 0)
        return 0;
    return BoxMaximum >= 2147483647.0 ? 2147483647 : int(BoxMaximum);
}

int TfrmHotSpot::Middle(double BoxMaximum)
{
    // The maximum is truncated before it is halved. A maximum of 31 gives 15.5 and so 16, and 33
    // gives 16.5 and also 16.
    return int(std::nearbyint(Maximum(BoxMaximum) / 2.0));
}

void TfrmHotSpot::SetHotSpot(int X, int Y, int MaxX, int MaxY)
{
    // A maximum of 0 leaves the boxes one value only.
    edtX->SetMin(0);
    edtY->SetMin(0);
    // 1e-9 is above zero yet truncates to 0, so Maximum and Middle still place the spot at 0 on
    // such an axis.
    edtX->SetMax(std::max(MaxX, 0) > 0 ? MaxX : 1e-9);
    edtY->SetMax(std::max(MaxY, 0) > 0 ? MaxY : 1e-9);
    // The values follow the limits, so they never meet those of an earlier call or the
    // constructor's 10.
    edtX->SetInteger(X);
    edtY->SetInteger(Y);
}

void TfrmHotSpot::Place(const THotSpotButton& Button)
{
    const auto value = [](THotSpotButton::TPlace Where, double BoxMaximum) {
        switch (Where) {
        case THotSpotButton::pStart:
            return 0;
        case THotSpotButton::pMiddle:
            return Middle(BoxMaximum);
        case THotSpotButton::pEnd:
            return Maximum(BoxMaximum);
        }
        return 0;
    };
    // Each axis uses its own box's maximum: with maxima 31 and 47, Bottom Center gives X 16 and Y
    // 47.
    edtX->SetInteger(value(Button.X, edtX->GetMax()));
    edtY->SetInteger(value(Button.Y, edtY->GetMax()));
}

void TfrmHotSpot::btnHotSpotClick()
{
    // Clicking Cancel takes the same way out as the user would, through done(mrCancel). The modal
    // loop returns only after this handler ends, so the tool is already switched when the caller
    // sees the result.
    btnCancel->click();
    if (ToolMngr)
        ToolMngr->SelectHotSpotTool();
}

void TfrmHotSpot::ApplyTheme()
{
    const bool themed = ThemeMngr && ThemeMngr->Loaded();
    const TPngImageList small =
        themed ? ThemeMngr->List(TThemeList::tlSmallToolbar) : TThemeManager::BuiltInList(TThemeList::tlSmallToolbar);
    const TPngImageList form =
        themed ? ThemeMngr->List(TThemeList::tlFormImages) : TThemeManager::BuiltInList(TThemeList::tlFormImages);
    for (size_t i = 0; i < HotSpotButtons.size(); ++i)
        PlaceButtons[i]->setIcon(small.Icon(HotSpotButtons[i].Image));
    const QIcon find = form.Icon(FindHotSpotImage);
    btnHotSpot->setIcon(find);
    // Without a picture the button falls back to its "..." text instead of showing blank.
    btnHotSpot->setToolButtonStyle(find.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

void TfrmHotSpot::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    // A theme may have been loaded since the constructor picked the pictures. With none loaded,
    // the ones already set stay.
    if (ThemeMngr && ThemeMngr->Loaded())
        ApplyTheme();
}

} // namespace velto
