/*
 * Adds the Macintosh case to the shared icon wizard, with its own table of formats and a layout in
 * two columns. The base class makes the controls, and the constructor here only puts them in
 * place. The settings add no options to those of the base class, so supplying them is the only
 * step overridden.
 */
#include "Batch/Widgets/FormImageToMacIco.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

const std::vector<TWizardRow>& ImageToMacIcoRows()
{
    // The ten rows with a preview are numbered 0 to 9. The five in grpOther have -1 and no preview
    // area. The 128 x 128 row has an area wider than the icon, 224 x 128. The last two rows are
    // the only ones that are not square, so width and height must not be swapped or merged. Label
    // fields that a row leaves out take their default values.
    static const std::vector<TWizardRow> rows = {
        {"cbXP128", "128x128 - 32", 128, 128, bc32Bits, 224, 128, 0, "Save128_32", true, true, "", "areaLarge", 0, 0},
        {"cbXP48", "48x48 - 32", 48, 48, bc32Bits, 64, 64, 1, "Save48_32", true, true, "", "areaSmall", 0, 0},
        {"cbXP32", "32x32 - 32", 32, 32, bc32Bits, 64, 64, 2, "Save32_32", true, true, "", "areaSmall", 0, 1},
        {"cbXP16", "16x16 - 32", 16, 16, bc32Bits, 64, 64, 3, "Save16_32", true, true, "", "areaSmall", 0, 2},
        {"cb25648", "48x48 - 8", 48, 48, bc8Bits, 64, 64, 4, "Save48_8", true, true, "", "areaSmall", 1, 0},
        {"cb25632", "32x32 - 8", 32, 32, bc8Bits, 64, 64, 5, "Save32_8", true, true, "", "areaSmall", 1, 1},
        {"cb25616", "16x16 - 8", 16, 16, bc8Bits, 64, 64, 6, "Save16_8", true, true, "", "areaSmall", 1, 2},
        {"cb1648", "48x48 - 4", 48, 48, bc4Bits, 64, 64, 7, "Save48_4", false, false, "", "areaSmall", 2, 0},
        {"cb1632", "32x32 - 4", 32, 32, bc4Bits, 64, 64, 8, "Save32_4", true, true, "", "areaSmall", 2, 1},
        {"cb1616", "16x16 - 4", 16, 16, bc4Bits, 64, 64, 9, "Save16_4", true, true, "", "areaSmall", 2, 2},
        {"cbXP1024", "1024x1024 - 32", 1024, 1024, bc32Bits, 0, 0, -1, "Save1024_32", true, true, "", "grpOther", 0, 0,
         "lblTiger", "Mac OS X Tiger"},
        {"cbXP512", "512x512 - 32", 512, 512, bc32Bits, 0, 0, -1, "Save512_32", true, true, "", "grpOther", 1, 0,
         "lblLeopard", "Mac OS X Leopard"},
        {"cbXP256", "256x256  - 32", 256, 256, bc32Bits, 0, 0, -1, "Save256_32", true, true, "", "grpOther", 2, 0,
         "lblLion", "Mac OS X Lion"},
        {"cb25612", "16x12 - 8", 16, 12, bc8Bits, 0, 0, -1, "Save12_8", false, false, "", "grpOther", 3, 0},
        {"cb1612", "16x12 - 4", 16, 12, bc4Bits, 0, 0, -1, "Save12_4", false, false, "", "grpOther", 4, 0},
    };
    return rows;
}

TfrmImageToMacIco::TfrmImageToMacIco()
    : TfrmIconWizard(QStringLiteral("frmImageToMacIco"), QStringLiteral("Macintosh Icon From Image"),
                     ImageToMacIcoRows(),
                     {{"areaLarge", nullptr}, {"areaSmall", nullptr}, {"grpOther", " Other formats "}}, false)
{
    AddChoiceButtons();
    auto* layout = new QVBoxLayout(this);
    // The layout sets the window size, so the dialog cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblMsg);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Group("areaLarge"));
    left->addWidget(Group("grpOther"));
    // Both columns end in a stretch, so the shorter one is filled up below its groups and not
    // between them.
    left->addStretch();
    body->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(Group("areaSmall"));
    right->addWidget(grpSharpen);
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body);
    layout->addLayout(FButtonRow);
}

TfrmImageToMacIco::~TfrmImageToMacIco()
{
    // Run from here, while virtual calls still arrive at this class.
    FormDestroy();
}

std::unique_ptr<TIconWizardSetting> TfrmImageToMacIco::CreateSetting()
{
    return std::make_unique<TfrmImageToMacIcoSetting>();
}

} // namespace velto
