#pragma once

#include "Model/CommonTypes.h"

#include <QString>

#include <optional>
#include <vector>

namespace velto {

class TVTImage;

// What an icon-from-image wizard chose: one box per entry of the set it offers, in the
// set's order, and the sharpening of scaled frames.
struct TIconSetChoice {
    std::vector<bool> Ticked;
    TSharpenLevel Sharpen = slNone;
};

// What the Android or iOS wizard chose: the boxes of its sizes in the set's order, the
// sharpening, the folder the files go to, the Android icon's name and whether existing
// files are overwritten without a question.
struct TIconFilesChoice {
    std::vector<bool> Ticked;
    TSharpenLevel Sharpen = slNone;
    QString Folder;
    QString Name = QStringLiteral("ic_launcher");
    bool Overwrite = false;
};

// The four icon-from-image wizards, which live above the formats layer. Each is shown
// modally with the source picture; none means the user cancelled.
class IIconWizards {
public:
    virtual ~IIconWizards() = default;
    virtual std::optional<TIconSetChoice> WindowsIcon(const TVTImage& Source) = 0;
    virtual std::optional<TIconSetChoice> MacIcon(const TVTImage& Source) = 0;
    virtual std::optional<TIconFilesChoice> AndroidIcon(const TVTImage& Source) = 0;
    virtual std::optional<TIconFilesChoice> IPhoneIcon(const TVTImage& Source) = 0;
};

} // namespace velto
