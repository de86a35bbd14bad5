#pragma once

#include <memory>

namespace velto {

class TAdjustmentManager;
class TApplicationContext;
class TCommandCatalogue;
class TEffectManager;

// Owns the effect and adjustment managers for the life of the main window: sets their
// globals and the context's adjustment slot (which the tool palette's flip and rotate
// buttons use) and clears them again when it goes.
class TEffectCommands {
public:
    TEffectCommands(TCommandCatalogue& Catalogue, TApplicationContext& Context);
    ~TEffectCommands();
    TEffectCommands(const TEffectCommands&) = delete;
    TEffectCommands& operator=(const TEffectCommands&) = delete;

private:
    TApplicationContext& FContext;
    std::unique_ptr<TEffectManager> FEffects;
    std::unique_ptr<TAdjustmentManager> FAdjustments;
};

} // namespace velto
