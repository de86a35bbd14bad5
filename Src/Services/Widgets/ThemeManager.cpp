/*
 * Supplies the program's toolbar, tool, panel and form pictures, either from a resource library in
 * the theme folder or from the built-in classic images. LoadTheme checks the file, then has
 * FillList append the PNG resources named by each table in Names, and IconFromGroup rebuild the
 * new-document icons. A picture is addressed by its position in its name table, so the order of
 * the tables ties callers to both sources. ChooseThemeFile only works out a file name, which
 * LoadTheme checks again before opening it. After a refused file the icons are the built-in ones,
 * while the classic lists come as new objects from BuiltInList.
 */
#include "Services/Widgets/ThemeManager.h"

#include "Platform/PEResourceReader.h"
#include "Platform/PngCodec.h"
#include "Platform/ResourceGroup.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ClassicImages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

namespace velto {

TThemeManager* ThemeMngr = nullptr;

namespace {

// Skipping empty parts keeps the space at the end of one table row from adding a name when two
// string literals join, since one blank entry would shift each later index.
QStringList Split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Theme libraries are small; anything larger than this is not a theme.
constexpr qint64 MaxThemeFileSize = qint64(64) << 20;

// An icon group and its members put together as an icon file, which the image reader
// then decodes member by member.
QIcon IconFromGroup(const TPEResourceReader& library, const QString& name)
{
    // The group resource holds only descriptions of the icon's sizes; the pixels of each size sit
    // in a separate RT_ICON resource found by the entry's id. A group that is missing, unreadable
    // or empty gives a null icon.
    const std::optional<QByteArray> group = library.Load(TResId::Number(RT_GROUP_ICON), TResId::Name(name));
    if (!group)
        return {};
    const std::optional<std::vector<TIconGroupEntry>> entries = ReadIconGroup(*group);
    if (!entries || entries->empty())
        return {};
    std::vector<QByteArray> members;
    // Runs parallel to members: used[i] describes members[i]. The pointers refer into entries,
    // which must therefore stay alive and unchanged until the loop below is done.
    std::vector<const TIconGroupEntry*> used;
    for (const TIconGroupEntry& entry : *entries) {
        std::optional<QByteArray> member = library.Load(TResId::Number(RT_ICON), TResId::Number(entry.Id));
        // A member that is missing or empty is left out, so the icon is still built from the
        // remaining sizes.
        if (member && !member->isEmpty()) {
            members.push_back(std::move(*member));
            used.push_back(&entry);
        }
    }
    if (members.empty())
        return {};
    QIcon icon;
    for (size_t i = 0; i < members.size(); ++i) {
        const QByteArray& member = members[i];
        // A PNG member is a complete image and is decoded directly. Other members lack the icon
        // file header, so they are wrapped in a one-image file first.
        if (TPngCodec::IsPng(member)) {
            if (const std::optional<TGPBitmap> bitmap = TPngCodec::Decode(member))
                icon.addPixmap(QPixmap::fromImage(bitmap->Image()));
            continue;
        }
        const TIconGroupEntry& entry = *used[i];
        QByteArray file;
        QDataStream out(&file, QIODevice::WriteOnly);
        // QDataStream writes big-endian by default, while the fields of an icon file are
        // little-endian.
        out.setByteOrder(QDataStream::LittleEndian);
        // The six-byte header: reserved 0, type 1 for an icon, and an image count of 1, because
        // each member gets its own file.
        out << quint16(0) << quint16(1) << quint16(1);
        // The 16-byte directory entry repeats the group's values, then gives the data length and
        // offset. The data starts right behind header and entry, at 6 + 16 = 22.
        out << entry.Width << entry.Height << entry.ColorCount << quint8(0) << entry.Planes << entry.BitCount
            << quint32(member.size()) << quint32(6 + 16);
        file.append(member);
        QBuffer buffer(&file);
        QImageReader reader(&buffer, "ICO");
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

void TPngImageList::Add(const QImage& image)
{
    // The fixed 32-bit format is what lets Icon read each row as uint32_t with alpha in the top
    // byte and colours not premultiplied.
    FImages.push_back(image.convertToFormat(QImage::Format_ARGB32));
}

QImage TPngImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FImages[size_t(index)];
}

QIcon TPngImageList::Icon(int index) const
{
    const QImage image = Image(index);
    if (image.isNull())
        return {};
    QIcon icon(QPixmap::fromImage(image));
    if (FGreyDisabled) {
        // The copy shares its pixels with the stored image until the first scanLine call detaches
        // it, so greying never alters the list.
        QImage grey = image;
        for (int y = 0; y < grey.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const uint32_t pixel = row[x];
                // Uses the same weights as Luminance. Opaque red 0xFFFF0000 gives 30 * 255 / 100 =
                // 76 and an alpha of 255 / 2 = 127, so it becomes 0x7F4C4C4C.
                const uint32_t level =
                    (30 * ((pixel >> 16) & 0xFF) + 59 * ((pixel >> 8) & 0xFF) + 11 * (pixel & 0xFF)) / 100;
                const uint32_t alpha = (pixel >> 24) / 2;
                row[x] = (alpha << 24) | (level << 16) | (level << 8) | level;
            }
        }
        icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    }
    return icon;
}

TThemeManager::TThemeManager(const QString& themeFolder, const QColor& captionText) : FThemeFolder(themeFolder)
{
    // The threshold is inclusive: a luminance of 128 already counts as light caption text. The
    // icon comes from the classic set here, before a theme is loaded.
    FFormIconName = Luminance(captionText) >= 128 ? QStringLiteral("XX_ICON4") : QStringLiteral("XX_ICON3");
    FFormIcon = ClassicIcon(FFormIconName);
}

TThemeManager::TThemeManager()
    : TThemeManager(TPathUtilities::GetThemePath(), QGuiApplication::palette().color(QPalette::WindowText))
{
}

TPngImageList& TThemeManager::List(TThemeList which)
{
    switch (which) {
    case TThemeList::tlToolbar:
        return Toolbar;
    case TThemeList::tlTools:
        return Tools;
    case TThemeList::tlPanels:
        return Panels;
    case TThemeList::tlSmallToolbar:
        return SmallToolbar;
    case TThemeList::tlFormImages:
        return FormImages;
    }
    return Toolbar;
}

// Each table is split once, on first use, and the returned reference stays valid for the rest of
// the run. A name's position is its index in the list, so new names belong at the end. Repeated
// names are separate slots: IMPORT stands at 13 and 39 of the toolbar table, and removing one
// would move the pictures behind it.
const QStringList& TThemeManager::Names(TThemeList which)
{
    static const QStringList toolbar = Split(
        "NEW NEWICON NEWCURSOR OPEN SAVE CASCADE TILE TILEHORIZ TILEVERT ZOOMOUT ZOOMIN ADDIMAGE DELETE IMPORT UNDO "
        "REDO GRID SIDEBAR HOTSPOT TEST FRAMES INFO REPLACE PROPERTIES NEWANI ANTIALIAS CUT COPY PASTE PRESERVETRANSP "
        "WINDOWS MACINTOSH ABOUT TOBACK BALANCE CAPTURE CONTRAST FILTER DUPLICATE IMPORT TOFRONT FORUM HELP HUE NEXT "
        "PREFERENCES PREV SNAPSHOT SELECT ROTATE TOOLROTLEFT TOOLROTRIGHT TOOLFLIPHORIZ TOOLFLIPVERT RESIZE CURSOR "
        "FILTERALPHA AUTOZOOM CUSTOMIZE CURVES LEVELS FOLDERUP REFRESH FILENAME FAVORITE HOME ANDROID IPHONE ADJALL "
        "NEWBAR TRANSPCOL COMPRESS DOWNLOAD DESELECT");
    static const QStringList tools = Split(
        "TOOLSELRECT TOOLSELELL TOOLSELLASSO TOOLMAGICWAND TOOLCROP TOOLMOVE TOOLBRUSH TOOLPENCIL TOOLLINE TOOLCURVE "
        "TOOLRECT TOOLELL TOOLROUNDRECT TOOLCUSTOM TOOLTEXT TOOLFILL TOOLGRAD TOOLERASER TOOLERASERCOL TOOLBLUR "
        "TOOLSHARPEN TOOLBRIGHTEN TOOLDARKEN TOOLCOLPICKER TOOLRULER TOOLRULER TOOLZOOM TOOLPAN TOOLFLIPHORIZ "
        "TOOLFLIPVERT TOOLROTLEFT TOOLROTRIGHT TOOLQM MENU");
    static const QStringList panels = Split("PNLCOLORS PNLSWATCHES PNLPALETTE PNLHIST PNLLAYERS PNLBRUSHES PNLGRADIENT "
                                            "PNLPREVIEW PNLINFO PNLEXPLORE PNLTOOLS PNLHISTOGRAM");
    static const QStringList smallToolbar = Split(
        "SMALLNEW SMALLDELETE SMALLEDIT SMALLOPEN SMALLSAVE SMALLIMPORT SMALLDUPLICATE SMALLDOWN SMALLUP SMALLMERGE "
        "SMALLFLATTEN SMALLPOSITION SMALLANCHOR SMALLSIZE SMALLFIRST SMALLUNDO SMALLREDO SMALLLAST SMALLTRANSPCOL "
        "SMALLSWAPCOL SMALLRESETCOL SMALLLEFT SMALLRIGHT SMALLCENTER SMALLDIAG1 SMALLDIAG2 SMALLDIAG3 SMALLDIAG4");
    static const QStringList formImages = Split(
        "FORMINFOPICKER FORMINFOSIZE FORMINFOANCHOR FORMINFOPOS FORMTEXTBOLD FORMTEXTITALIC FORMTEXTUNDERLINED "
        "FORMTEXTSTRIKE FORMZOOMIN FORMZOOMOUT FORMZOOMFIT FORMZOOMORIG FORMAIRBRUSH FORMGRADOUTLINE FORMGRADALL "
        "FORMGRADFILL FORMGRADSOLID FORMGRADGRAD FORMGRADREFL FORMGRADRADIAL FORMGRADDIMOND FORMGRADANGLE FORMPENCIRC "
        "FORMPENRECT FORMSELNEW FORMSELSUB FORMSELADD TARGET DOWN DIAG1 DIAG2 ALIGNBOTTOM ALIGNCENTER ALIGNCENTERH "
        "ALIGNCENTERV ALIGNLEFT ALIGNRIGHT ALIGNTOP");
    switch (which) {
    case TThemeList::tlToolbar:
        return toolbar;
    case TThemeList::tlTools:
        return tools;
    case TThemeList::tlPanels:
        return panels;
    case TThemeList::tlSmallToolbar:
        return smallToolbar;
    case TThemeList::tlFormImages:
        return formImages;
    }
    return toolbar;
}

// The order matches the indexes of GetIcon and the size of FIcons; LoadTheme and LoadBuiltInIcons
// both fill the icons by walking this table.
const std::array<QString, 5>& TThemeManager::IconNames()
{
    static const std::array<QString, 5> names = {QStringLiteral("NEWIMAGE"), QStringLiteral("NEWICO"),
                                                 QStringLiteral("NEWCUR"), QStringLiteral("NEWANI"),
                                                 QStringLiteral("NEWBAR")};
    return names;
}

int TThemeManager::Luminance(const QColor& color)
{
    return (30 * color.red() + 59 * color.green() + 11 * color.blue()) / 100;
}

// Keeps a joined path inside the theme folder: separators, a drive colon and the two dot names
// could lead elsewhere. A zero character is refused as well, since system calls end a path there.
bool TThemeManager::IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QChar(0));
}

QString TThemeManager::ChooseThemeFile(const QString& themeFolder, const QString& theme, const QColor& buttonFace)
{
    if (!IsPlainName(theme))
        return {};
    const QString plain = theme + QStringLiteral(".dll");
    // An exact file wins over the colour variants. Otherwise a button face of (240, 240, 240) has
    // luminance 240 and theme "X" gives "XDark.dll". That variant is not looked up here; LoadTheme
    // finds out whether it exists.
    if (QFileInfo(QDir(themeFolder).filePath(plain)).isFile())
        return plain;
    return theme + (Luminance(buttonFace) >= 128 ? QStringLiteral("Dark.dll") : QStringLiteral("Light.dll"));
}

bool TThemeManager::FillList(const TPEResourceReader& library, TPngImageList& list, int highIndex,
                             const QStringList& names)
{
    bool complete = true;
    // highIndex is inclusive and is also capped by the number of names. With -1 nothing is read
    // and the result is true.
    for (int i = 0; i <= highIndex && i < names.size(); ++i) {
        const std::optional<QByteArray> data = library.Load(TResId::Number(RT_RCDATA), TResId::Name(names[i]));
        std::optional<TGPBitmap> bitmap;
        if (data && TPngCodec::IsPng(*data))
            bitmap = TPngCodec::Decode(*data);
        if (!bitmap || bitmap->IsNull()) {
            // Nothing is added for a failed name, so the pictures after it land one index lower
            // than their names. A false result therefore means list indexes can no longer be
            // matched to the table.
            complete = false;
            continue;
        }
        list.Add(bitmap->Image());
    }
    return complete;
}

void TThemeManager::LoadBuiltInIcons()
{
    for (int i = 0; i < int(FIcons.size()); ++i)
        FIcons[size_t(i)] = BuiltInIcon(i);
}

bool TThemeManager::LoadTheme(const QString& fileName)
{
    // Success is assumed first; a refused file or the first incomplete list turns it to false.
    FLoaded = true;
    TPEResourceReader library;
    const QString path = QDir(FThemeFolder).filePath(fileName);
    const QFileInfo info(path);
    // The order matters: name, existence and size are checked before Open reads the file, and the
    // format is asked only once Open has succeeded.
    if (!IsPlainName(fileName) || !info.isFile() || info.size() > MaxThemeFileSize || !library.Open(path) ||
        library.GetFormat() == TPEResourceReader::efNE) {
        FLoaded = false;
        LoadBuiltInIcons();
        return FLoaded;
    }
    for (TThemeList which : {TThemeList::tlToolbar, TThemeList::tlTools, TThemeList::tlPanels,
                             TThemeList::tlSmallToolbar, TThemeList::tlFormImages}) {
        // The first incomplete list ends the loading, and the lists after it are left as they
        // were.
        if (!FLoaded)
            break;
        const QStringList& names = Names(which);
        FLoaded = FillList(library, List(which), int(names.size()) - 1, names);
    }
    // The icons are taken from the library even when a list was incomplete. A group that cannot be
    // read leaves a null icon in its slot.
    for (size_t i = 0; i < FIcons.size(); ++i)
        FIcons[i] = IconFromGroup(library, IconNames()[i]);
    if (FLoaded)
        SetThemeFormIcon(FFormIcon);
    return FLoaded;
}

QIcon TThemeManager::GetIcon(int index) const
{
    if (index < 0 || index >= int(FIcons.size()))
        return {};
    return FIcons[size_t(index)];
}

TPngImageList TThemeManager::BuiltInList(TThemeList which)
{
    const bool small = which == TThemeList::tlSmallToolbar;
    // Sizes and disabled greying match the member lists: 10 pixels for the small toolbar, 16 for
    // the others, and grey pictures for the two toolbars. One image is added per name, so the
    // indexes follow the table.
    TPngImageList list(small ? 10 : 16, small ? 10 : 16, which == TThemeList::tlToolbar || small);
    for (const QString& name : Names(which))
        list.Add(ClassicImage(name, list.Width()));
    return list;
}

QIcon TThemeManager::BuiltInIcon(int index)
{
    if (index < 0 || index >= int(IconNames().size()))
        return {};
    return ClassicIcon(IconNames()[size_t(index)]);
}

} // namespace velto
