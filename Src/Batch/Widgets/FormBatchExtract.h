#pragma once

#include "Batch/Widgets/FormBatchBase.h"
#include "Services/Core/SettingsBase.h"

#include <QDir>

#include <memory>

namespace velto {

class TfrmBatchExtractSettings : public TSetting {
public:
    TfrmBatchExtractSettings() : TSetting(QStringLiteral("frmBatchExtract")) {}
    TSettingProperty<QString> Folder{this, "Folder", QDir::homePath()};
    TSettingProperty<int32_t> FileType{this, "FileType", 0};
};

// "Batch Extract Icons or Cursors": every icon or cursor group of executables,
// libraries and Macintosh files saved as files of their own.
class TfrmBatchExtract : public TfrmBatchBase {
    Q_OBJECT
public:
    TfrmBatchExtract();
    ~TfrmBatchExtract() override;

    void FormCreate() override;

protected:
    void OkClicked() override;

private:
    std::unique_ptr<TfrmBatchExtractSettings> Setting;
};

} // namespace velto
