/*
 * Wires the effect and adjustment commands to the managers that carry them out. TEffectCommands
 * creates both managers and publishes them through the globals EffectMngr and AdjustmentMngr;
 * ConnectEffectCommands then ties command names to calls on whatever manager the global points to
 * when the command runs. TEffectCommands has to be constructed first, because the dialog commands
 * connect only if the manager and its dialog makers are already there. Once that object is gone,
 * the connected commands find a null global and do nothing.
 */
#include "MainWindow/EffectCommands.h"

#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "Processing/Widgets/AdjustmentManager.h"
#include "Processing/Widgets/EffectManager.h"
#include "Processing/Widgets/FormColBalance.h"
#include "Processing/Widgets/FormContrast.h"
#include "Processing/Widgets/FormCurves.h"
#include "Processing/Widgets/FormHue.h"
#include "Processing/Widgets/FormLevels.h"
#include "Processing/Widgets/FormOpacity.h"
#include "Processing/Widgets/FormTranspCol.h"
#include "Workspace/AppContext.h"

#include <QAction>

#include <functional>

namespace velto {

// The callback handed to the effect manager holds Catalogue by reference, so the catalogue must
// outlive the manager.
TEffectCommands::TEffectCommands(TCommandCatalogue& Catalogue, TApplicationContext& Context)
    : FContext(Context),
      FEffects(std::make_unique<TEffectManager>(Catalogue.Action(QStringLiteral("actLast")),
                                                Catalogue.Action(QStringLiteral("actCustomFilter")),
                                                [&Catalogue](const QString& Name) { Catalogue.Execute(Name); })),
      FAdjustments(std::make_unique<TAdjustmentManager>())
{
    // The globals and the context slot are plain pointers to objects owned by the unique_ptr
    // members, so the destructor has to clear them before those members go.
    EffectMngr = FEffects.get();
    AdjustmentMngr = FAdjustments.get();
    FContext.AdjustMngr = FAdjustments.get();
    // The key is the command name and must match the one in AdjustmentCommands, since
    // ConnectEffectCommands takes its keys from there when it asks HasDialog. A form is built only
    // when its lambda is called, not here.
    FAdjustments->SetDialogMaker(QStringLiteral("actContrast"), [] { return new TfrmContrast; });
    FAdjustments->SetDialogMaker(QStringLiteral("actHue"), [] { return new TfrmHue; });
    FAdjustments->SetDialogMaker(QStringLiteral("actColBalance"), [] { return new TfrmColBalance; });
    FAdjustments->SetDialogMaker(QStringLiteral("actOpacity"), [] { return new TfrmOpacity; });
    FAdjustments->SetDialogMaker(QStringLiteral("actTransp"), [] { return new TfrmTranspCol; });
    FAdjustments->SetDialogMaker(QStringLiteral("actLevels"), [] { return new TfrmLevels; });
    FAdjustments->SetDialogMaker(QStringLiteral("actCurves"), [] { return new TfrmCurves; });
}

TEffectCommands::~TEffectCommands()
{
    // The slot is cleared only while it still points to this object's manager, so a different one
    // put there since then stays. This body runs before the unique_ptr members are destroyed, so
    // the globals are already null when the managers go.
    if (FContext.AdjustMngr == FAdjustments.get())
        FContext.AdjustMngr = nullptr;
    AdjustmentMngr = nullptr;
    EffectMngr = nullptr;
}

void ConnectEffectCommands(TCommandCatalogue& Catalogue)
{
    using TEffect = void (TEffectManager::*)(QAction*);
    // The methods in this table take the action of their command, so one member pointer type fits
    // them all.
    const std::pair<const char*, TEffect> effects[] = {
        {"actAverage", &TEffectManager::Average},
        {"actBlur", &TEffectManager::Blur},
        {"actBlurSoft", &TEffectManager::BlurSoft},
        {"actBlurMore", &TEffectManager::BlurMore},
        {"actMotionBlur", &TEffectManager::MotionBlur},
        {"actSharpen", &TEffectManager::Sharpen},
        {"actSharpenLess", &TEffectManager::SharpenLess},
        {"actSharpenMore", &TEffectManager::SharpenMore},
        {"actSharpenDir", &TEffectManager::SharpenDirectional},
        {"actFindEdgesVert", &TEffectManager::FindEdgesVert},
        {"actFindEdgesHoriz", &TEffectManager::FindEdgesHoriz},
        {"actEnhanceEdges", &TEffectManager::EnhanceEdges},
        {"actDetectEdges", &TEffectManager::DetectEdges},
        {"actEdgesStrong", &TEffectManager::EdgesStrong},
        {"actEdgesWeak", &TEffectManager::EdgesWeak},
        {"actContour", &TEffectManager::Contour},
        {"actEmbossColor", &TEffectManager::EmbosColor},
        {"actEmbossLight", &TEffectManager::EmbossLight},
        {"actEmboss", &TEffectManager::Emboss},
        {"actEmbossDark", &TEffectManager::EmbossDark},
        {"actGlow", &TEffectManager::Glow},
        {"actWaggle", &TEffectManager::Waggle},
        {"actPattern", &TEffectManager::Pattern},
        {"actPaintDark", &TEffectManager::PaintDark},
        {"actPaintBright", &TEffectManager::PaintBright},
        {"actShake", &TEffectManager::Shake},
        {"actShakeLess", &TEffectManager::ShakeLess},
        {"actPale", &TEffectManager::Pale},
        {"actScene", &TEffectManager::Scene},
        {"actDropShadow", &TEffectManager::DropShadow},
        {"actNoise", &TEffectManager::AddNoise},
        {"actGaussBlur", &TEffectManager::GaussBlur},
        {"actGrayscale", &TEffectManager::Grayscale},
        {"actInvert", &TEffectManager::Invert},
        {"actRed", &TEffectManager::Red},
        {"actGreen", &TEffectManager::Green},
        {"actBlue", &TEffectManager::Blue},
        {"actYellow", &TEffectManager::Yellow},
        {"actCyan", &TEffectManager::Cyan},
        {"actMagenta", &TEffectManager::Magenta},
        {"actSwapRG", &TEffectManager::SwapRG},
        {"actSwapRB", &TEffectManager::SwapRB},
        {"actSwapGB", &TEffectManager::SwapGB},
    };
    for (const auto& [name, effect] : effects) {
        QAction* action = Catalogue.Action(QString::fromLatin1(name));
        // The action is looked up once, while connecting, and kept as a pointer, so it must live
        // as long as the connection. The capture effect = effect copies the member pointer,
        // because a C++17 lambda cannot capture a structured binding directly. Running actSharpen,
        // for example, ends in EffectMngr->Sharpen with the actSharpen action.
        Catalogue.Connect(QString::fromLatin1(name), [effect = effect, action] {
            if (EffectMngr)
                (EffectMngr->*effect)(action);
        });
    }
    // CustomFilter and LastEffect take no action, so these two commands cannot go in the table
    // above.
    Catalogue.Connect(QStringLiteral("actCustomFilter"), [] {
        if (EffectMngr)
            EffectMngr->CustomFilter();
    });
    Catalogue.Connect(QStringLiteral("actLast"), [] {
        if (EffectMngr)
            EffectMngr->LastEffect();
    });

    // These methods return nothing, so they run once per command; the size commands below return a
    // bool that decides whether they run again.
    const std::pair<const char*, void (TAdjustmentManager::*)()> adjustments[] = {
        {"actRotateLeft", &TAdjustmentManager::RotateLeft}, {"actRotateRight", &TAdjustmentManager::RotateRight},
        {"actRotate180", &TAdjustmentManager::Rotate180},   {"actFlipHoriz", &TAdjustmentManager::FlipHoriz},
        {"actFlipVert", &TAdjustmentManager::FlipVert},     {"actTrim", &TAdjustmentManager::Trim},
        {"actRotate", &TAdjustmentManager::Rotate},
    };
    for (const auto& [name, adjustment] : adjustments)
        Catalogue.Connect(QString::fromLatin1(name), [adjustment = adjustment] {
            if (AdjustmentMngr)
                (AdjustmentMngr->*adjustment)();
        });

    // A refused size shows its dialog again until it is accepted or cancelled.
    const std::pair<const char*, std::function<bool()>> sizes[] = {
        {"actSize", [] { return AdjustmentMngr->Resize(true); }},
        {"actCanvasSize", [] { return AdjustmentMngr->Resize(false); }},
        {"actExpand", [] { return AdjustmentMngr->Expand(); }},
    };
    for (const auto& [name, command] : sizes)
        Catalogue.Connect(QString::fromLatin1(name), [command = command] {
            // The command does its work inside the condition, so the body stays empty: a size
            // refused twice and then accepted calls Resize three times. The global is tested
            // before each round because the lambdas in the table dereference it without a check. A
            // cancelled dialog has to return true as well, or the loop would not end.
            while (AdjustmentMngr && !command()) {
            }
        });

    // The adjustment dialogs connect once their dialog exists.
    if (AdjustmentMngr)
        for (const auto& command : TAdjustmentManager::AdjustmentCommands()) {
            // The key is copied into a QString that the lambda captures by value, since the lambda
            // is still used after this loop has ended.
            const QString key = QString::fromLatin1(command.Key);
            // The test is made once, while connecting: a maker registered later does not connect
            // its command until this function runs again.
            if (AdjustmentMngr->HasDialog(key))
                Catalogue.Connect(key, [key] {
                    if (AdjustmentMngr)
                        AdjustmentMngr->RunAdjustment(key);
                });
        }
}

} // namespace velto
