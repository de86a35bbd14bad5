#pragma once

#include "Workspace/GDIList.h"

#include <QString>

#include <memory>

namespace velto {

class TVTImage;
class TVTMultiImage;

// A frame's caption on the side bar: "48x48 - 32", with the 0-based index in front for
// animated cursors and image strips ("0: 32x32 - 32").
QString SidebarCaption(const TVTMultiImage& Document, int Index);

// A frame's thumbnail on a document window's side bar: the frame fitted into the
// thumbnail over the checkerboard, its caption under it, and for large icon frames
// stored as PNG a compression badge in the top right corner.
class TGDIListItemSidebar : public TGDIListItem {
public:
    TGDIListItemSidebar();

    // The list's font, or DejaVu Sans 8 points without a list.
    std::unique_ptr<TGPFont> GetFont() override;
    void BitmapRedraw() override;
    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    int GetLargeSize() override { return 75; }

    TVTImage* GetImage() const { return FImage; }
    // Shows Value (not owned) and redraws the thumbnail.
    void SetImage(TVTImage* Value);
    void Redraw() { BitmapRedraw(); }
    bool GetAllowCompressionIndicator() const { return FAllowCompressionIndicator; }
    void SetAllowCompressionIndicator(bool Value) { FAllowCompressionIndicator = Value; }
    // An icon frame of at least 256 x 256 stored as PNG, on an item that allows the badge.
    bool ShowsCompressionBadge() const;

private:
    TVTImage* FImage = nullptr;
    bool FAllowCompressionIndicator = false;
};

} // namespace velto
