/*
 * Shows the version and notice on one page and the credits on another, with the system's name and
 * memory below them. The constructor builds the widgets, FormCreate fills in memory, system name
 * and credits, and FormShow renews the version, notice and credits at each show. Layout computes
 * the geometry by hand and runs again whenever the form or the About page changes size. A clicked
 * link is passed on only after IsLinkAddress accepts it.
 */
#include "Services/Widgets/FormAbout.h"

#include "Services/Core/Language.h"
#include "Services/Core/Update.h"
#include "Services/Core/Utilities.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include <functional>

#include <unistd.h>

namespace velto {

// FormClose and the destructor set this back to null, so a reader must expect null once the box
// has closed.
TfrmAbout* frmAbout = nullptr;

namespace {

const QColor LabelGrey(80, 80, 80);

// Title and Maker are decoded as UTF-8 but Address as Latin-1, so an address should stay plain
// ASCII.
struct TCredit {
    const char* Title;
    const char* Maker;
    const char* Address;
};

// What the program is built with.
constexpr TCredit Credits[] = {
    {"Qt 6", "The Qt Company and the Qt Project", "https://www.qt.io/"},
    {"zlib", "Jean-loup Gailly and Mark Adler", "https://zlib.net/"},
    {"libdeflate", "Eric Biggers", "https://github.com/ebiggers/libdeflate"},
    {"libpng", "The PNG Reference Library authors", "http://www.libpng.org/pub/png/libpng.html"},
    {"libjpeg-turbo", "The libjpeg-turbo Project and the Independent JPEG Group", "https://libjpeg-turbo.org/"},
    {"libtiff", "Sam Leffler, Silicon Graphics and the libtiff developers", "https://libtiff.gitlab.io/libtiff/"},
    {"OpenJPEG", "The OpenJPEG authors", "https://www.openjpeg.org/"},
    {"giflib", "Eric S. Raymond and the giflib developers", "https://giflib.sourceforge.net/"},
    {"libxcb", "The XCB developers", "https://xcb.freedesktop.org/"},
    {"DejaVu fonts", "The DejaVu fonts team", "https://dejavu-fonts.github.io/"},
};

// The logo: the editor's pixel grid.
QPixmap Logo()
{
    QImage image(72, 72, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the cells are drawn over
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor cells[] = {QColor(231, 76, 60), QColor(241, 196, 15), QColor(46, 204, 113), QColor(52, 152, 219),
                            QColor(155, 89, 182)};
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Cells on the same rising diagonal share a colour; row 3, column 3 gives 6 % 5 = 1,
            // the second colour.
            painter.setBrush(cells[(row + column) % 5]);
            // Cells are 15 wide at steps of 17.5, so the last one runs from 54.5 to 69.5 and fits
            // the 72 pixel image.
            painter.drawRoundedRect(QRectF(2 + column * 17.5, 2 + row * 17.5, 15, 15), 3, 3);
        }
    return QPixmap::fromImage(image);
}

// The About page's white panel with its background.
class TAboutPanel : public QWidget {
public:
    using QWidget::QWidget;
    // The tab widget sizes its page on its own, so the form needs this call to place the labels
    // for the page's new width.
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (OnResize)
            OnResize();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, Qt::white);
        face.setColorAt(1, QColor(232, 238, 244));
        painter.fillRect(rect(), face);
    }
};

// Writes one paragraph at the cursor. First skips the paragraph break, because an empty document
// already has one block. A non-empty Link must occur in Text.
void AppendLine(QTextCursor& Cursor, const QString& Text, const QString& Link = {}, bool First = false)
{
    if (!First)
        Cursor.insertBlock();
    if (Link.isEmpty()) {
        // The explicit empty format keeps the text from taking over the colour and underline of a
        // link written just before it.
        Cursor.insertText(Text, QTextCharFormat());
        return;
    }
    // Splits the text around the link: with a tab and "Web: " in front, at is 6, so six characters
    // are written plain, then the link, then whatever follows it.
    const qsizetype at = Text.indexOf(Link);
    Cursor.insertText(Text.left(at), QTextCharFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    // The target is percent-encoded, while the visible text stays as it was given.
    link.setAnchorHref(QUrl(Link).toString(QUrl::FullyEncoded));
    link.setForeground(QColor(0, 102, 204));
    link.setFontUnderline(true);
    Cursor.insertText(Link, link);
    Cursor.insertText(Text.mid(at + Link.size()), QTextCharFormat());
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(QStringLiteral("frmAbout"), parent)
{
    setWindowTitle(QStringLiteral("About"));
    setMinimumSize(516, 298);
    resize(516, 298);
    // Names the widget before adding it to Components(), and returns it with its own type so that
    // it can be assigned to a typed member. The logo and the two pages are named separately and
    // are not added.
    const auto add = [this](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        Components().Add(widget);
        return widget;
    };
    PageControl = add(new QTabWidget(this), "PageControl");
    auto* panel = new TAboutPanel;
    panel->OnResize = [this] { Layout(); };
    tsAbout = panel;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    tsAcknow = new QWidget;
    tsAcknow->setObjectName(QStringLiteral("tsAcknow"));
    // The pages were created without a parent; addTab hands them over to the tab widget, which
    // then owns them.
    PageControl->addTab(tsAbout, QStringLiteral("About"));
    PageControl->addTab(tsAcknow, QStringLiteral("Acknowledgements"));
    imgLogo = new QLabel(tsAbout);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(Logo());
    imgLogo->resize(72, 72);
    lblVersion = add(new QLabel(tsAbout), "lblVersion");
    lblVersion->setAlignment(Qt::AlignHCenter);
    lblCopyright = add(new QLabel(tsAbout), "lblCopyright");
    lblCopyright->setAlignment(Qt::AlignHCenter);
    lblCopyright->setWordWrap(true);
    MemoAcknow = add(new QTextBrowser(tsAcknow), "MemoAcknow");
    // With link opening off, a click just emits anchorClicked, and MemoAcknowURLClick decides what
    // happens. Otherwise the text browser would try to load the address as its own document.
    MemoAcknow->setOpenLinks(false);
    MemoAcknow->setOpenExternalLinks(false);
    MemoAcknow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoAcknow->setTabStopDistance(24);
    auto* acknowLayout = new QVBoxLayout(tsAcknow);
    acknowLayout->setContentsMargins(0, 0, 0, 0);
    acknowLayout->addWidget(MemoAcknow);
    lblOS = add(new QLabel(this), "lblOS");
    lblMem = add(new QLabel(QStringLiteral("Memory Available:"), this), "lblMem");
    lblSize = add(new QLabel(this), "lblSize");
    btnOK = add(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    // Enter is handled in keyPressEvent instead of through the dialog's default button.
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    connect(MemoAcknow, &QTextBrowser::anchorClicked, this, &TfrmAbout::MemoAcknowURLClick);
    Layout();
}

TfrmAbout::~TfrmAbout()
{
    // The comparison leaves the pointer alone when it already refers to another About box.
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::FormCreate()
{
    TfrmBase::FormCreate();
    // Memory and system name are read once here, unlike the texts that FormShow renews.
    lblSize->setText(MemoryText());
    lblOS->setText(TWinVersionUtilities::GetOSName());
    FillAcknowledgements();
}

void TfrmAbout::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // The pointer is cleared at closing and does not wait for the destructor, so a closed box is
    // no longer found through it.
    if (frmAbout == this)
        frmAbout = nullptr;
}

QString TfrmAbout::MemoryText(const QString& MeminfoPath)
{
    // -1 means no reading yet, which keeps a total of 0 from the file apart from a failure.
    qint64 megabytes = -1;
    QFile meminfo(MeminfoPath);
    if (meminfo.open(QIODevice::ReadOnly)) {
        // Multiline mode lets ^ match at the start of any line. The limit of 15 digits keeps the
        // number well within a qint64.
        static const QRegularExpression total(QStringLiteral("^MemTotal:\\s*(\\d{1,15})\\s*kB"),
                                              QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = total.match(QString::fromLatin1(meminfo.read(64 * 1024)));
        // The file counts in kB and the division drops the remainder: 16384000 becomes 16000 MB.
        if (match.hasMatch())
            megabytes = match.captured(1).toLongLong() / 1024;
    }
    if (megabytes < 0) {
        // sysconf returns -1 on failure, and then the result is 0 MB. The page count is widened
        // before multiplying: 4194304 pages of 4096 bytes make 16384 MB.
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        megabytes = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 1024 / 1024 : 0;
    }
    return QLocale().toString(megabytes) + QStringLiteral(" MB");
}

bool TfrmAbout::IsLinkAddress(const QString& Address)
{
    // Strict mode rejects malformed addresses instead of repairing them. QUrl lower-cases the
    // scheme, so "HTTP" passes too, while an address without a scheme does not.
    const QUrl url(Address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void TfrmAbout::FillAcknowledgements()
{
    // This runs at creation and again at each show, so the old text must go first or the credits
    // would pile up.
    MemoAcknow->clear();
    QTextCursor cursor(MemoAcknow->document());
    const QString web = Lang.GetWebAddress();
    AppendLine(cursor, Lang.ReadMessage(QStringLiteral("msgTranslation"), QStringLiteral("Language file translation")),
               {}, true);
    AppendLine(cursor, QString());
    AppendLine(cursor, QStringLiteral("\tAuthor: ") + Lang.GetAuthor());
    // An address from the language file that fails the test is still shown, but as plain text.
    AppendLine(cursor, QStringLiteral("\tWeb: ") + web, IsLinkAddress(web) ? web : QString());
    AppendLine(cursor, QString());
    AppendLine(cursor, QStringLiteral("Velto is built with these components, with thanks to their makers:"));
    // Each credit adds four paragraphs: a blank one, the title, the maker and the linked address.
    for (const TCredit& credit : Credits) {
        AppendLine(cursor, QString());
        AppendLine(cursor, QString::fromUtf8(credit.Title));
        AppendLine(cursor, QStringLiteral("\t") + QString::fromUtf8(credit.Maker));
        const QString address = QString::fromLatin1(credit.Address);
        AppendLine(cursor, QStringLiteral("\t") + address, address);
    }
    // Puts the text cursor at the top, so the page opens at its first line.
    MemoAcknow->moveCursor(QTextCursor::Start);
}

void TfrmAbout::MemoAcknowURLClick(const QUrl& URL)
{
    // Tested again at the click, since the credit addresses become links without a test; a refused
    // address is ignored.
    if (IsLinkAddress(URL.toString()))
        TWebUtilities::GoToSite(URL.toString());
}

void TfrmAbout::FormShow()
{
    // A box shown again starts on the About page, whichever page was open before.
    PageControl->setCurrentWidget(tsAbout);
    lblVersion->setText(QStringLiteral("Version ") + TUpdate::ProgramVersion());
    lblCopyright->setText(QStringLiteral("Copyright \u00A9 2026 the Velto developers. Free software, "
                                         "made for icons, cursors and small pictures."));
    FillAcknowledgements();
    for (QLabel* label : {lblVersion, lblCopyright}) {
        // Changing a copy of the label's palette replaces the text colour and keeps its other
        // colours.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, LabelGrey);
        label->setPalette(palette);
    }
    Layout();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Texts and positions are set before the base class handles the show event.
    FormShow();
    TfrmBase::showEvent(event);
    btnOK->setFocus();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        btnOK->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmAbout::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    Layout();
}

void TfrmAbout::Layout()
{
    // Resize events can arrive while the constructor is still building widgets; btnOK is created
    // last, so once it is set the others exist as well.
    if (!btnOK)
        return;
    constexpr int Margin = 8;
    // The positions are designed for a height of 298, and bottom is the extra height. At 400 it is
    // 102, so the button's top is at 367 and its lower edge at 392, 8 above the form's edge.
    const int bottom = height() - 298;
    PageControl->setGeometry(Margin, Margin, width() - 2 * Margin, 245 + bottom);
    // Must follow PageControl's setGeometry, which can change the page's width.
    const int panelWidth = tsAbout->width();
    imgLogo->move((panelWidth - imgLogo->width()) / 2, 24);
    lblVersion->setGeometry(10, 112, panelWidth - 20, 18);
    lblCopyright->setGeometry(10, 138, panelWidth - 20, 40);
    lblOS->setGeometry(Margin, 261 + bottom, width() - 2 * Margin - 90, 16);
    // The caption is measured so that the size beside it follows the actual text and font.
    const int memWidth = lblMem->fontMetrics().horizontalAdvance(lblMem->text()) + 2;
    lblMem->setGeometry(Margin, 279 + bottom, memWidth, 16);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge and 5
    // for the gap.
    lblSize->setGeometry(lblMem->geometry().right() + 1 + 5, 279 + bottom, 160, 16);
    btnOK->setGeometry(width() - Margin - 75, 265 + bottom, 75, 25);
}

} // namespace velto
