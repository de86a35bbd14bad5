/*
 * Builds and drives the Welcome window. Two constant tables describe its quick-start buttons and
 * page links, the constructor turns them into widgets, and a small tip reader steps through the
 * numbered messages of the language file. FormCreate then fills in what depends on settings, theme
 * and chance, and the first show event reads the recent files. A quick start either runs a main
 * window command and closes the window, or asks for pictures and closes it only once one of them
 * has converted. The global pointer to the window is given up on close as well as on destruction.
 */
#include "MainWindow/FormTips.h"

#include "Formats/IOManager.h"
#include "MainWindow/FileCommands.h"
#include "MainWindow/FormMain.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

namespace velto {

TfrmTips* frmTips = nullptr;

namespace {

QString TipKey(int Number)
{
    return QStringLiteral("msgTip") + QString::number(Number);
}

QString TipText(int Number)
{
    return Lang.ReadMessage(TipKey(Number), QStringLiteral("..."));
}

// Name becomes the button's object name; the row's index in the table is its TQuickStart value.
struct TQuickStartRow {
    const char* Name;
    const char* Caption;
    // The main window's command; none for a picture conversion.
    const char* Action;
    // Its picture in the main tool-bar list.
    int Image;
};

// The rows stand in the order of TQuickStart, because the index is cast to that enum for a click
// and back to an index for the lookup. A new quick start changes the enum, QuickStartCount and
// this table together: with a row too few the table still compiles, and its last row holds null
// names.
constexpr TQuickStartRow QuickStartRows[TfrmTips::QuickStartCount] = {
    {"btnNewIcon", "Create a new icon project", "actNewIcon", 1},
    {"btnNewCursor", "Create a new cursor project", "actNewCursor", 2},
    {"btnNewImage", "Create a new image project", "actNewImage", 0},
    {"btnNewToolbar", "Create a new toolbar image strip", "actNewToolbar", 69},
    {"btnWinIcon", "Create Windows icon from an image", nullptr, 30},
    {"btnMacIcon", "Create Macintosh icon from an image", nullptr, 31},
    {"btnCursorFromImage", "Create cursor from an image", nullptr, 55},
    {"btnIconLibrary", "Create a new icon library", "actResEditIcl", 0},
    {"btnCursorLibrary", "Create a new cursor library", "actResEditCul", 0},
    {"btnOpen", "Open an existing file", "actOpen", 3},
    {"btnExtract", "Extract icons from files", "actExtract", 3},
};

// Page and Help travel to the click handler as properties of the label. Help also makes the
// constructor put the "Info (EN)" heading above the link, so a second row with it set would bring
// a second heading.
struct TLinkRow {
    const char* Name;
    const char* Caption;
    const char* Page;
    bool Help;
};

constexpr TLinkRow LinkRows[] = {
    {"lblTut15", "Create icons from image objects", "tut15.html", false},
    {"lblTut3", "Create an icon from an image ", "tut3.html", false},
    {"lblTut1", "Create your first icon", "tut1.html", false},
    {"lblTut10", "Extract icons from exe or dll files ", "tut10.html", false},
    {"lblTut5", "Create an icon library ", "tut5.html", false},
    {"lblTut11", "Create favicons for your website", "tut11.html", false},
    {"lblTut9", "Convert Mac icons to Win icons", "tut9.html", false},
    {"lblMore", "More...", "index.html", false},
    {"lblIcons", "About Icons and Cursors", "icons.html", true},
};

// A white box of the window.
QWidget* Box(QWidget* Parent, const char* Name, const QRect& Geometry)
{
    auto* box = new QWidget(Parent);
    box->setObjectName(QLatin1String(Name));
    // A child widget shows its parent's background unless it fills its own, so without this the
    // white palette would have no effect.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // Children inherit the palette, and item views paint their background with Base, so the recent
    // list turns white with its box.
    palette.setColor(QPalette::Base, Qt::white);
    box->setPalette(palette);
    box->setGeometry(Geometry);
    return box;
}

// The width comes from the parent's present size, so the parent needs its geometry first; in the
// 192 wide "Open" box the label gets 172.
QLabel* Heading(QWidget* Parent, const char* Name, const char* Text, int Top)
{
    auto* label = new QLabel(QString::fromUtf8(Text), Parent);
    label->setObjectName(QLatin1String(Name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(10, Top, Parent->width() - 20, 20);
    return label;
}

// The tip band's light bulb.
QPixmap Light()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // The memory of a new QImage is not initialised; the transparent fill lets the white band show
    // around the bulb.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 64));
    painter.drawEllipse(QRectF(6, 2, 20, 20));
    painter.setBrush(QColor(140, 140, 150));
    // The grey base starts at y 21 and the yellow circle ends at 22, so the two overlap by a pixel
    // and leave no gap.
    painter.drawRoundedRect(QRectF(11, 21, 10, 8), 2, 2);
    return QPixmap::fromImage(image);
}

} // namespace

// Counts the tips by asking for one message after another until a text is empty. Texts for 1 to 5
// and none for 6 give a MaxTipNumber of 5; a text numbered 7 would not be found, because the gap
// ends the count.
TTips::TTips(TRandom Random) : FRandom(std::move(Random))
{
    // Calling an empty std::function throws, so a generator left out is replaced before anything
    // can use it. Passing one makes the choice of tip predictable.
    if (!FRandom)
        FRandom = [](int bound) { return int(QRandomGenerator::securelySeeded().bounded(bound)); };
    while (!Lang.ReadMessage(TipKey(MaxTipNumber + 1), QString()).isEmpty())
        ++MaxTipNumber;
}

QString TTips::Current() const
{
    // TipNumber is 1 even when there are no tips, so the count has to decide whether there is a
    // text to read.
    return MaxTipNumber > 0 ? TipText(TipNumber) : QStringLiteral("...");
}

QString TTips::GetRandomTip()
{
    if (MaxTipNumber <= 0) {
        TipNumber = 1;
        return QStringLiteral("...");
    }
    // The generator counts from 0 and the tips from 1, hence the + 1. The clamp holds a supplied
    // generator to the existing tips: with 5 tips, a 7 becomes 4 and gives tip 5, and a -2 becomes
    // 0 and gives tip 1.
    TipNumber = std::clamp(FRandom(MaxTipNumber), 0, MaxTipNumber - 1) + 1;
    return Current();
}

QString TTips::GetNextTip()
{
    if (MaxTipNumber <= 0)
        return QStringLiteral("...");
    // Wraps from the last tip to the first, so 5 of 5 is followed by 1. TipNumber is public, and
    // >= also brings back a value set beyond the count.
    TipNumber = TipNumber >= MaxTipNumber ? 1 : TipNumber + 1;
    return Current();
}

QString TTips::GetPrevTip()
{
    if (MaxTipNumber <= 0)
        return QStringLiteral("...");
    // The same wrap backwards: from 1 to the last tip, with <= catching zero and negative values
    // too.
    TipNumber = TipNumber <= 1 ? MaxTipNumber : TipNumber - 1;
    return Current();
}

TfrmTips::TfrmTips(TfrmMain& Main, TTips::TRandom Random)
    : TfrmBase(QStringLiteral("frmTips"), &Main), FMain(Main), FTips(std::make_unique<TTips>(std::move(Random)))
{
    setWindowTitle(QStringLiteral("Welcome"));
    setFixedSize(712, 391);
    // Names the widget, registers it with Components() and returns it with its own type, so the
    // result can go straight into a typed member.
    const auto add = [this](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        Components().Add(widget);
        return widget;
    };
    QWidget* actions = Box(this, "pnlActions", QRect(8, 8, 270, 262));
    QWidget* open = Box(this, "pnlOpen", QRect(284, 8, 192, 262));
    QWidget* tutorials = Box(this, "pnlTutorials", QRect(482, 8, 222, 262));
    Components().Add(Heading(actions, "lblActions", "Actions", 6));
    Components().Add(Heading(open, "lblOpen", "Open", 6));
    Components().Add(Heading(tutorials, "lblTutorials", "Tutorials (EN)", 6));
    for (int i = 0; i < QuickStartCount; ++i) {
        const TQuickStartRow& row = QuickStartRows[i];
        const bool inOpen = i >= int(TQuickStart::qsOpen);
        QWidget* box = inOpen ? open : actions;
        // The "Open" box starts its own column: qsNewToolbar, index 3, sits at 30 + 75 = 105 under
        // "Actions", while qsExtract, index 10, sits at 30 + 25 = 55 under "Open", clear of the
        // recent files heading at 86.
        const int top = inOpen ? 30 + (i - int(TQuickStart::qsOpen)) * 25 : 30 + i * 25;
        auto* button = add(new QToolButton(box), row.Name);
        button->setText(QString::fromUtf8(row.Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setGeometry(6, top, box->width() - 12, 24);
        // The slot equals the enum value, which QuickStart() and ApplyTheme() rely on.
        FQuickStarts[size_t(i)] = button;
        const auto which = TQuickStart(i);
        connect(button, &QToolButton::clicked, this, [this, which] { RunQuickStart(which); });
    }
    Components().Add(Heading(open, "lblRecent", "Recent Files", 86));
    lstRecent = add(new QListWidget(open), "lstRecent");
    lstRecent->setGeometry(10, 108, open->width() - 20, 146);
    lstRecent->setFrameShape(QFrame::NoFrame);
    // The list and the "No recent files" label start at the same height; FormShow leaves exactly
    // one of them visible.
    lstRecent->hide();
    lblNoRecent = add(new QLabel(QStringLiteral("No recent files"), open), "lblNoRecent");
    lblNoRecent->setGeometry(14, 108, open->width() - 28, 20);
    connect(lstRecent, &QListWidget::itemDoubleClicked, this, &TfrmTips::lstRecentDblClick);
    int linkTop = 30;
    for (const TLinkRow& row : LinkRows) {
        // Eight links of 22 pixels take linkTop from 30 to 206, so the heading lands at 212 and
        // the help link at 236, which still fits the box height of 262.
        if (row.Help) {
            Components().Add(Heading(tutorials, "lblInfo", "Info (EN)", linkTop + 6));
            linkTop += 30;
        }
        auto* link = add(new QLabel(tutorials), row.Name);
        const QString page = QString::fromLatin1(row.Page);
        link->setText(QString::fromUtf8(row.Caption));
        link->setStyleSheet(QStringLiteral("color: #0066cc;"));
        link->setCursor(Qt::PointingHandCursor);
        link->setGeometry(14, linkTop, tutorials->width() - 24, 20);
        // eventFilter reads both properties back, and having a "page" is what marks a label as a
        // link there.
        link->setProperty("page", page);
        link->setProperty("help", row.Help);
        // QLabel has no clicked signal, so the window watches the label's events itself.
        link->installEventFilter(this);
        FLinks.push_back(link);
        linkTop += 22;
    }
    QWidget* band = Box(this, "pnlMain", QRect(8, 276, 696, 76));
    auto* light = new QLabel(band);
    light->setObjectName(QStringLiteral("imgLight"));
    light->setPixmap(Light());
    light->setGeometry(10, 10, 32, 32);
    Components().Add(Heading(band, "lblDidYouKnow", "Did you know...", 6));
    // Heading puts its label at x 10, where the bulb is. The bulb ends at 42, so the label is
    // moved to 52, in line with the tip text.
    band->findChild<QLabel*>(QStringLiteral("lblDidYouKnow"))->setGeometry(52, 6, 300, 20);
    lblTip = add(new QLabel(band), "lblTip");
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip->setGeometry(52, 28, 440, 44);
    btnPrev = add(new QPushButton(QStringLiteral("Previous Tip"), band), "btnPrev");
    btnPrev->setGeometry(500, 24, 90, 25);
    btnNext = add(new QPushButton(QStringLiteral("Next Tip"), band), "btnNext");
    btnNext->setGeometry(596, 24, 90, 25);
    cbStartup = add(new QCheckBox(QStringLiteral("Show this window at startup"), this), "cbStartup");
    cbStartup->setGeometry(10, 360, 400, 22);
    btnClose = add(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    // The right edge comes to 704, where the tip band ends as well.
    btnClose->setGeometry(712 - 8 - 75, 358, 75, 25);
    // In a dialog an auto-default button reacts to Enter; with this off, Enter does not change the
    // tip or close the window by that route.
    for (QPushButton* button : {btnPrev, btnNext, btnClose})
        button->setAutoDefault(false);
    connect(btnPrev, &QPushButton::clicked, this, [this] { lblTip->setText(FTips->GetPrevTip()); });
    connect(btnNext, &QPushButton::clicked, this, [this] { lblTip->setText(FTips->GetNextTip()); });
    connect(cbStartup, &QCheckBox::clicked, this, &TfrmTips::cbStartupClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmTips::~TfrmTips()
{
    // Covers a window destroyed without being closed. The comparison keeps the pointer intact if
    // it already names another window.
    if (frmTips == this)
        frmTips = nullptr;
}

void TfrmTips::FormCreate()
{
    TfrmBase::FormCreate();
    lblTip->setText(FTips->GetRandomTip());
    // Without a settings object the box shows ticked, and cbStartupClick then stores nothing.
    cbStartup->setChecked(Setting ? bool(Setting->TipsOnStartup) : true);
    ApplyTheme();
}

void TfrmTips::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    if (frmTips == this)
        frmTips = nullptr;
}

void TfrmTips::ApplyTheme()
{
    // Made on the first call and kept for later ones; it stands in while no theme is loaded. The
    // table's picture numbers index either list, so both need the same order.
    static const TPngImageList builtIn = TThemeManager::BuiltInList(TThemeList::tlToolbar);
    const TPngImageList& images = ThemeMngr && ThemeMngr->Loaded() ? ThemeMngr->Toolbar : builtIn;
    for (int i = 0; i < QuickStartCount; ++i)
        FQuickStarts[size_t(i)]->setIcon(images.Icon(QuickStartRows[i].Image));
}

void TfrmTips::showEvent(QShowEvent* event)
{
    // SizeSetting doubles as the mark that FormShow has run. When ConvertPictures shows the window
    // again, the recent list is therefore kept and not read a second time.
    if (!SizeSetting)
        FormShow();
    TfrmBase::showEvent(event);
}

void TfrmTips::FormShow()
{
    SizeSetting = std::make_unique<TFormSetting>(this, false);
    // FRecent and lstRecent are filled in step: row n of the list shows the bare name of path n,
    // which is the path a double click opens. Empty slots are skipped in both, so list rows need
    // not match the manager's numbers, which start at 1.
    FRecent.clear();
    lstRecent->clear();
    if (RecentFileMngr)
        for (int i = 1; i <= TRecentFileManager::Count; ++i) {
            const QString file = RecentFileMngr->GetRecentFile(i);
            if (file.isEmpty())
                continue;
            FRecent.append(file);
            lstRecent->addItem(QFileInfo(file).fileName());
        }
    lblNoRecent->setVisible(FRecent.isEmpty());
    lstRecent->setVisible(!FRecent.isEmpty());
}

void TfrmTips::RunQuickStart(TQuickStart Which)
{
    const TQuickStartRow& row = QuickStartRows[int(Which)];
    // The three conversion rows carry no command. For the other rows the window closes whatever
    // the command came to, as no result is looked at.
    if (!row.Action) {
        ConvertPictures(Which);
        return;
    }
    hide();
    FMain.ExecuteAction(QString::fromLatin1(row.Action));
    close();
}

void TfrmTips::ConvertPictures(TQuickStart Which)
{
    hide();
    bool converted = false;
    // Without a dialog service there is no answer, which then counts as a cancelled dialog.
    IDialogService* dialogs = DialogService();
    const std::optional<TFileAnswer> answer =
        dialogs ? dialogs->AskFile(FMain.FileCommands().ImportRequest()) : std::nullopt;
    if (answer && AppContext)
        for (const QString& file : answer->FileNames) {
            TIOManager& io = AppContext->IOManager();
            // The flag of ImportAsIconOrCur is true for an icon and false for a cursor. The
            // default stands for qsMacIconFromImage, and a further conversion without a case of
            // its own would end up there.
            switch (Which) {
            case TQuickStart::qsWinIconFromImage:
                converted = io.ImportAsIconOrCur(file, true);
                break;
            case TQuickStart::qsCursorFromImage:
                converted = io.ImportAsIconOrCur(file, false);
                break;
            default:
                converted = io.ImportAsIcon(file, false);
                break;
            }
            // The first success ends the loop: if the first of three files fails and the second
            // converts, the third is not tried. After the loop the flag therefore tells whether
            // one of them converted.
            if (converted)
                break;
        }
    // After a cancel or a failure the window comes back, ready for another choice.
    if (converted)
        close();
    else
        show();
}

void TfrmTips::lstRecentDblClick()
{
    const int row = lstRecent->currentRow();
    // The range checks come first because currentItem() is null when the row is -1. An item can be
    // current without being selected, and such a row is not opened.
    if (row < 0 || row >= FRecent.size() || !lstRecent->currentItem()->isSelected())
        return;
    // A copy of the path, so it holds whatever opening the file does to the list.
    const QString file = FRecent[row];
    hide();
    if (AppContext)
        AppContext->IOManager().ProcessFile(file);
    close();
}

void TfrmTips::cbStartupClick()
{
    // Runs from clicked, which setChecked does not emit, so filling the box in FormCreate writes
    // nothing back.
    if (Setting)
        Setting->TipsOnStartup = cbStartup->isChecked();
}

bool TfrmTips::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        const auto* link = qobject_cast<QLabel*>(Watched);
        if (link && link->property("page").isValid()) {
            const QString page = link->property("page").toString();
            if (link->property("help").toBool())
                TWebUtilities::OpenHelp(page);
            else
                TWebUtilities::OpenTutorial(page);
            // The event ends here for a link; other events go on to the base form's filter.
            return true;
        }
    }
    return TfrmBase::eventFilter(Watched, Event);
}

} // namespace velto
