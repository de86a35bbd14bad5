#include "MainWindow/FormTest.h"

#include "Model/GDIColors.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Services/Core/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace velto {

namespace {

constexpr int MinimumFrameMs = 16;

QCursor CursorOf(const TVTImage& Frame, int HotX, int HotY)
{
    return QCursor(QPixmap::fromImage(Frame.FBitmap.Image()), HotX, HotY);
}

// $00BBGGRR to a colour and back.
QColor ColorOfTColor(int32_t Value)
{
    const auto v = uint32_t(Value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t TColorOf(QColor Color)
{
    return int32_t(uint32_t(Color.red()) | uint32_t(Color.green()) << 8 | uint32_t(Color.blue()) << 16);
}

} // namespace

std::vector<TTestCursorFrame> LoadTestCursor(const QString& FileName)
{
    std::vector<TTestCursorFrame> frames;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    const bool animated = file.read(4) == "RIFF";
    file.close();
    if (animated) {
        TVTAni ani;
        ani.FVerbose = false;
        if (!ani.LoadFromFile(FileName))
            return frames;
        for (int i = 0; i < ani.GetImageCount(); ++i) {
            const auto* frame = dynamic_cast<const TVTImageAni*>(ani.GetImage(i));
            if (!frame)
                continue;
            const double ms = std::nearbyint(frame->GetFrameRate() * 1000.0);
            const int duration = ms >= 2147483647.0 ? 2147483647 : std::max(MinimumFrameMs, int(ms));
            frames.push_back({CursorOf(*frame, ani.FHotSpotX, ani.FHotSpotY), duration});
        }
        return frames;
    }
    TVTCursor cursor;
    cursor.FVerbose = false;
    if (!cursor.LoadFromFile(FileName))
        return frames;
    // The frame a system load takes: nearest to 32 x 32, the deeper of two as near.
    const TVTImageCursor* best = nullptr;
    int bestDistance = 0;
    for (int i = 0; i < cursor.GetImageCount(); ++i) {
        const auto* frame = dynamic_cast<const TVTImageCursor*>(cursor.GetImage(i));
        if (!frame)
            continue;
        const int distance = std::abs(frame->GetWidth() - 32) + std::abs(frame->GetHeight() - 32);
        if (!best || distance < bestDistance || (distance == bestDistance && frame->FDataType > best->FDataType)) {
            best = frame;
            bestDistance = distance;
        }
    }
    if (best)
        frames.push_back({CursorOf(*best, best->FHotSpotX, best->FHotSpotY), 0});
    return frames;
}

TTestImage::TTestImage(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(120, 120);
}

void TTestImage::Fill(QColor Background, QColor Pen)
{
    FBackground = Background;
    FPen = Pen;
    down = false;
    if (FPicture.size() != size())
        FPicture = QImage(size(), QImage::Format_ARGB32);
    FPicture.fill(Background);
    update();
}

void TTestImage::resizeEvent(QResizeEvent*)
{
    QImage grown(size(), QImage::Format_ARGB32);
    grown.fill(FBackground);
    QPainter(&grown).drawImage(0, 0, FPicture);
    FPicture = grown;
}

void TTestImage::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, FPicture);
}

void TTestImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    curPt = oldPt = event->position().toPoint();
    down = true;
    if (FPicture.rect().contains(curPt))
        FPicture.setPixelColor(curPt, Qt::black);
    update();
}

void TTestImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!down)
        return;
    oldPt = curPt;
    curPt = event->position().toPoint();
    QPainter painter(&FPicture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FPen, 0));
    painter.drawLine(oldPt, curPt);
    update();
}

void TTestImage::mouseReleaseEvent(QMouseEvent*)
{
    down = false;
}

void TTestImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double click stands for its second press, which starts no stroke.
    down = false;
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

TfrmTest::TfrmTest() : TfrmDialog(QStringLiteral("frmTest"))
{
    setWindowTitle(QStringLiteral("Cursor Test"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* groups = new QHBoxLayout;
    grpDraw = new QGroupBox(QStringLiteral(" Test Draw "), this);
    grpDraw->setObjectName(QStringLiteral("grpDraw"));
    auto* drawColumn = new QVBoxLayout(grpDraw);
    Image1 = new TTestImage(grpDraw);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(200, 160);
    drawColumn->addWidget(Image1);
    groups->addWidget(grpDraw);
    grpControl = new QGroupBox(QStringLiteral(" Test Controls "), this);
    grpControl->setObjectName(QStringLiteral("grpControl"));
    auto* controls = new QVBoxLayout(grpControl);
    Button1 = new QPushButton(QStringLiteral("Button"), grpControl);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Edit1 = new QLineEdit(grpControl);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Radio 1"), grpControl);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Radio 2"), grpControl);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1 = new QCheckBox(QStringLiteral("Check Box"), grpControl);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox1 = new QComboBox(grpControl);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(QString::number(i));
    for (QWidget* control :
         std::initializer_list<QWidget*>{Button1, Edit1, RadioButton1, RadioButton2, CheckBox1, ComboBox1})
        controls->addWidget(control);
    controls->addStretch();
    groups->addWidget(grpControl);
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton(QStringLiteral("Close"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(Image1, &TTestImage::DoubleClicked, this, [this] { Image1DblClick(); });
    FAnimation.SetOnTimer([this] {
        if (!FFrames.empty())
            ShowFrame((FFrame + 1) % int(FFrames.size()));
    });
    for (QObject* part : std::initializer_list<QObject*>{grpDraw, grpControl, Button1, RadioButton1, RadioButton2,
                                                         CheckBox1, btnCancel})
        Components().Add(part);
}

TfrmTest::~TfrmTest()
{
    FAnimation.SetEnabled(false);
    FormDestroy();
}

void TfrmTest::FormCreate()
{
    TfrmDialog::FormCreate();
    Setting = std::make_unique<TFrmTestSetting>();
}

void TfrmTest::FormDestroy()
{
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting.reset();
}

std::vector<QWidget*> TfrmTest::CursorWidgets() const
{
    return {grpDraw, grpControl, Button1, Edit1, RadioButton1, RadioButton2, CheckBox1, ComboBox1};
}

void TfrmTest::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    if (FFrame < 0)
        SetCursor();
    SetImageColor();
}

void TfrmTest::SetCursor()
{
    FAnimation.SetEnabled(false);
    FFrames = FFileName.isEmpty() ? std::vector<TTestCursorFrame>{} : LoadTestCursor(FFileName);
    FFrame = -1;
    if (FFrames.empty()) {
        for (QWidget* widget : CursorWidgets())
            widget->unsetCursor();
        return;
    }
    ShowFrame(0);
}

void TfrmTest::ShowFrame(int Index)
{
    if (Index < 0 || Index >= int(FFrames.size()))
        return;
    FFrame = Index;
    for (QWidget* widget : CursorWidgets())
        widget->setCursor(FFrames[size_t(Index)].Cursor);
    FAnimation.SetEnabled(false);
    if (FFrames.size() > 1) {
        FAnimation.SetInterval(FFrames[size_t(Index)].Duration);
        FAnimation.SetEnabled(true);
    }
}

void TfrmTest::SetImageColor()
{
    if (!Setting)
        return;
    Image1->Fill(ColorOfTColor(Setting->BGColor), ColorOfTColor(Setting->FGColor));
}

void TfrmTest::Image1DblClick()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs || !Setting)
        return;
    const std::optional<QColor> chosen = dialogs->AskColor({ColorOfTColor(Setting->BGColor), TColorDialogMode::cmFull});
    if (!chosen)
        return;
    Setting->BGColor = TColorOf(*chosen);
    SetImageColor();
}

} // namespace velto
