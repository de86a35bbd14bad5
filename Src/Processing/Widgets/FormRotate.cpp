/*
 * Turns the target frames by a whole number of degrees about a centre and previews the result as
 * the controls move. A changed control leads through ControlChanged to a preview refresh, and
 * Apply reads the controls afresh each time. FActivated holds back those refreshes, and the saving
 * of options, until the first show has loaded the stored values. SetCentreRange has to be given
 * the frame's size first, since the centre reads as 0, 0 until then.
 */
#include "Processing/Widgets/FormRotate.h"

#include "Model/VTMultiImage.h"
#include "Processing/Preview.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

TGDITrackBarEdit* NewBar(const QString& name, QWidget* parent)
{
    auto* bar = new TGDITrackBarEdit(parent);
    bar->setObjectName(name);
    bar->SetContinousUpdate(true);
    bar->setFixedSize(260, 24);
    bar->SetEditWidth(40);
    return bar;
}

} // namespace

TfrmRotate::TfrmRotate(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmRotate"), parent)
{
    setWindowTitle(QStringLiteral("Rotate"));
    QWidget* area = ContentArea();
    lblAngle = NewLabel(QStringLiteral("lblAngle"), QStringLiteral("Angle"), area);
    edtAngle = new TNumericEdit(area);
    edtAngle->setObjectName(QStringLiteral("edtAngle"));
    edtAngle->SetMax(359);
    edtAngle->SetMin(0);
    edtAngle->SetInteger(0);
    edtAngle->setFixedWidth(50);
    lblAngle->setBuddy(edtAngle);
    lblDirection = NewLabel(QStringLiteral("lblDirection"), QStringLiteral("Direction"), area);
    rbLeft = new QRadioButton(QStringLiteral("Left"), area);
    rbLeft->setObjectName(QStringLiteral("rbLeft"));
    rbRight = new QRadioButton(QStringLiteral("Right"), area);
    rbRight->setObjectName(QStringLiteral("rbRight"));
    rbLeft->setChecked(true);
    lblPosX = NewLabel(QStringLiteral("lblPosX"), QStringLiteral("Center X"), area);
    lblPosY = NewLabel(QStringLiteral("lblPosY"), QStringLiteral("Center Y"), area);
    barPosX = NewBar(QStringLiteral("barPosX"), area);
    barPosY = NewBar(QStringLiteral("barPosY"), area);
    auto* directions = new QHBoxLayout;
    directions->addWidget(rbLeft);
    directions->addWidget(rbRight);
    directions->addStretch();
    auto* grid = new QGridLayout(area);
    grid->addWidget(lblAngle, 0, 0);
    grid->addWidget(edtAngle, 0, 1, Qt::AlignLeft);
    grid->addWidget(lblDirection, 1, 0);
    grid->addLayout(directions, 1, 1);
    grid->addWidget(lblPosX, 2, 0);
    grid->addWidget(barPosX, 2, 1);
    grid->addWidget(lblPosY, 3, 0);
    grid->addWidget(barPosY, 3, 1);
    grid->setColumnStretch(2, 1);
    for (QObject* component :
         std::initializer_list<QObject*>{lblAngle, lblDirection, rbLeft, rbRight, lblPosX, lblPosY})
        Components().Add(component);
    edtAngle->OnChange = [this](QObject*) { ControlChanged(); };
    // One button is enough: the two exclude each other, so this one toggles at either choice, and
    // connecting both would refresh twice.
    connect(rbLeft, &QRadioButton::toggled, this, [this] { ControlChanged(); });
    barPosX->OnChange = [this](QObject*) { ControlChanged(); };
    barPosY->OnChange = [this](QObject*) { ControlChanged(); };
    resize(400, 190);
}

// Angle and direction are kept even after Cancel, but not the centre, whose range depends on the
// frame. A dialog never shown leaves the stored values alone.
TfrmRotate::~TfrmRotate()
{
    if (!FActivated)
        return;
    FSetting.Angle = Angle();
    FSetting.LeftDirection = Left();
}

// A width of 32 gives positions 0 to 31 and a centre of 15. The maximum is set before the position
// so that the new position fits the range.
void TfrmRotate::SetCentreRange(int Width, int Height)
{
    FMaxX = std::max(Width - 1, 0);
    FMaxY = std::max(Height - 1, 0);
    // A range of one position cannot be a slider's: the bar then stays at 0.
    barPosX->SetMax(std::max(FMaxX, 1));
    barPosY->SetMax(std::max(FMaxY, 1));
    barPosX->SetPosition(FMaxX / 2);
    barPosY->SetPosition(FMaxY / 2);
}

// The height shrinks by two bars of 24 and a gap of 10, 58 in all. Each call takes that off again,
// so call it once. The hidden bars keep their positions.
void TfrmRotate::HideCentre()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{barPosX, barPosY, lblPosX, lblPosY})
        widget->hide();
    resize(width(), height() - 2 * barPosX->height() - 10);
}

int TfrmRotate::Angle() const
{
    return edtAngle->GetInteger();
}

bool TfrmRotate::Left() const
{
    return rbLeft->isChecked();
}

// The cap matters for a frame one pixel wide: its bar runs to 1, but the only valid position is 0.
int TfrmRotate::CentreX() const
{
    return std::min(barPosX->GetPosition(), FMaxX);
}

int TfrmRotate::CentreY() const
{
    return std::min(barPosY->GetPosition(), FMaxY);
}

// Works in percent of the selected frame's range. Position 15 of 0 to 31 is about 48.39 percent,
// which in a frame 64 wide is 30.97, rounded to 31.
QPoint TfrmRotate::FractionCentre(int Width, int Height) const
{
    const double u = FMaxX > 0 ? CentreX() * 100.0 / FMaxX : 50.0;
    const double v = FMaxY > 0 ? CentreY() * 100.0 / FMaxY : 50.0;
    return {int(std::nearbyint(Width * u / 100.0)), int(std::nearbyint(Height * v / 100.0))};
}

void TfrmRotate::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    if (FActivated)
        return;
    // Loading happens while FActivated is still false, so the changes made here cause one refresh
    // at the end instead of several.
    edtAngle->SetInteger(std::clamp<int>(FSetting.Angle, 0, 359));
    (FSetting.LeftDirection ? rbLeft : rbRight)->setChecked(true);
    FActivated = true;
    RefreshPreview();
}

void TfrmRotate::ControlChanged()
{
    if (FActivated)
        RefreshPreview();
}

void TfrmRotate::Apply(bool Preview)
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    const int angle = Angle();
    const bool left = Left();
    const bool all = TargetsAllFrames(*window->GetImage(), TImageCommand::AdjustAll(), Preview);
    // At angle 0 no frame is touched, yet the image is still redrawn below.
    if (angle != 0)
        ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap*) {
            // Frames may differ in size, so with all of them as the target each gets its own
            // centre. The mask goes unused: the rotation is given no selection.
            const QPoint centre =
                all ? FractionCentre(frame.GetWidth(), frame.GetHeight()) : QPoint(CentreX(), CentreY());
            frame.Rotate(angle, centre.x(), centre.y(), left);
        });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
