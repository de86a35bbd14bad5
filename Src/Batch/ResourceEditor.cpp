/*
 * Adds and deletes icon or cursor groups in a binary and writes the resource that lists their
 * display names. Each list operation opens an update, queues its changes and then saves them
 * together, or cancels the update when a step reports failure or throws. Adding a file splits it
 * into one member per image, each under a free number, and then writes a group that refers to
 * those numbers. IconNames holds the member names in use: it is read when an update opens and
 * grows with every member added, so several files in one update do not collide. FResType chooses
 * the resource types and must be set before any edit.
 */
#include "Batch/ResourceEditor.h"

#include "Batch/Extractors.h"
#include "Batch/MyExtract.h"
#include "Platform/ByteOrder.h"
#include "Platform/CodePage.h"
#include "Platform/PEResourceReader.h"
#include "Platform/ResourceGroup.h"
#include "Platform/peStrings.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace velto {

namespace {

uint16_t Clamp16(int64_t value)
{
    // Out-of-range values stick to the nearest limit: 70000 becomes 65535 instead of wrapping to
    // 4464.
    return uint16_t(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// Width, height (image and mask), planes and bit count of a cursor image, as a cursor
// group entry gives them.
struct TCursorSize {
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 0;
};

// Reads the size from a PNG header or a bitmap header, and falls back to the directory bytes for
// anything else. The height returned always covers image and mask.
TCursorSize DescribeCursorImage(const QByteArray& image, uint8_t widthByte, uint8_t heightByte)
{
    TCursorSize size;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // 26 bytes are needed because the bit depth and colour type are bytes 24 and 25.
    if (image.size() >= 26 && image.startsWith(QByteArray::fromRawData(signature, 8)) && image.mid(12, 4) == "IHDR") {
        // Samples per pixel, indexed by PNG colour type: type 6 at depth 8 gives 4 * 8 = 32 bits.
        // Types without an entry of their own give 0.
        static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
        const uint8_t colorType = uint8_t(image[25]);
        size.Width = Clamp16(Be32(image.constData() + 16));
        // A PNG stores the image height alone, so it is doubled: 48 becomes 96. Widening first
        // keeps the doubling from overflowing.
        size.Height = Clamp16(int64_t(Be32(image.constData() + 20)) * 2);
        size.BitCount = uint16_t(uint8_t(image[24]) * (colorType < 7 ? channels[colorType] : 0));
    } else if (image.size() >= 40 && Le32(image.constData()) >= 40 && Le32(image.constData()) <= 124) {
        size.Width = Clamp16(std::abs(int64_t(int32_t(Le32(image.constData() + 4)))));
        // A bitmap header already counts the mask, so nothing is doubled here. A negative height
        // marks rows stored top down; going through 64 bits keeps abs defined even for the lowest
        // 32-bit value.
        size.Height = Clamp16(std::abs(int64_t(int32_t(Le32(image.constData() + 8)))));
        size.Planes = Le16(image.constData() + 12);
        size.BitCount = Le16(image.constData() + 14);
    } else {
        // A zero byte stands for 256, so a zero height byte gives 512 with the mask.
        size.Width = widthByte != 0 ? widthByte : 256;
        size.Height = uint16_t((heightByte != 0 ? heightByte : 256) * 2);
    }
    return size;
}

// The order in which the writer lists groups: named ones by ordinal comparison of
// their names, then numbered ones by number, each name's languages ascending.
bool WrittenBefore(const TPathNameLanguage& a, const TPathNameLanguage& b)
{
    const auto idA = CheckResName(a.ResName);
    const auto idB = CheckResName(b.ResName);
    const bool numberA = idA && idA->IsNumber();
    const bool numberB = idB && idB->IsNumber();
    // When only one of the two is a number, the other goes first: "ABC" comes before "#5".
    if (numberA != numberB)
        return numberB;
    // Numbers are compared by value, so "#9" precedes "#10", which a text comparison would
    // reverse.
    if (numberA && idA->GetNumber() != idB->GetNumber())
        return idA->GetNumber() < idB->GetNumber();
    if (!numberA) {
        const int order = CompareStr(a.ResName, b.ResName);
        if (order != 0)
            return order < 0;
    }
    return a.Language < b.Language;
}

} // namespace

TResourceEditor::TResourceEditor(const QString& FileName) : FileName(FileName) {}

TResourceEditor::~TResourceEditor()
{
    // An update still open when the editor is destroyed is dropped, not saved.
    CloseResourceWithCancel();
}

uint16_t TResourceEditor::GroupType() const
{
    return FResType == rtCursor ? RT_GROUP_CURSOR : RT_GROUP_ICON;
}

uint16_t TResourceEditor::MemberType() const
{
    return FResType == rtCursor ? RT_CURSOR : RT_ICON;
}

void TResourceEditor::FillName()
{
    TPEResourceReader reader;
    if (!reader.Open(FileName) || reader.GetFormat() == TPEResourceReader::efNE)
        return;
    IconNames.clear();
    // These are the names of the single images, not of the groups, because new members must not
    // reuse them.
    for (const TResId& name : reader.GetNames(TResId::Number(MemberType())))
        IconNames.append(name.ToText());
}

bool TResourceEditor::OpenResourceForUpdate()
{
    // An update left open earlier is cancelled first, and its queued changes are lost.
    CloseResourceWithCancel();
    FillName();
    ResourceHandle = BeginUpdateResourceW(FileName, false);
    return ResourceHandle != nullptr;
}

bool TResourceEditor::CloseResourceWithSave()
{
    const TResourceUpdateHandle handle = ResourceHandle;
    // The handle is cleared before the update ends, so a later cancel or the destructor cannot end
    // it a second time.
    ResourceHandle = nullptr;
    return EndUpdateResourceW(handle, false);
}

bool TResourceEditor::CloseResourceWithCancel()
{
    // Having no open update counts as success, so error paths can call this without knowing
    // whether the update has already ended.
    if (!ResourceHandle)
        return true;
    const TResourceUpdateHandle handle = ResourceHandle;
    ResourceHandle = nullptr;
    return EndUpdateResourceW(handle, true);
}

QString TResourceEditor::GetUniqueName(const QStringList& Names)
{
    QSet<QString> taken;
    for (const QString& name : Names)
        taken.insert(name.toLower());
    // Takes the lowest free number: with "#1" and "#3" taken the result is "#2". The list is
    // finite, so the loop ends.
    for (qsizetype n = 1;; ++n) {
        const QString name = QStringLiteral("#%1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

void TResourceEditor::StepProgress()
{
    if (FProgress)
        FProgress->StepIt();
}

bool TResourceEditor::DelIcons(const TDeleteArray& List)
{
    if (!OpenResourceForUpdate())
        return false;
    try {
        for (const TNameLanguage& item : List) {
            // DeleteGroup reports nothing, so a group that cannot be deleted does not stop the
            // others.
            DeleteGroup(item);
            StepProgress();
        }
        return CloseResourceWithSave();
    } catch (...) {
        CloseResourceWithCancel();
        return false;
    }
}

bool TResourceEditor::AddIcons(const TAddArray& List)
{
    if (!OpenResourceForUpdate())
        return false;
    try {
        for (const TPathNameLanguage& item : List) {
            // One file that cannot be added cancels the whole list, including the files queued
            // before it.
            if (!AddIcon(item.Path, item.ResName, item.Language)) {
                CloseResourceWithCancel();
                return false;
            }
            StepProgress();
        }
        return CloseResourceWithSave();
    } catch (...) {
        CloseResourceWithCancel();
        return false;
    }
}

// Checks the header and every directory entry, so that AddIcon can cut out the images without
// further range tests.
bool TResourceEditor::CanAdd(const QByteArray& File, TResType Kind)
{
    const qsizetype size = File.size();
    if (size < GroupHeaderSize || size > MaxIconFileBytes)
        return false;
    const uint16_t count = Le16(File.constData() + 4);
    if (Le16(File.constData()) != 0 || Le16(File.constData() + 2) != (Kind == rtCursor ? 2 : 1) || count == 0 ||
        GroupHeaderSize + qint64(count) * 16 > size)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = GroupHeaderSize + i * 16;
        const uint32_t bytesInRes = Le32(File.constData() + at + 8);
        const uint32_t offset = Le32(File.constData() + at + 12);
        // Subtracting after the offset test avoids a sum that could overflow. In a file of 100
        // bytes, offset 90 with 20 bytes fails because 20 exceeds the 10 left.
        if (bytesInRes == 0 || offset > uint64_t(size) || bytesInRes > uint64_t(size) - offset)
            return false;
    }
    return true;
}

// Queues the members first and the group last. A false result can leave members queued in the open
// update, so the caller has to cancel it, as AddIcons and ApplyEdits do.
bool TResourceEditor::AddIcon(const QString& Path, const QString& ResName, uint16_t Language)
{
    const auto groupName = CheckResName(ResName);
    if (!ResourceHandle || !groupName)
        return false;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < GroupHeaderSize || size > MaxIconFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size || !CanAdd(bytes, FResType))
        return false;
    const bool isCursor = FResType == rtCursor;
    const uint16_t count = Le16(bytes.constData() + 4);

    QByteArray group;
    PutLe16(group, 0);
    PutLe16(group, isCursor ? 2 : 1);
    // The count can be written ahead of the entries because each image adds exactly one, or the
    // whole call fails.
    PutLe16(group, count);
    // Names are only added here, so each free number lies above the one before: one
    // pass over the list serves the whole file, where a search of the growing list
    // per image would make a file of many images take minutes.
    QSet<QString> taken;
    for (const QString& name : std::as_const(IconNames))
        taken.insert(name.toLower());
    // With "#1", "#2" and "#4" taken, a file of two images gets "#3" and "#5".
    qsizetype nextNumber = 1;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = GroupHeaderSize + i * 16;
        const uint32_t bytesInRes = Le32(bytes.constData() + at + 8);
        const uint32_t offset = Le32(bytes.constData() + at + 12);
        const QByteArray image = bytes.mid(offset, bytesInRes);
        QByteArray member;
        QByteArray entry;
        if (isCursor) {
            // The hot spot goes whole into the member; the group entry describes the image.
            PutLe16(member, Le16(bytes.constData() + at + 4));
            PutLe16(member, Le16(bytes.constData() + at + 6));
            member += image;
            const TCursorSize cursor = DescribeCursorImage(image, uint8_t(bytes[at]), uint8_t(bytes[at + 1]));
            PutLe16(entry, cursor.Width);
            PutLe16(entry, cursor.Height);
            PutLe16(entry, cursor.Planes);
            PutLe16(entry, cursor.BitCount);
            // The size includes the hot spot of two 16-bit words, so an image of 1000 bytes is
            // entered as 1004.
            PutLe32(entry, uint32_t(member.size()));
        } else {
            member = image;
            // A file entry and a group entry share their first 12 bytes; the file offset that
            // follows is replaced by the member's number below.
            entry = bytes.mid(at, 12);
        }
        QString memberName;
        do
            memberName = QStringLiteral("#%1").arg(nextNumber++);
        while (taken.contains(memberName));
        const auto memberId = CheckResName(memberName);
        if (!memberId)
            return false;
        taken.insert(memberName);
        // Recorded for the next file added in the same update, which builds its set of taken names
        // from this list.
        IconNames.append(memberName);
        if (!UpdateResourceW(ResourceHandle, TResId::Number(MemberType()), *memberId, Language, member.constData(),
                             uint32_t(member.size())))
            return false;
        // Completes the entry: 12 bytes of description and 2 of member number, 14 in all for icons
        // and cursors alike.
        PutLe16(entry, memberId->GetNumber());
        group += entry;
    }
    return UpdateResourceW(ResourceHandle, TResId::Number(GroupType()), *groupName, Language, group.constData(),
                           uint32_t(group.size()));
}

// Builds a run of strings, each preceded by its length in one byte, with the marker first. The
// names carry no identifier of their group, so they are matched by position alone and must be
// sorted as the groups are written.
QByteArray TResourceEditor::NamesResource(const TAddArray& List, uint16_t& Language) const
{
    TAddArray sorted = List;
    std::stable_sort(sorted.begin(), sorted.end(), WrittenBefore);
    QByteArray names;
    const QByteArray marker = FResType == rtCursor ? "CUL" : "ICL";
    names.append(char(marker.size()));
    names += marker;
    for (const TPathNameLanguage& item : sorted) {
        // The length has to fit one byte, hence the cut at 255. "Home" becomes a byte 4 and four
        // characters.
        const QByteArray text = TCodePage::ToWindows1252(item.Name).left(255);
        names.append(char(text.size()));
        names += text;
    }
    // The resource takes the language of the first group in sorted order, or 0 when the list is
    // empty.
    Language = sorted.empty() ? 0 : sorted.front().Language;
    return names;
}

void TResourceEditor::DeleteGroup(const TNameLanguage& Item)
{
    // A name that CheckResName rejects is passed over without an error.
    if (const auto name = CheckResName(Item.ResName)) {
        if (FResType == rtCursor)
            DeleteCursorGroupResourceW(ResourceHandle, *name, Item.Language);
        else
            DeleteIconGroupResourceW(ResourceHandle, *name, Item.Language);
    }
}

bool TResourceEditor::AddNames(const TAddArray& List)
{
    if (List.empty())
        return false;
    uint16_t language = 0;
    // Built before the update opens, so only the write itself can fail while it is open.
    const QByteArray names = NamesResource(List, language);
    if (!OpenResourceForUpdate())
        return false;
    try {
        if (!UpdateResourceW(ResourceHandle, TResId::Number(RT_LIBRARY_NAMES), TResId::Number(1), language,
                             names.constData(), uint32_t(names.size()))) {
            CloseResourceWithCancel();
            return false;
        }
        return CloseResourceWithSave();
    } catch (...) {
        CloseResourceWithCancel();
        return false;
    }
}

bool TResourceEditor::ApplyEdits(const TDeleteArray& Deletions, const TAddArray& Additions, const TAddArray& Names,
                                 bool WriteNames)
{
    // The maximum matches the steps made below, one for each deletion and each addition; the sum
    // is capped to fit an int.
    if (FProgress)
        FProgress->SetMax(int(std::min<size_t>(Deletions.size() + Additions.size(), size_t(INT32_MAX))));
    if (!OpenResourceForUpdate())
        return false;
    try {
        // Deletions go first, so one save can replace a group under the same name and language;
        // the other way round, the new group would be deleted.
        for (const TNameLanguage& item : Deletions) {
            DeleteGroup(item);
            StepProgress();
        }
        for (const TPathNameLanguage& item : Additions) {
            if (!AddIcon(item.Path, item.ResName, item.Language)) {
                CloseResourceWithCancel();
                return false;
            }
            StepProgress();
        }
        if (WriteNames) {
            // Every language of the old names resource goes, so no stale one is left.
            bool written =
                UpdateResourceW(ResourceHandle, TResId::Number(RT_LIBRARY_NAMES), TResId::Number(1), 0, nullptr, 0);
            // With no names to write, the deletion above stands alone and the library ends up
            // without a names resource.
            if (written && !Names.empty()) {
                uint16_t language = 0;
                const QByteArray names = NamesResource(Names, language);
                written = UpdateResourceW(ResourceHandle, TResId::Number(RT_LIBRARY_NAMES), TResId::Number(1), language,
                                          names.constData(), uint32_t(names.size()));
            }
            if (!written) {
                CloseResourceWithCancel();
                return false;
            }
        }
        // The single commit for deletions, additions and names, so they reach the file together.
        return CloseResourceWithSave();
    } catch (...) {
        CloseResourceWithCancel();
        return false;
    }
}

} // namespace velto
