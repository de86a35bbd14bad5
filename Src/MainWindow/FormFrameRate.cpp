/*
 * Edits the display times of an animation's frames through one number box and a multi-select list.
 * FillFrames copies the times into Frames and adds one row for each, so that a row and its entry
 * in Frames share an index. Clicking a single row loads its time into the box, and a change in the
 * box goes to the selected rows and their entries. The document itself changes only in
 * ApplyFrames, which the caller runs once the dialog is confirmed.
 */
#include "MainWindow/FormFrameRate.h"

#include "MainWindow/FrameList.h"
#include "Model/VTMultiImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

TfrmFrameRate::TfrmFrameRate() : TfrmDialog(QStringLiteral("frmFrameRate"))
{
    setWindowTitle(QStringLiteral("Frame Rate"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 260);
    resize(420, 280);
    auto* layout = new QVBoxLayout(this);
    auto* rateRow = new QHBoxLayout;
    lblFrameRate = new QLabel(QStringLiteral("&Frame Rate (sec)"), this);
    lblFrameRate->setObjectName(QStringLiteral("lblFrameRate"));
    edtRate = new TNumericEdit(this);
    edtRate->setObjectName(QStringLiteral("edtRate"));
    edtRate->SetDecimal(true);
    edtRate->SetDecimalDigits(3);
    edtRate->SetMax(9999);
    edtRate->SetDouble(0.3);
    edtRate->setFixedWidth(70);
    lblFrameRate->setBuddy(edtRate);
    rateRow->addWidget(lblFrameRate);
    rateRow->addWidget(edtRate);
    rateRow->addStretch();
    layout->addLayout(rateRow);
    grpFrame = new QGroupBox(QStringLiteral(" Frames "), this);
    grpFrame->setObjectName(QStringLiteral("grpFrame"));
    auto* frameColumn = new QVBoxLayout(grpFrame);
    lstFrames = new TGDIList(grpFrame);
    lstFrames->setObjectName(QStringLiteral("lstFrames"));
    lstFrames->SetScrollDir(TScrollDirection::sdHoriz);
    lstFrames->SetSelectionType(TSelectionType::stMultipple);
    lstFrames->SetAlwaysSelected(true);
    lstFrames->SetShowTextAsHint(false);
    SetFrameListCells(*lstFrames, 75, 90);
    lstFrames->OnItemClicked = [this](QObject*, int, Qt::MouseButton) { ItemClicked(); };
    frameColumn->addWidget(lstFrames);
    layout->addWidget(grpFrame, 1);
    btnAll = new QPushButton(QStringLiteral("Select &All"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnAll->setAutoDefault(false);
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAll);
    buttons->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")), 1);
    layout->addLayout(buttons);
    // Connected after the list is made, because edtRateChange reads lstFrames, which does not
    // exist yet when the box gets its 0.3.
    edtRate->OnChange = [this](QObject*) { edtRateChange(); };
    for (QObject* part : std::initializer_list<QObject*>{lblFrameRate, grpFrame, btnAll})
        Components().Add(part);
}

QString TfrmFrameRate::Caption(int Index, double Rate) const
{
    // Rounds to thousandths for display only, while Frames keeps the full value: 0.03333 becomes
    // 33 thousandths and shows as 0.033.
    const double rounded = std::nearbyint(Rate * 1000.0) / 1000.0;
    return QStringLiteral("%1:  %2").arg(Index).arg(TNumericEdit::FormatGeneral(rounded));
}

void TfrmFrameRate::FillFrames(const TVTMultiImage& Ani, int StartFrame)
{
    // Keeps edtRateChange from writing to Frames while the rows and their times are out of step.
    FFilling = true;
    lstFrames->Clear();
    Frames.clear();
    for (int i = 0; i < Ani.GetImageCount(); ++i) {
        const auto* frame = dynamic_cast<const TVTImageAni*>(Ani.GetImage(i));
        const double rate = frame ? frame->GetFrameRate() : 0.1;
        Frames.push_back(rate);
        AddFrameItem(*lstFrames, Ani, i, Caption(i, rate));
    }
    if (StartFrame < 0 || StartFrame >= int(Frames.size()))
        StartFrame = 0;
    lstFrames->UnSelectAll();
    FFilling = false;
    if (TGDIListItem* item = lstFrames->GetItem(StartFrame)) {
        lstFrames->Select(item);
        edtRate->SetDouble(Frames[size_t(StartFrame)]);
    }
}

void TfrmFrameRate::edtRateChange()
{
    // An emptied box is a pause in typing, so the selected frames keep their times until there is
    // a number again.
    if (FFilling || edtRate->text().isEmpty())
        return;
    double value = edtRate->GetDouble();
    // Written as a negated comparison so that NaN, which fails every comparison, is raised to the
    // minimum too. An entry of 0.005 is stored as 0.02.
    if (!(value >= MinimumRate))
        value = MinimumRate;
    for (TGDIListItem* item : lstFrames->Selected()) {
        const int index = lstFrames->IndexOf(item);
        if (index < 0 || index >= int(Frames.size()))
            continue;
        Frames[size_t(index)] = value;
        item->SetCaption(Caption(index, value));
        lstFrames->DrawItem(index);
    }
    lstFrames->update();
}

void TfrmFrameRate::ItemClicked()
{
    const std::vector<TGDIListItem*> selected = lstFrames->Selected();
    // With several rows selected no single time stands for them, so the box keeps its value.
    if (selected.size() != 1)
        return;
    const int index = lstFrames->IndexOf(selected.front());
    if (index >= 0 && index < int(Frames.size()))
        edtRate->SetDouble(Frames[size_t(index)]);
}

void TfrmFrameRate::btnAllClick()
{
    for (int i = 0; i < lstFrames->GetCount(); ++i)
        lstFrames->Select(lstFrames->GetItem(i));
    lstFrames->DrawItems();
    lstFrames->update();
}

void TfrmFrameRate::ApplyFrames(TVTMultiImage& Ani) const
{
    // Times are matched to frames by position alone, so with a different count none is written
    // rather than some to the wrong frames.
    if (int(Frames.size()) != Ani.GetImageCount())
        return;
    // Frames of another type are passed over, so the 0.1 that FillFrames put in for them never
    // reaches the document.
    for (int i = 0; i < Ani.GetImageCount(); ++i)
        if (auto* frame = dynamic_cast<TVTImageAni*>(Ani.GetImage(i)))
            frame->SetFrameRate(Frames[size_t(i)]);
}

void TfrmFrameRate::showEvent(QShowEvent* event)
{
    // The base goes first because it may widen the dialog. Only then is the list drawn and
    // scrolled, since a high StartFrame can lie outside its visible part.
    TfrmDialog::showEvent(event);
    lstFrames->DrawItems();
    lstFrames->ScrollToFirstSelected();
    lstFrames->update();
}

} // namespace velto
