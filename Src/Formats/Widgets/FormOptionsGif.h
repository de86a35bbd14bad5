#pragma once

#include "Formats/Widgets/FormOptions.h"

class QCheckBox;

namespace velto {

// "Gif/Apng Options": whether a GIF or animated-PNG export repeats forever.
class TfrmOptionsGif : public TfrmOptions {
    Q_OBJECT
public:
    TfrmOptionsGif();

    QCheckBox* cbRepeat;

protected:
    void SetOptions(const TExportOptions& Options) override;
    void GetOptions(TExportOptions& Options) const override;
};

} // namespace velto
