/*
 * Builds the in-memory resource tree from the section and offers the lookups and edits made on it.
 * The reader goes down recursively through directories to data entries and gives up the whole tree
 * on the first bad part; resource bytes stay in the file, and a leaf records just where they are.
 * Parents own their children, so a node taken out is destroyed along with everything below it.
 */
#include "Platform/peResTree.h"

#include "Platform/PEResourceDirectory.h"
#include "Platform/peStrings.h"

namespace velto::peres {

std::unique_ptr<TResItem> NewDirectory(const TResId& id)
{
    auto node = std::make_unique<TResItem>();
    node->id = id;
    node->isDir = true;
    return node;
}

namespace {

// Reads the whole tree, or nothing when any part of it is damaged: data must lie in
// the section's stored bytes.
class TTreeReader {
public:
    TTreeReader(QFile& file, const TPELayout& layout)
        : FStart(layout.Resource().PointerToRawData), FRva(layout.Resource().VirtualAddress),
          FExtent(layout.ResourceExtent()), FDirectory([&file, this](uint64_t offset, uint64_t count, void* dst) {
              // Offsets are relative to the section start. Comparing count with what is left after
              // offset cannot wrap, as adding the two could.
              return offset <= FExtent && count <= FExtent - offset && ReadAt(file, FStart + offset, dst, count);
          })
    {
    }

    std::unique_ptr<TResItem> Directory(uint32_t offset, int level)
    {
        TPEResourceDirectory::THeader header;
        std::vector<TPEResourceDirectory::TEntry> entries;
        if (!FDirectory.ReadDirectory(offset, header, entries))
            return nullptr;
        auto dir = NewDirectory(TResId::Number(0));
        dir->attr = header.Characteristics;
        dir->time = header.TimeDateStamp;
        dir->majorVer = header.MajorVersion;
        dir->minorVer = header.MinorVersion;
        for (const TPEResourceDirectory::TEntry& entry : entries) {
            std::unique_ptr<TResItem> item;
            if (entry.IsDirectory()) {
                // The depth limit also ends the recursion when a damaged directory points back to
                // itself or a parent.
                if (level + 1 >= TPEResourceDirectory::Levels)
                    return nullptr;
                item = Directory(entry.Target(), level + 1);
            } else {
                // FindLeaf compares a leaf's id as a language number, so a named leaf is refused
                // here.
                if (entry.IsNamed())
                    return nullptr;
                item = DataEntry(entry.Target());
            }
            if (!item)
                return nullptr;
            auto id = FDirectory.ReadId(entry);
            if (!id)
                return nullptr;
            item->id = std::move(*id);
            dir->child.push_back(std::move(item));
        }
        return dir;
    }

private:
    std::unique_ptr<TResItem> DataEntry(uint32_t offset)
    {
        const auto entry = FDirectory.ReadDataEntry(offset);
        if (!entry)
            return nullptr;
        const uint32_t rva = entry->Rva;
        const uint32_t size = entry->Size;
        // A data address is an RVA, so the section's own address comes off first. With a section
        // at 0x4000 and an extent of 0x200, data at 0x4180 may take up to 0x80 bytes; an empty
        // leaf may sit right at the end.
        if (rva < FRva || rva - FRva > FExtent || size > FExtent - (rva - FRva))
            return nullptr;
        auto leaf = std::make_unique<TResItem>();
        leaf->size = size;
        leaf->codePage = entry->CodePage;
        leaf->reserved = entry->Reserved;
        leaf->fileOffset = uint64_t(FStart) + (rva - FRva);
        return leaf;
    }

    uint64_t FStart;
    uint32_t FRva;
    uint32_t FExtent;
    TPEResourceDirectory FDirectory;
};

} // namespace

std::unique_ptr<TResItem> ReadTree(QFile& file, const TPELayout& layout)
{
    TTreeReader reader(file, layout);
    return reader.Directory(0, 0);
}

TResItem* FindDirectory(TResItem* dir, const TResId& id)
{
    if (dir)
        for (const auto& item : dir->child)
            if (item->isDir && item->id == id)
                return item.get();
    return nullptr;
}

TResItem* FindLeaf(TResItem* dir, uint16_t language)
{
    if (dir)
        for (const auto& item : dir->child)
            if (!item->isDir && item->id == TResId::Number(language))
                return item.get();
    return nullptr;
}

// Named entries first in ordinal order of their names, then numbered ones in
// ascending order: the order in which the section is written.
TResItem* Insert(TResItem* parent, std::unique_ptr<TResItem> node)
{
    auto& children = parent->child;
    auto at = children.begin();
    // An equal id stops the walk too, so a duplicate of the same kind lands before the existing
    // node and the lookups then find the new one.
    if (node->IsNamed()) {
        while (at != children.end() && (*at)->IsNamed() && CompareStr((*at)->id.GetName(), node->id.GetName()) < 0)
            ++at;
    } else {
        while (at != children.end() && (*at)->IsNamed())
            ++at;
        while (at != children.end() && (*at)->id.GetNumber() < node->id.GetNumber())
            ++at;
    }
    return children.insert(at, std::move(node))->get();
}

void Remove(TResItem* parent, TResItem* node)
{
    auto& children = parent->child;
    // The node is freed here, so the pointer must not be used afterwards. A node that is not a
    // child leaves the parent unchanged.
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->get() == node) {
            children.erase(it);
            return;
        }
}

} // namespace velto::peres
