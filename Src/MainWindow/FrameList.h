#pragma once

#include <QString>

namespace velto {

class TGDIList;
class TVTImage;
class TVTMultiImage;

// The frame lists of the document dialogs: cells of Width x Height pixels, 5 pixels
// apart, on the system window colour.
void SetFrameListCells(TGDIList& List, int Width, int Height);
// "32x32 - 32".
QString FrameFormatText(const TVTImage& Frame);
// Appends an item that shows frame Index of Doc under Caption; the frame is not owned
// and must outlive the list's use of it.
void AddFrameItem(TGDIList& List, const TVTMultiImage& Doc, int Index, const QString& Caption);

} // namespace velto
