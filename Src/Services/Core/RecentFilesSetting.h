#pragma once

#include "Services/Core/SettingsBase.h"

#include <array>

namespace velto {

// A most-recently-used list of ten file names, Recent1 the newest; an empty text is an
// empty slot. The document list is section "RecentFiles".
class TRecentFilesSetting : public TSetting {
public:
    static constexpr int Count = 10;

    TRecentFilesSetting() : TRecentFilesSetting(QStringLiteral("RecentFiles")) {}

    TSettingProperty<QString> Recent1{this, "Recent1", QString()};
    TSettingProperty<QString> Recent2{this, "Recent2", QString()};
    TSettingProperty<QString> Recent3{this, "Recent3", QString()};
    TSettingProperty<QString> Recent4{this, "Recent4", QString()};
    TSettingProperty<QString> Recent5{this, "Recent5", QString()};
    TSettingProperty<QString> Recent6{this, "Recent6", QString()};
    TSettingProperty<QString> Recent7{this, "Recent7", QString()};
    TSettingProperty<QString> Recent8{this, "Recent8", QString()};
    TSettingProperty<QString> Recent9{this, "Recent9", QString()};
    TSettingProperty<QString> Recent10{this, "Recent10", QString()};

    // Slot Index, 1 to Count.
    TSettingProperty<QString>& Recent(int Index) { return *FSlots[size_t(Index - 1)]; }

protected:
    explicit TRecentFilesSetting(const QString& sectionName) : TSetting(sectionName) {}

private:
    std::array<TSettingProperty<QString>*, Count> FSlots{&Recent1, &Recent2, &Recent3, &Recent4, &Recent5,
                                                         &Recent6, &Recent7, &Recent8, &Recent9, &Recent10};
};

// The icon libraries the resource editor opened, section "RecentFilesIcl".
class TRecentFilesIclSetting : public TRecentFilesSetting {
public:
    TRecentFilesIclSetting() : TRecentFilesSetting(QStringLiteral("RecentFilesIcl")) {}
};

// The cursor libraries the resource editor opened, section "RecentFilesCul".
class TRecentFilesCulSetting : public TRecentFilesSetting {
public:
    TRecentFilesCulSetting() : TRecentFilesSetting(QStringLiteral("RecentFilesCul")) {}
};

} // namespace velto
