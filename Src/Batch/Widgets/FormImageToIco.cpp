/*
 * Adds the Windows case to the shared icon wizard: a table of sizes at 32, 8 and 4 bits, and a
 * layout in two columns. The base class builds a group for each name passed to it, and the
 * constructor fetches these by name to place them. There is no output folder here, so the settings
 * add nothing to those of the base class and no restore or store step is overridden.
 */
#include "Batch/Widgets/FormImageToIco.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

// The rows are made once, on the first call, and handed out by reference, so the settings and the
// wizard work on the same table.
const std::vector<TWizardRow>& ImageToIcoRows()
{
    // Rows with a preview are numbered 0 to 21 without a gap. The last three have -1 and a 0 x 0
    // area, which marks them as having none. Each areaSmall row carries 64 x 64 as its second pair
    // of sizes, whatever its own size: 16 x 16 has the same area as 48 x 48. The first of the two
    // closing numbers goes with the depth there: 0 for 32 bits, 1 for 8 and 2 for 4.
    static const std::vector<TWizardRow> rows = {
        {"cbXP256", "256 x 256 - 32    Windows Vista", 256, 256, bc32Bits, 256, 256, 0, "Save256_32", true, true, "",
         "areaLarge", 0, 0},
        {"cbXP64", "64x64 - 32", 64, 64, bc32Bits, 64, 64, 1, "Save64_32", true, true, "", "areaSmall", 0, 0},
        {"cbXP48", "48x48 - 32", 48, 48, bc32Bits, 64, 64, 2, "Save48_32", true, true, "", "areaSmall", 0, 1},
        {"cbXP40", "40x40 - 32", 40, 40, bc32Bits, 64, 64, 3, "Save40_32", true, true, "", "areaSmall", 0, 2},
        {"cbXP32", "32x32 - 32", 32, 32, bc32Bits, 64, 64, 4, "Save32_32", true, true, "", "areaSmall", 0, 3},
        {"cbXP24", "24x24 - 32", 24, 24, bc32Bits, 64, 64, 5, "Save24_32", true, true, "", "areaSmall", 0, 4},
        {"cbXP20", "20x20 - 32", 20, 20, bc32Bits, 64, 64, 6, "Save20_32", true, true, "", "areaSmall", 0, 5},
        {"cbXP16", "16x16 - 32", 16, 16, bc32Bits, 64, 64, 7, "Save16_32", true, true, "", "areaSmall", 0, 6},
        {"cb25664", "64x64 - 8", 64, 64, bc8Bits, 64, 64, 8, "Save64_8", false, false, "", "areaSmall", 1, 0},
        {"cb25648", "48x48 - 8", 48, 48, bc8Bits, 64, 64, 9, "Save48_8", true, true, "", "areaSmall", 1, 1},
        {"cb25640", "40x40 - 8", 40, 40, bc8Bits, 64, 64, 10, "Save40_8", false, false, "", "areaSmall", 1, 2},
        {"cb25632", "32x32 - 8", 32, 32, bc8Bits, 64, 64, 11, "Save32_8", true, true, "", "areaSmall", 1, 3},
        {"cb25624", "24x24 - 8", 24, 24, bc8Bits, 64, 64, 12, "Save24_8", false, false, "", "areaSmall", 1, 4},
        {"cb25620", "20x20 - 8", 20, 20, bc8Bits, 64, 64, 13, "Save20_8", false, false, "", "areaSmall", 1, 5},
        {"cb25616", "16x16 - 8", 16, 16, bc8Bits, 64, 64, 14, "Save16_8", true, true, "", "areaSmall", 1, 6},
        {"cb1664", "64x64 - 4", 64, 64, bc4Bits, 64, 64, 15, "Save64_4", false, false, "", "areaSmall", 2, 0},
        {"cb1648", "48x48 - 4", 48, 48, bc4Bits, 64, 64, 16, "Save48_4", false, false, "", "areaSmall", 2, 1},
        {"cb1640", "40x40 - 4", 40, 40, bc4Bits, 64, 64, 17, "Save40_4", false, false, "", "areaSmall", 2, 2},
        {"cb1632", "32x32 - 4", 32, 32, bc4Bits, 64, 64, 18, "Save32_4", true, true, "", "areaSmall", 2, 3},
        {"cb1624", "24x24 - 4", 24, 24, bc4Bits, 64, 64, 19, "Save24_4", false, false, "", "areaSmall", 2, 4},
        {"cb1620", "20x20 - 4", 20, 20, bc4Bits, 64, 64, 20, "Save20_4", false, false, "", "areaSmall", 2, 5},
        {"cb1616", "16x16 - 4", 16, 16, bc4Bits, 64, 64, 21, "Save16_4", true, true, "", "areaSmall", 2, 6},
        {"cbXP128", "128x128 - 32", 128, 128, bc32Bits, 0, 0, -1, "Save128_32", false, false, "", "grpOther", 0, 0},
        {"cbXP96", "96x96 - 32", 96, 96, bc32Bits, 0, 0, -1, "Save96_32", false, false, "", "grpOther", 0, 1},
        {"cbXP72", "72x72 - 32", 72, 72, bc32Bits, 0, 0, -1, "Save72_32", false, false, "", "grpOther", 0, 2},
    };
    return rows;
}

TfrmImageToIco::TfrmImageToIco()
    : TfrmIconWizard(QStringLiteral("frmImageToIco"), QStringLiteral("Windows Icon From Image"), ImageToIcoRows(),
                     {{"areaLarge", nullptr}, {"areaSmall", nullptr}, {"grpOther", " Other Formats "}}, true)
{
    AddChoiceButtons();
    auto* layout = new QVBoxLayout(this);
    // Ties the window to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblMsg);
    auto* body = new QHBoxLayout;
    // Aligned to the top, the group keeps its own height instead of stretching to that of the
    // right column.
    body->addWidget(Group("areaLarge"), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(Group("areaSmall"));
    right->addWidget(Group("grpOther"));
    right->addWidget(grpSharpen);
    // Takes up spare height, so the groups above stay together.
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body);
    layout->addLayout(FButtonRow);
}

TfrmImageToIco::~TfrmImageToIco()
{
    // Must run in this destructor: later, in the base class, virtual calls would pass by
    // CreateSetting and any other override made here.
    FormDestroy();
}

std::unique_ptr<TIconWizardSetting> TfrmImageToIco::CreateSetting()
{
    return std::make_unique<TfrmImageToIcoSetting>();
}

} // namespace velto
