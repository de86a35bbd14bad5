/*
 * Lets the user mark frames of a document in a horizontal multi-select list and hands the marked
 * indexes back. The constructor builds the controls, FillFrames loads one document's frames into
 * the list, and SelectedFrames reads the selection after the modal run. That late read works
 * because the base dialog only hides on closing. The document is taken as const throughout, so
 * nothing is removed here.
 */
#include "MainWindow/FormDelete.h"

#include "MainWindow/FrameList.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Language.h"
#include "Workspace/GDIList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

TfrmDelete::TfrmDelete() : TfrmDialog(QStringLiteral("frmDelete"))
{
    setWindowTitle(QStringLiteral("Delete Images"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 260);
    resize(420, 280);
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(QStringLiteral("Select the images to delete."), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    layout->addWidget(lblText);
    grpFrame = new QGroupBox(QStringLiteral(" Images "), this);
    grpFrame->setObjectName(QStringLiteral("grpFrame"));
    auto* frameColumn = new QVBoxLayout(grpFrame);
    lstFrames = new TGDIList(grpFrame);
    lstFrames->setObjectName(QStringLiteral("lstFrames"));
    lstFrames->SetScrollDir(TScrollDirection::sdHoriz);
    lstFrames->SetSelectionType(TSelectionType::stMultipple);
    lstFrames->SetShowTextAsHint(false);
    SetFrameListCells(*lstFrames, 75, 105);
    frameColumn->addWidget(lstFrames);
    layout->addWidget(grpFrame, 1);
    btnAll = new QPushButton(QStringLiteral("Select &All"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    // QDialog makes its push buttons auto-default, which would let Return press Select All while
    // the list has the focus.
    btnAll->setAutoDefault(false);
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAll);
    buttons->addLayout(CreateButtons(QStringLiteral("Delete"), QStringLiteral("Cancel")), 1);
    layout->addLayout(buttons);
    // CreateButtons has already registered OK and Cancel, so only the dialog's own parts are
    // added.
    for (QObject* part : std::initializer_list<QObject*>{lblText, grpFrame, btnAll})
        Components().Add(part);
}

void TfrmDelete::FillFrames(const TVTMultiImage& Doc)
{
    lstFrames->Clear();
    const QString image = Lang.ReadMessage(QStringLiteral("msgImage"), QStringLiteral("Image"));
    for (int i = 0; i < Doc.GetImageCount(); ++i)
        if (const TVTImage* frame = Doc.GetImage(i))
            AddFrameItem(*lstFrames, Doc, i,
                         QStringLiteral("%1 %2:  \n%3").arg(image).arg(i).arg(FrameFormatText(*frame)));
    lstFrames->UnSelectAll();
}

std::vector<int> TfrmDelete::SelectedFrames() const
{
    std::vector<int> indexes;
    for (TGDIListItem* item : lstFrames->Selected())
        indexes.push_back(lstFrames->IndexOf(item));
    // The order in which the list reports its selection is not relied on: 4 and 1 come out as 1,
    // 4. A caller that removes from the back keeps the remaining indexes valid.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void TfrmDelete::btnAllClick()
{
    for (int i = 0; i < lstFrames->GetCount(); ++i)
        lstFrames->Select(lstFrames->GetItem(i));
    lstFrames->DrawItems();
    lstFrames->update();
}

} // namespace velto
