#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace velto {

class TPEResourceReader;

// A list of PNG images addressed by index, the images of one kind of bar or panel.
class TPngImageList {
public:
    TPngImageList(int width, int height, bool greyDisabled)
        : FWidth(width), FHeight(height), FGreyDisabled(greyDisabled)
    {
    }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    void Add(const QImage& image);
    void Clear() { FImages.clear(); }
    // A null image for an index outside the list.
    QImage Image(int index) const;
    // With a disabled picture blended to half opacity and grey where the list asks for it.
    QIcon Icon(int index) const;

private:
    int FWidth;
    int FHeight;
    bool FGreyDisabled;
    std::vector<QImage> FImages;
};

enum class TThemeList { tlToolbar, tlTools, tlPanels, tlSmallToolbar, tlFormImages };

// The program's images come as a theme: a resource-only library in the themes folder
// whose RCDATA resources are PNG images by name and whose icon groups "NEWIMAGE",
// "NEWICO", "NEWCUR", "NEWANI" and "NEWBAR" are the new-document icons. The library is
// only parsed, never loaded as code. Without a usable library the program keeps its
// built-in "Classic" images.
class TThemeManager {
public:
    // captionText decides the form icon: "XX_ICON4" on light caption text, else "XX_ICON3".
    TThemeManager(const QString& themeFolder, const QColor& captionText);
    // On the program's "Themes" folder, with the palette's window-text colour as the
    // caption text.
    TThemeManager();

    // Loads a library of the themes folder by plain file name; the result is Loaded().
    bool LoadTheme(const QString& fileName);
    bool Loaded() const { return FLoaded; }

    // The new-document icons 0 new image, 1 new icon, 2 new cursor, 3 new animated
    // cursor, 4 new image strip; a null icon for any other index.
    QIcon GetIcon(int index) const;
    // The icon dialogs take when a theme is loaded.
    const QIcon& FormIcon() const { return FFormIcon; }
    const QString& FormIconName() const { return FFormIconName; }

    TPngImageList& List(TThemeList which);

    // Adds the PNG resources names[0..highIndex] of the library in order; a missing or
    // unreadable one is skipped and makes the result False.
    static bool FillList(const TPEResourceReader& library, TPngImageList& list, int highIndex,
                         const QStringList& names);

    static const QStringList& Names(TThemeList which);
    static const std::array<QString, 5>& IconNames();
    // (30 R + 59 G + 11 B) / 100 in integers.
    static int Luminance(const QColor& color);
    // The library for a theme setting: the name plus ".dll" when that file exists in the
    // folder, else the name plus "Dark.dll" on a light button face and "Light.dll" on a
    // dark one. Empty for a name that is not a plain name (a path, "..", empty).
    static QString ChooseThemeFile(const QString& themeFolder, const QString& theme, const QColor& buttonFace);
    static bool IsPlainName(const QString& name);

    // The built-in "Classic" images of a list, in table order, and the built-in icons.
    static TPngImageList BuiltInList(TThemeList which);
    static QIcon BuiltInIcon(int index);

    TPngImageList Toolbar{16, 16, true};
    TPngImageList Tools{16, 16, false};
    TPngImageList Panels{16, 16, false};
    TPngImageList SmallToolbar{10, 10, true};
    TPngImageList FormImages{16, 16, false};

private:
    void LoadBuiltInIcons();

    QString FThemeFolder;
    bool FLoaded = false;
    std::array<QIcon, 5> FIcons;
    QIcon FFormIcon;
    QString FFormIconName;
};

// The program's theme manager, created by the main window; none until then.
extern TThemeManager* ThemeMngr;

} // namespace velto
