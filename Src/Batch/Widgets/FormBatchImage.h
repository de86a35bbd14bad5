#pragma once

#include "Batch/Widgets/FormBatchBase.h"
#include "Services/Core/SettingsBase.h"

#include <QDir>

#include <memory>

namespace velto {

class TfrmBatchImageSettings : public TSetting {
public:
    TfrmBatchImageSettings() : TSetting(QStringLiteral("frmBatchImage")) {}
    TSettingProperty<QString> Folder{this, "Folder", QDir::homePath()};
    TSettingProperty<int32_t> FileType{this, "FileType", 0};
};

// "Batch Create Images": the frames of icons, cursors, animated cursors and layered
// images written out as picture files.
class TfrmBatchImage : public TfrmBatchBase {
    Q_OBJECT
public:
    TfrmBatchImage();
    ~TfrmBatchImage() override;

    void FormCreate() override;
    // The output kind of a list index; any other index gives PNG.
    static TFileTypes OutputKind(int Index);

protected:
    void OkClicked() override;

private:
    std::unique_ptr<TfrmBatchImageSettings> Setting;
};

} // namespace velto
