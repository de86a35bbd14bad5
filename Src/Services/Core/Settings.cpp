#include "Services/Core/Settings.h"

namespace velto {

TGlobalSetting* Setting = nullptr;

namespace {

std::unique_ptr<TGlobalSetting>& OwnedSetting()
{
    static std::unique_ptr<TGlobalSetting> setting;
    return setting;
}

} // namespace

void CreateGlobalSetting()
{
    // The old object writes its section before the new one reads it.
    FreeGlobalSetting();
    OwnedSetting() = std::make_unique<TGlobalSetting>();
    Setting = OwnedSetting().get();
}

void FreeGlobalSetting()
{
    Setting = nullptr;
    OwnedSetting().reset();
}

const TGlobalSetting& GlobalSetting()
{
    if (Setting)
        return *Setting;
    static const TGlobalSetting defaults{TGlobalSetting::TDefaultsOnly()};
    return defaults;
}

} // namespace velto
