/*
 * Feeds pixels one at a time into an octree, then reads one averaged colour from each leaf. FTree
 * owns the nodes, while FReducibleNodes links the inner nodes of each level through plain
 * pointers, so a node must leave its list before it becomes a leaf. FLeafCount decides when
 * AddColor starts folding, so insertion and folding both have to keep it exact. Several images may
 * be added before a table is read, and reading leaves the tree unchanged.
 */
#include "Model/ColorQuantizationLibrary.h"

#include <QtGlobal>

#include <algorithm>

namespace velto {

TColorQuantizer::TColorQuantizer(int MaxColors, int ColorBits) : FMaxColors(MaxColors)
{
    Q_ASSERT_X(ColorBits <= 8, "TColorQuantizer", "Assertion failure");
    // A release build keeps the depth in range rather than shift by a negative amount.
    FColorBits = std::clamp(ColorBits, 0, 8);
}

void TColorQuantizer::AddColor(std::unique_ptr<TOctreeNode>& node, int level, uint8_t red, uint8_t green, uint8_t blue)
{
    // Iterative descent; each missing node is created at its level as it is reached.
    std::unique_ptr<TOctreeNode>* slot = &node;
    for (;;) {
        if (!*slot) {
            *slot = std::make_unique<TOctreeNode>();
            TOctreeNode* created = slot->get();
            // Full-depth nodes are leaves, so the shift below stays at 0 or more even with 8 bits.
            // With a depth of 0 the root itself is the leaf.
            if (level == FColorBits) {
                created->IsLeaf = true;
                ++FLeafCount;
            } else {
                created->Next = FReducibleNodes[size_t(level)];
                FReducibleNodes[size_t(level)] = created;
            }
        }
        TOctreeNode* current = slot->get();
        // A folded node is a leaf above the full depth, so the descent can stop early and colours
        // sharing its leading bits merge there.
        if (current->IsLeaf) {
            ++current->PixelCount;
            current->RedSum += red;
            current->GreenSum += green;
            current->BlueSum += blue;
            return;
        }
        const int shift = 7 - level;
        // Red weighs 4, green 2 and blue 1: at level 0 the colour 200, 100, 50 has the top bits 1,
        // 0, 0 and goes to child 4.
        const int index = ((red >> shift) & 1) << 2 | ((green >> shift) & 1) << 1 | ((blue >> shift) & 1);
        slot = &current->Child[size_t(index)];
        ++level;
    }
}

void TColorQuantizer::AddColor(uint8_t Red, uint8_t Green, uint8_t Blue)
{
    AddColor(FTree, 0, Red, Green, Blue);
    // Folding a node with a single child frees no leaf, so one call may not be enough.
    while (FLeafCount > FMaxColors)
        if (!ReduceTree())
            break;
}

// False when no node is left to fold (a limit below one leaf).
bool TColorQuantizer::ReduceTree()
{
    int level = std::max(FColorBits - 1, 0);
    while (!FReducibleNodes[size_t(level)] && level > 0)
        --level;
    TOctreeNode* node = FReducibleNodes[size_t(level)];
    if (!node)
        return false;
    FReducibleNodes[size_t(level)] = node->Next;
    int removed = 0;
    // The children are all leaves, since a deeper inner node would have been found first. No node
    // still on a list is destroyed here.
    for (auto& child : node->Child) {
        if (!child)
            continue;
        node->PixelCount += child->PixelCount;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        child.reset();
        ++removed;
    }
    node->IsLeaf = true;
    // The node itself becomes a leaf, so folding five children lowers the count by four.
    FLeafCount -= removed - 1;
    return true;
}

void TColorQuantizer::ProcessImage(const TDIBitmap& Bitmap)
{
    if (Bitmap.IsEmpty())
        return;
    const int bits = Bitmap.BitsPerPixel();
    if (bits != 24 && bits > 8)
        return;
    std::vector<uint8_t> row(size_t(Bitmap.Width()) * 3);
    for (int i = 0; i < Bitmap.Height(); ++i) {
        // Memory order: the bottom row of the picture comes first.
        const int y = Bitmap.Height() - 1 - i;
        const uint8_t* pixels = Bitmap.ScanLine(y);
        if (bits != 24) {
            Bitmap.GetRow24(y, row.data());
            pixels = row.data();
        }
        for (int x = 0; x < Bitmap.Width(); ++x, pixels += 3)
            AddColor(pixels[2], pixels[1], pixels[0]);
    }
}

namespace {

void Collect(const TOctreeNode* node, std::vector<TRGBTriple>& table)
{
    if (!node)
        return;
    if (node->IsLeaf) {
        // The mean is rounded down: a sum of 301 over 2 pixels gives 150.
        if (node->PixelCount > 0)
            table.push_back({uint8_t(node->BlueSum / node->PixelCount), uint8_t(node->GreenSum / node->PixelCount),
                             uint8_t(node->RedSum / node->PixelCount)});
        return;
    }
    for (const auto& child : node->Child)
        Collect(child.get(), table);
}

} // namespace

void TColorQuantizer::GetColorTable2(std::vector<TRGBTriple>& Table, int& Count) const
{
    Table.clear();
    Collect(FTree.get(), Table);
    Count = int(Table.size());
}

void TColorQuantizer::GetColorTable(std::vector<TRGBTriple>& Table) const
{
    int count = 0;
    GetColorTable2(Table, count);
}

} // namespace velto
