/*
 * Small shared pieces for the effect dialogs: labels and sliders built alike, and answers about
 * the target's size, a chosen colour and a theme icon. The functions keep no state of their own;
 * results depend on the arguments and on the current window, dialog service and theme.
 */
#include "Processing/Widgets/AlphaDialogParts.h"

#include "Model/VTMultiImage.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QLabel>

namespace velto::AlphaDialogParts {

QLabel* NewLabel(TComponentRegistry& Components, const QString& Name, const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    Components.Add(label);
    return label;
}

TGDITrackBarEdit* NewBar(const QString& Name, int Min, int Max, QWidget* Parent)
{
    auto* bar = new TGDITrackBarEdit(Parent);
    bar->setObjectName(Name);
    bar->SetMax(Max);
    bar->SetMin(Min);
    bar->SetPosition(Min);
    bar->SetContinousUpdate(true);
    bar->setFixedSize(250, 24);
    bar->SetEditWidth(40);
    return bar;
}

// A side equal to Limit does not count as large: with Limit 256, a 256 by 256 frame gives false
// and a 257 by 16 one true. Without a window or a selected frame the answer is false, unless all
// frames are adjusted.
bool LargeTarget(int Limit)
{
    if (TImageCommand::AdjustAll())
        return true;
    const TfrmCanvas* window = TImageCommand::Window();
    const TVTImage* frame = window ? window->GetImage()->Selected() : nullptr;
    return frame && (frame->GetWidth() > Limit || frame->GetHeight() > Limit);
}

bool AskOpaqueColor(uint32_t& Color)
{
    IDialogService* service = DialogService();
    if (!service)
        return false;
    TColorRequest request;
    request.Initial = QColor::fromRgb(Color | 0xFF000000u);
    request.Mode = TColorDialogMode::cmFull;
    const std::optional<QColor> answer = service->AskColor(request);
    if (!answer || !answer->isValid())
        return false;
    // Color is written only here, so without a service or a valid answer the caller keeps its old
    // value.
    Color = 0xFF000000u | answer->rgb();
    return true;
}

QIcon ThemeIcon(TThemeList List, int Index)
{
    if (ThemeMngr && ThemeMngr->Loaded())
        return ThemeMngr->List(List).Icon(Index);
    return TThemeManager::BuiltInList(List).Icon(Index);
}

} // namespace velto::AlphaDialogParts
