/*
 * Shows the selection mode buttons next to a tolerance bar and keeps both values in the settings
 * shared with the selection tools. Modes builds and tracks the buttons, while this form lays them
 * out. FormCreate loads the values and FormDestroy, also called by the destructor, saves them.
 */
#include "Tools/FormToolMagicWand.h"

#include "Services/Widgets/ThemeManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

// Modes is initialised before the body runs, so its buttons already exist when they are put into
// the layout.
TfrmToolMagicWand::TfrmToolMagicWand(QWidget* parent)
    : TfrmTransparent(QStringLiteral("frmToolMagicWand"), parent), Modes(*this)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Modes.btnNewSel, Modes.btnAddSel, Modes.btnSubSel, Modes.btnDeselect})
        layout->addWidget(widget);
    layout->addSpacing(8);
    lblTolerance = new QLabel(QStringLiteral("Tolerance"), this);
    lblTolerance->setObjectName(QStringLiteral("lblTolerance"));
    barTolerance = new TGDITrackBarEdit(this);
    barTolerance->setObjectName(QStringLiteral("barTolerance"));
    barTolerance->SetMin(0);
    barTolerance->SetMax(100);
    barTolerance->setFixedWidth(150);
    lblPercent = new QLabel(QStringLiteral("%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lblTolerance, barTolerance, lblPercent}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolMagicWand::~TfrmToolMagicWand()
{
    FormDestroy();
}

void TfrmToolMagicWand::FormCreate()
{
    TfrmTransparent::FormCreate();
    Modes.btnDeselect->setText(QString());
    Setting = std::make_unique<TFrmToolSelectionSetting>();
    barTolerance->SetPosition(Setting->GetMagicWandTolerance());
    // Restores the stored mode through the buttons' own click path, and FormDestroy reads it back
    // from Modes.Mode().
    Modes.Click(Setting->GetSelectionType());
    SetTheme();
}

void TfrmToolMagicWand::FormDestroy()
{
    if (!Setting)
        return;
    Setting->SelectionType.Set(Modes.Mode());
    Setting->MagicWandTolerance.Set(GetTolerance());
    Setting->Save();
    // Makes a later call return early, so the destructor does not save again after an explicit
    // FormDestroy.
    Setting.reset();
}

void TfrmToolMagicWand::SetTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        Modes.SetImages(ThemeMngr->FormImages, ThemeMngr->Toolbar);
}

int TfrmToolMagicWand::GetTolerance() const
{
    return barTolerance->GetPosition();
}

} // namespace velto
