/*
 * Builds a panel of six small columns of labels and fills them from the coordinate-changed
 * subject. The constructor creates the widgets; FormCreate then attaches the panel to the subject
 * and publishes it through frmInfo and AppContext, and FormDestroy undoes both. After that, a
 * notification arrives in UpdateObserver, which asks the current tool which optional columns
 * apply, writes the label texts and repaints them. ShowColor and ClearAll write to the same labels
 * directly, so whichever call came last decides what is shown.
 */
#include "Workspace/FormInfo.h"

#include "Model/Convert.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/ToolSeam.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

TfrmInfo* frmInfo = nullptr;

namespace {

// These index Columns and are independent of the picture numbers: the angle column is 2 here but
// carries Image6, which sits at Images[5].
constexpr int ColHSB = 0;
constexpr int ColRGB = 1;
constexpr int ColAngle = 2;
constexpr int ColPos = 3;
constexpr int ColAnchor = 4;
constexpr int ColSize = 5;
// The form images of the six pictures, Image1 to Image6.
constexpr std::array<int, 6> ImageIndexes = {0, 0, 3, 2, 1, 1};

const QString NoValue = QStringLiteral("-");

} // namespace

TfrmInfo::TfrmInfo(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmInfo"), parent)
{
    setWindowTitle(QStringLiteral("Info"));
    resize(249, 115);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    // The addresses of the label members go in, and AddColumn stores the new labels through them.
    // Until its column is built a member is null, so nothing may write values before these six
    // calls are done.
    top->addWidget(AddColumn(ColHSB, "Image1", {{"H : ", &Hue}, {"S : ", &Sat}, {"B : ", &Br}}), 1);
    top->addWidget(AddColumn(ColRGB, "Image2", {{"R : ", &R}, {"G : ", &G}, {"B : ", &B}}), 1);
    top->addWidget(AddColumn(ColAngle, "Image6", {{"A : ", &Angle}, {"L : ", &Length}}), 1);
    bottom->addWidget(AddColumn(ColPos, "Image3", {{"X : ", &PosX}, {"Y : ", &PosY}}), 1);
    bottom->addWidget(AddColumn(ColAnchor, "Image4", {{"X : ", &AnchorX}, {"Y : ", &AnchorY}}), 1);
    bottom->addWidget(AddColumn(ColSize, "Image5", {{"W : ", &Width}, {"H : ", &Height}}), 1);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(bottom);
    layout->addStretch(1);
    // Has to follow the AddColumn calls, because SetImages dereferences all six entries of Images.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlFormImages));
}

// FormDestroy may already have run by now; its checks make a second call do nothing.
TfrmInfo::~TfrmInfo()
{
    FormDestroy();
}

QWidget* TfrmInfo::AddColumn(int Index, const char* ImageName, const std::vector<std::pair<QString, QLabel**>>& Rows)
{
    auto* column = new QWidget(this);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    auto* picture = new QLabel(column);
    picture->setObjectName(QString::fromLatin1(ImageName));
    picture->setFixedSize(16, 16);
    grid->addWidget(picture, 0, 0, Qt::AlignTop);
    // The digit after "Image" picks the slot: "Image6" gives 6, so the picture goes to Images[5].
    // A name without a number would give 0 and index out of range.
    Images[size_t(QString::fromLatin1(ImageName).mid(5).toInt() - 1)] = picture;
    for (int row = 0; row < int(Rows.size()); ++row) {
        auto* caption = new QLabel(Rows[size_t(row)].first, column);
        auto* value = new QLabel(NoValue, column);
        // Reserves room for five digits, so the columns do not shift as short numbers change under
        // a moving pointer.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
        grid->addWidget(caption, row, 1);
        grid->addWidget(value, row, 2);
        *Rows[size_t(row)].second = value;
        Components().Add(caption);
    }
    grid->setColumnStretch(2, 1);
    Columns[size_t(Index)] = column;
    return column;
}

void TfrmInfo::SetImages(const TPngImageList& List)
{
    for (size_t i = 0; i < Images.size(); ++i)
        Images[i]->setPixmap(QPixmap::fromImage(List.Image(ImageIndexes[i])));
}

std::array<QLabel*, 14> TfrmInfo::Values() const
{
    return {Hue, Sat, Br, R, G, B, Angle, Length, PosX, PosY, AnchorX, AnchorY, Width, Height};
}

void TfrmInfo::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    if (SubjectMngr) {
        // FAttached remembers that this attach took place, so that FormDestroy detaches just once
        // and not at all if there was no subject manager.
        SubjectMngr->FCoordinateChanged->Attach(this);
        FAttached = true;
    }
    // The optional columns start hidden and stay so until a notification finds a tool that has
    // them.
    ShowWidth(false);
    ShowAnchor(false);
    ShowAngle(false);
    frmInfo = this;
    if (AppContext)
        AppContext->Info = this;
}

// The shared pointers are cleared only while they still refer to this panel, so a panel created
// later keeps its own registration.
void TfrmInfo::FormDestroy()
{
    if (FAttached && SubjectMngr)
        SubjectMngr->FCoordinateChanged->Detach(this);
    FAttached = false;
    if (AppContext && AppContext->Info == this)
        AppContext->Info = nullptr;
    if (frmInfo == this)
        frmInfo = nullptr;
}

void TfrmInfo::ShowWidth(bool Show)
{
    Columns[ColSize]->setVisible(Show);
}

void TfrmInfo::ShowAnchor(bool Show)
{
    Columns[ColAnchor]->setVisible(Show);
}

void TfrmInfo::ShowAngle(bool Show)
{
    Columns[ColAngle]->setVisible(Show);
}

// Takes the colour as 0xRRGGBB and ignores the top byte. For example, 0x336699 shows R 51, G 102
// and B 153, with HSB derived from those three.
void TfrmInfo::ShowColor(uint32_t Col)
{
    const int red = int((Col >> 16) & 0xFF);
    const int green = int((Col >> 8) & 0xFF);
    const int blue = int(Col & 0xFF);
    int h = 0, s = 0, b = 0;
    TConvertColor::RGBToHSB(red, green, blue, h, s, b);
    R->setText(QString::number(red));
    G->setText(QString::number(green));
    B->setText(QString::number(blue));
    Hue->setText(QString::number(h));
    Sat->setText(QString::number(s));
    Br->setText(QString::number(b));
}

void TfrmInfo::ClearAll()
{
    for (QLabel* value : Values())
        value->setText(NoValue);
}

// Other subjects are ignored by comparing addresses. The colour comes ready in both RGB and HSB
// from the subject, so no conversion is done here.
void TfrmInfo::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr || Subject != SubjectMngr->FCoordinateChanged.get())
        return;
    const TCoordinateChangedSubject& c = *SubjectMngr->FCoordinateChanged;
    // Without a context, tool manager or tool this is null, and the three optional columns are
    // hidden.
    const ITool* tool = AppContext && AppContext->ToolMngr ? AppContext->ToolMngr->Tool() : nullptr;
    ShowWidth(tool && tool->HasWidth());
    ShowAnchor(tool && tool->HasAnchor());
    ShowAngle(tool && tool->HasAngle());
    if (c.FOutOfScope) {
        ClearAll();
    } else {
        PosX->setText(QString::number(c.FStop.X));
        PosY->setText(QString::number(c.FStop.Y));
        // Start, size, angle and length describe a gesture, so they are shown only while the
        // button is down. Otherwise they return to the dash instead of keeping the last gesture's
        // numbers.
        if (c.FIsMouseDown) {
            AnchorX->setText(QString::number(c.FStart.X));
            AnchorY->setText(QString::number(c.FStart.Y));
            Width->setText(QString::number(c.FSize.X));
            Height->setText(QString::number(c.FSize.Y));
            Angle->setText(TNumericEdit::FormatGeneral(c.FAngle) + QChar(0x00B0));
            Length->setText(TNumericEdit::FormatGeneral(c.FLength));
        } else {
            for (QLabel* value : {AnchorX, AnchorY, Width, Height, Angle, Length})
                value->setText(NoValue);
        }
        R->setText(QString::number(c.FR));
        G->setText(QString::number(c.FG));
        B->setText(QString::number(c.FB));
        Hue->setText(QString::number(c.FHue));
        Sat->setText(QString::number(c.FSat));
        Br->setText(QString::number(c.FBr));
    }
    // The values follow the pointer at once, without waiting for idle time.
    for (QLabel* value : Values())
        if (value->isVisible())
            value->repaint();
}

// Until a theme is loaded, the built-in pictures set by the constructor stay in place.
void TfrmInfo::ApplyTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->FormImages);
}

} // namespace velto
