#include "Services/Core/Settings.h"

namespace velto {

TGlobalSetting* Setting = nullptr;

namespace {

std::unique_ptr<TGlobalSetting>& GlobalSetting()
{
    static std::unique_ptr<TGlobalSetting> setting;
    return setting;
}

} // namespace

void CreateGlobalSetting()
{
    // The old object writes its section before the new one reads it.
    FreeGlobalSetting();
    GlobalSetting() = std::make_unique<TGlobalSetting>();
    Setting = GlobalSetting().get();
}

void FreeGlobalSetting()
{
    Setting = nullptr;
    GlobalSetting().reset();
}

} // namespace velto
