#pragma once

#include "Workspace/GDIListItemSidebar.h"

#include <QString>

namespace velto {

class TGDIList;
class TGPGraphics;
class TVTImage;
class TVTMultiImage;

// Draws an item's caption line by line (lines end at a line feed, with or without a
// carriage return before it), each shortened to the item's width: centred under the
// picture, or beside it and centred as a block in the item's height. X and Y are where
// the list asks for a one-line caption.
void DrawCaptionLines(TGDIListItem& Item, TGPGraphics& Canvas, float X, float Y);

// A frame's thumbnail with a caption of several lines.
class TFrameListItem : public TGDIListItemSidebar {
public:
    void DrawText(TGPGraphics& Canvas, float X, float Y) override { DrawCaptionLines(*this, Canvas, X, Y); }
};

// The frame lists of the document dialogs: cells of Width x Height pixels, 5 pixels
// apart, on the system window colour.
void SetFrameListCells(TGDIList& List, int Width, int Height);
// "32x32 - 32".
QString FrameFormatText(const TVTImage& Frame);
// Appends an item that shows frame Index of Doc under Caption; the frame is not owned
// and must outlive the list's use of it.
void AddFrameItem(TGDIList& List, const TVTMultiImage& Doc, int Index, const QString& Caption);

} // namespace velto
