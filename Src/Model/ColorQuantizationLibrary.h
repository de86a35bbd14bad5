#pragma once

#include "Platform/DIBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// A colour of a colour table, stored blue, green, red.
struct TRGBTriple {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};

class TOctreeNode {
public:
    bool IsLeaf = false;
    int PixelCount = 0;
    int64_t RedSum = 0;
    int64_t GreenSum = 0;
    int64_t BlueSum = 0;
    // The next node in the same level's list of reducible nodes (not owned).
    TOctreeNode* Next = nullptr;
    std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

// Octree colour quantization: each pixel descends one bit of red, green and blue per
// level; whenever the tree holds more leaves than allowed, the deepest reducible node
// (the most recently created one of its level) is folded into a leaf. The same pixels
// in the same order always give the same table.
class TColorQuantizer {
public:
    // ColorBits is the tree depth, at most 8.
    TColorQuantizer(int MaxColors, int ColorBits);

    // Adds every pixel in the order of the bitmap's memory, bottom row first: 24-bit
    // pixels directly, 1-, 4- and 8-bit ones through their colour table. 16- and
    // 32-bit bitmaps add nothing.
    void ProcessImage(const TDIBitmap& Bitmap);
    void AddColor(uint8_t Red, uint8_t Green, uint8_t Blue);

    // One colour per leaf, depth first with children in index order.
    void GetColorTable2(std::vector<TRGBTriple>& Table, int& Count) const;
    void GetColorTable(std::vector<TRGBTriple>& Table) const;
    int LeafCount() const { return FLeafCount; }

private:
    void AddColor(std::unique_ptr<TOctreeNode>& node, int level, uint8_t red, uint8_t green, uint8_t blue);
    bool ReduceTree();

    std::unique_ptr<TOctreeNode> FTree;
    int FLeafCount = 0;
    std::array<TOctreeNode*, 9> FReducibleNodes{};
    int FMaxColors = 0;
    int FColorBits = 0;
};

} // namespace velto
