/*
 * Builds the dialog that asks which colour to trim away and from which sides, drawing its small
 * pictures in code. The constructor creates the controls and then copies FSetting into them; the
 * destructor copies the controls back, whether the dialog ended with OK or Cancel. In between, the
 * controls themselves hold the state: TrimColor reads the radio buttons, and a toggled check box
 * runs ShowSides, which matches the red markers to the boxes. No trimming is done here.
 */
#include "Processing/Widgets/FormTrim.h"

#include "Services/Widgets/FormSetting.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The frame is 64 x 64 pixels; a side's marker is twice Marker thick, so 64 x 12 or 12 x 64.
constexpr int FrameSide = 64;
constexpr int Marker = 6;

// Qt makes push buttons in a dialog auto-default, and such a button takes over as the default when
// it gets the focus. Both flags are cleared so that the constructor decides which button answers
// Enter.
QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The frame: a checkered square with a dark outline.
QPixmap FramePicture()
{
    QPixmap picture(FrameSide, FrameSide);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Odd rows of cells start one cell further in: at y = 0 the grey cells are at x = 0, 16, 32
    // and 48, at y = 8 they are at 8, 24, 40 and 56.
    for (int y = 0; y < FrameSide; y += 8)
        for (int x = (y / 8 % 2) * 8; x < FrameSide; x += 16)
            painter.fillRect(x, y, 8, 8, QColor(0xCC, 0xCC, 0xCC));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // A one-pixel pen puts the right and bottom edges at x + width and y + height, so 63 keeps
    // them inside the picture.
    painter.drawRect(0, 0, FrameSide - 1, FrameSide - 1);
    return picture;
}

// A side's marker: a red bar with an arrow pointing into the frame.
QPixmap SidePicture(bool Horizontal, bool PointsDownOrRight)
{
    const QSize size = Horizontal ? QSize(FrameSide, Marker * 2) : QSize(Marker * 2, FrameSide);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xD0, 0x20, 0x20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    const int mid = (Horizontal ? size.width() : size.height()) / 2;
    if (Horizontal) {
        // The bar lies on the outer edge and the arrow's tip on the edge next to the frame. For
        // the top marker the bar starts at y = 0 and the arrow runs from 3 to 12; for the bottom
        // one the bar starts at 6 + 3 = 9 and the arrow runs from 9 up to 0.
        const int bar = PointsDownOrRight ? 0 : Marker + 3;
        painter.drawRect(4, bar, size.width() - 8, 3);
        const int tip = PointsDownOrRight ? size.height() : 0;
        const int base = PointsDownOrRight ? 3 : size.height() - 3;
        painter.drawPolygon(QPolygon({QPoint(mid - 5, base), QPoint(mid + 5, base), QPoint(mid, tip)}));
    } else {
        // The same geometry with x in place of y.
        const int bar = PointsDownOrRight ? 0 : Marker + 3;
        painter.drawRect(bar, 4, 3, size.height() - 8);
        const int tip = PointsDownOrRight ? size.width() : 0;
        const int base = PointsDownOrRight ? 3 : size.width() - 3;
        painter.drawPolygon(QPolygon({QPoint(base, mid - 5), QPoint(base, mid + 5), QPoint(tip, mid)}));
    }
    return picture;
}

QLabel* NewPicture(const QString& name, const QPixmap& picture, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(picture);
    // Keeps the layout from stretching the label, which would open a gap between marker and frame.
    label->setFixedSize(picture.size());
    return label;
}

} // namespace

TfrmTrim::TfrmTrim(QWidget* parent) : TfrmBase(QStringLiteral("frmTrim"), parent)
{
    setWindowTitle(QStringLiteral("Trim"));
    grpColor = new QGroupBox(QStringLiteral(" Color "), this);
    grpColor->setObjectName(QStringLiteral("grpColor"));
    rbTransp = new QRadioButton(QStringLiteral("Transparent"), grpColor);
    rbTransp->setObjectName(QStringLiteral("rbTransp"));
    rbTop = new QRadioButton(QStringLiteral("Top Left"), grpColor);
    rbTop->setObjectName(QStringLiteral("rbTop"));
    rbBottom = new QRadioButton(QStringLiteral("Bottom Right"), grpColor);
    rbBottom->setObjectName(QStringLiteral("rbBottom"));
    auto* colours = new QVBoxLayout(grpColor);
    colours->addWidget(rbTransp);
    colours->addWidget(rbTop);
    colours->addWidget(rbBottom);
    colours->addStretch();

    grpTrim = new QGroupBox(QStringLiteral(" Trim "), this);
    grpTrim->setObjectName(QStringLiteral("grpTrim"));
    // The boxes are connected before the marker labels exist, so they must not be toggled until
    // those are made: ShowSides would use null labels. The stored values are therefore set at the
    // end of the constructor.
    const auto box = [this](const char* name, const char* caption) {
        auto* check = new QCheckBox(QString::fromLatin1(caption), grpTrim);
        check->setObjectName(QString::fromLatin1(name));
        Components().Add(check);
        connect(check, &QCheckBox::toggled, this, &TfrmTrim::ShowSides);
        return check;
    };
    cbTop = box("cbTop", "Top");
    cbLeft = box("cbLeft", "Left");
    cbBottom = box("cbBottom", "Bottom");
    cbRight = box("cbRight", "Right");
    imgFrame = NewPicture(QStringLiteral("imgFrame"), FramePicture(), grpTrim);
    imgTop = NewPicture(QStringLiteral("imgTop"), SidePicture(true, true), grpTrim);
    imgBottom = NewPicture(QStringLiteral("imgBottom"), SidePicture(true, false), grpTrim);
    imgLeft = NewPicture(QStringLiteral("imgLeft"), SidePicture(false, true), grpTrim);
    imgRight = NewPicture(QStringLiteral("imgRight"), SidePicture(false, false), grpTrim);
    // Each marker keeps its place while hidden, so the picture does not move.
    for (QLabel* marker : {imgTop, imgBottom, imgLeft, imgRight}) {
        QSizePolicy policy = marker->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        marker->setSizePolicy(policy);
    }
    auto* sides = new QGridLayout(grpTrim);
    sides->addWidget(cbTop, 0, 2, Qt::AlignCenter);
    sides->addWidget(imgTop, 1, 2, Qt::AlignCenter);
    sides->addWidget(cbLeft, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    sides->addWidget(imgLeft, 2, 1);
    sides->addWidget(imgFrame, 2, 2);
    sides->addWidget(imgRight, 2, 3);
    sides->addWidget(cbRight, 2, 4, Qt::AlignLeft | Qt::AlignVCenter);
    sides->addWidget(imgBottom, 3, 2, Qt::AlignCenter);
    sides->addWidget(cbBottom, 4, 2, Qt::AlignCenter);
    sides->setSpacing(2);

    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    // The check boxes are missing here because box has already added them. The list type is
    // spelled out since pointers to different classes give no common type to deduce.
    for (QObject* component :
         std::initializer_list<QObject*>{grpColor, rbTransp, rbTop, rbBottom, grpTrim, btnOK, btnCancel})
        Components().Add(component);
    auto* top = new QHBoxLayout;
    top->addWidget(grpColor);
    top->addWidget(grpTrim, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter is OK.
    btnOK->setDefault(true);
    // Top Left wins if both flags are stored as true, and Transparent is the fallback when neither
    // is, so one button is checked whatever was stored.
    rbTop->setChecked(FSetting.ColTop);
    rbBottom->setChecked(FSetting.ColBottom && !rbTop->isChecked());
    rbTransp->setChecked(!rbTop->isChecked() && !rbBottom->isChecked());
    cbTop->setChecked(FSetting.TrimTop);
    cbLeft->setChecked(FSetting.TrimLeft);
    cbBottom->setChecked(FSetting.TrimBottom);
    cbRight->setChecked(FSetting.TrimRight);
    // Needed when all four boxes are stored as off: they start unchecked, so no toggled signal
    // comes and the markers would stay visible.
    ShowSides();
    setFixedSize(420, 250);
}

TfrmTrim::~TfrmTrim()
{
    // The controls are child widgets, which Qt deletes in the base destructor, so they can still
    // be read here.
    FSetting.ColTransp = rbTransp->isChecked();
    FSetting.ColTop = rbTop->isChecked();
    FSetting.ColBottom = rbBottom->isChecked();
    FSetting.TrimTop = cbTop->isChecked();
    FSetting.TrimLeft = cbLeft->isChecked();
    FSetting.TrimBottom = cbBottom->isChecked();
    FSetting.TrimRight = cbRight->isChecked();
}

TTrimColor TfrmTrim::TrimColor() const
{
    if (rbTop->isChecked())
        return tcTopLeft;
    if (rbBottom->isChecked())
        return tcBottomRight;
    return tcTransparent;
}

void TfrmTrim::ShowSides()
{
    imgTop->setVisible(cbTop->isChecked());
    imgLeft->setVisible(cbLeft->isChecked());
    imgBottom->setVisible(cbBottom->isChecked());
    imgRight->setVisible(cbRight->isChecked());
}

void TfrmTrim::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created at the first show and kept, so later shows do not create it again.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
}

void TfrmTrim::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Set after the base call so that it replaces whatever action the base chose.
    action = TCloseAction::caHide;
}

} // namespace velto
