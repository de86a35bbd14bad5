#include "MainWindow/FrameList.h"

#include "Model/GDIColors.h"
#include "Model/VTMultiImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/GDIListItemSidebar.h"

#include <memory>

namespace velto {

void SetFrameListCells(TGDIList& List, int Width, int Height)
{
    List.SetItemType(TItemType::itCustom);
    List.SetCustomItemWidth(Width);
    List.SetCustomItemHeight(Height);
    List.SetItemDistance(5);
    List.SetBGColor(TGDIColors::Window());
    List.ResizeAllItems();
}

QString FrameFormatText(const TVTImage& Frame)
{
    return QStringLiteral("%1x%2 - %3").arg(Frame.GetWidth()).arg(Frame.GetHeight()).arg(int(Frame.FDataType));
}

void AddFrameItem(TGDIList& List, const TVTMultiImage& Doc, int Index, const QString& Caption)
{
    TVTImage* frame = Doc.GetImage(Index);
    if (!frame)
        return;
    auto item = std::make_unique<TGDIListItemSidebar>();
    item->SetImage(frame);
    item->SetCaption(Caption);
    List.Add(std::move(item));
}

} // namespace velto
