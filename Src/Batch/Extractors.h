#pragma once

#include "Batch/MyExtract.h"
#include "Platform/PEResourceReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace velto {

class TVTMultiImage;

// Which image of a group a thumbnail shows: starting at the last, move toward the
// first while the previous image is strictly wider. Widths are the directory's width
// bytes, so a 256-pixel image (0) counts as narrowest. -1 for an empty group.
int ThumbnailIndex(const std::vector<int>& widths);

// The icons (or cursors) stored inside another file, listed when the extractor is
// created and written out one group at a time. Files that did not exist are written
// without waiting for the disk each; the extractor makes them durable together when
// it is destroyed.
class TMultiImageExrtactor {
public:
    TMultiImageExrtactor(const QString& fileName, bool verbose);
    virtual ~TMultiImageExrtactor();
    TMultiImageExrtactor(const TMultiImageExrtactor&) = delete;
    TMultiImageExrtactor& operator=(const TMultiImageExrtactor&) = delete;

    // Loads every image of icon number index into the document (an icon or cursor
    // document); a failure leaves the document as it was.
    virtual bool Load(int index, TVTMultiImage& doc) = 0;
    // Writes icon number index as a file of its own; a failure leaves no file.
    virtual bool Extract(int index, const QString& fileName) = 0;
    // Display name; "#" and the number, or the name, of the resource; language.
    virtual QString GetName(int index) const;
    virtual QString GetResName(int index) const;
    virtual uint16_t GetLangID(int index) const;
    virtual int GetResCount(int index) const = 0;
    // Adds one representative image of icon number index to the document; the base
    // loads them all.
    virtual bool LoadThumbnail(int index, TVTMultiImage& doc);

    // -1 when a Windows binary could not be read as a module at all.
    int IconNumber() const { return FIconNumber; }

protected:
    bool IsIndexValid(int index) const { return index >= 0 && index < FIconNumber; }
    // Writes one extracted file; its folder is synced with the others at the end.
    bool WriteExtracted(const QString& fileName, const QByteArray& bytes);

    QString FFileName;
    bool FVerbose = false;
    int FIconNumber = 0;

private:
    std::set<QString> FUnsyncedFolders;
};

struct TResInfo {
    QString ResName;
    uint16_t LangID = 0;
    int ResCount = 0;
    QString Name;
};

// What a Windows extractor reads: group and member resource types, the type word of
// an acceptable group header and the first string of the library names resource.
struct TResKind {
    uint16_t RtGroupIcon = RT_GROUP_ICON;
    uint16_t RtIcon = RT_ICON;
    uint16_t GroupType = 1;
    QByteArray FirstResName = "ICL";
};

// The library names resource that gives the groups of a library their display names.
constexpr uint16_t RT_LIBRARY_NAMES = 301;

// Icon groups of a 32- or 64-bit Windows binary.
class TIcoExtract : public TMultiImageExrtactor {
public:
    TIcoExtract(const QString& fileName, bool verbose);

    bool Load(int index, TVTMultiImage& doc) override;
    bool Extract(int index, const QString& fileName) override;
    QString GetName(int index) const override;
    QString GetResName(int index) const override;
    uint16_t GetLangID(int index) const override;
    int GetResCount(int index) const override;
    bool LoadThumbnail(int index, TVTMultiImage& doc) override;

    const std::vector<TResInfo>& GetResInfo() const { return ResInfo; }

protected:
    TIcoExtract(const QString& fileName, bool verbose, const TResKind& kind);
    bool IsResOK(uint16_t count, uint16_t reserved, uint16_t type) const;

    TResKind FKind;
    std::vector<TResInfo> ResInfo;

private:
    void EnumNames(const TPEResourceReader& reader);
    std::optional<QByteArray> GroupBytes(int index) const;

    // The file stays open and its directory parsed for all the groups.
    std::unique_ptr<TPEResourceReader> FReader;
    TMemberIndex FMembers;
};

// Cursor groups of a 32- or 64-bit Windows binary.
class TCursorExtract : public TIcoExtract {
public:
    TCursorExtract(const QString& fileName, bool verbose);
};

// One image of a 16-bit group: the member's identifier and file offset (0 when no
// member has that identifier) and the size and depth the group entry gives.
struct TImageData {
    uint16_t Id = 0;
    uint64_t Offset = 0;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

struct TVirtualIcon {
    QString Name;
    TResourceData Group;
    std::vector<TImageData> Images;
};

// Icon groups of a 16-bit Windows binary or icon library.
class TWin16IcoExtract : public TMultiImageExrtactor {
public:
    TWin16IcoExtract(const QString& fileName, bool verbose);

    // Cursors come with the hot spots their members carry.
    bool Load(int index, TVTMultiImage& doc) override;
    bool Extract(int index, const QString& fileName) override;
    QString GetName(int index) const override;
    int GetResCount(int index) const override;
    bool LoadThumbnail(int index, TVTMultiImage& doc) override;

    const std::vector<TVirtualIcon>& GetVirtualIcons() const { return VirtualIcon; }

protected:
    TWin16IcoExtract(const QString& fileName, bool verbose, const TResKind& kind);
    std::optional<QByteArray> GroupBytes(int index) const;

    TResKind FKind;
    std::vector<TVirtualIcon> VirtualIcon;
};

// Cursor groups of a 16-bit Windows binary or cursor library, written as cursor
// files with their hot spots.
class TWin16CursorExtract : public TWin16IcoExtract {
public:
    TWin16CursorExtract(const QString& fileName, bool verbose);
};

// Apple icon resources ('icns') in the resource fork of a Macintosh file: MacBinary,
// AppleSingle, AppleDouble or a bare resource fork.
class TMacIcoExtract : public TMultiImageExrtactor {
public:
    TMacIcoExtract(const QString& fileName, bool verbose);

    // Through the document's own reader of Apple icon files.
    bool Load(int index, TVTMultiImage& doc) override;
    // Writes the resource's bytes, which are a complete ".icns" file.
    bool Extract(int index, const QString& fileName) override;
    int GetResCount(int index) const override;

    // Where each 'icns' resource's bytes lie in the file, after their length word.
    const std::vector<TResourceData>& GetIcons() const { return FIcons; }

private:
    std::optional<QByteArray> IconBytes(int index) const;
    // False when the fork's header, map or type list cannot be read; resources whose
    // data lies outside the fork are left out.
    bool ParseResourceFork(QFile& file, uint64_t start, uint64_t length);
    // Shows the language file's message for key, only for a verbose extractor.
    void ShowMessage(const QString& key, const QString& defaultText) const;

    std::vector<TResourceData> FIcons;
};

} // namespace velto
