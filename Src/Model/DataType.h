#pragma once

#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"

#include <functional>
#include <vector>

namespace velto {

// The palette a depth change uses.
enum TPaletteMode { pmOptimized, pmWindows, pmMacintosh };

// What the enforcement needs of a document window. The windows live above the model, so
// the model names only this.
class IImageWindow {
public:
    virtual ~IImageWindow() = default;
    // The frame being edited (the selected layer of a layered document); none when the
    // document has no frame.
    virtual TVTImage* SelectedImage() = 0;
    // Every frame of the document, in order.
    virtual std::vector<TVTImage*> Images() = 0;
    // Re-renders the document into its canvas and repaints it.
    virtual void Render() = 0;
};

// Keeps the pixels of every frame below 32 bits true to its depth and palette after an
// edit, and performs explicit depth changes. Holds no state.
class TDataType {
public:
    // Shows the palette question modally and returns the answer. Set by the dialog layer
    // (the question form with its pictures: panel image 2 for the first choice, tool-bar
    // images 12 and 45 for the others); without it an unanswered question picks choice 0.
    using TShowQuestion = std::function<TQuestionAnswer(const TQuestionRequest&)>;
    static void SetShowQuestion(TShowQuestion Show);

    void Change(TVTImage& Frame, TBitCount Bits, TPaletteMode PaletteMode);
    // After an edit; may ask the palette question. True when the frame was processed
    // (every frame below 32 bits is).
    bool ProcessImage(TVTImage& Frame);
    // The same with the automatic decision instead of the question (readers, importers,
    // batch work).
    bool ProcessImageWithoutAsk(TVTImage& Frame);
    void ProcessWindowImage(IImageWindow& Window);
    void ProcessWindowImageAll(IImageWindow& Window);

    // Alpha 128 or more becomes opaque over white; below, transparent black.
    void MakeImageOpaque(TVTImage& Frame);
    void NewPalette(TVTImage& Frame);
    // Floyd-Steinberg error diffusion to the palette (7/16, 3/16, 5/16, 1/16; rows from
    // the top, left to right; nearest entry by squared RGB distance). With
    // SkipTransparent, pixels of alpha 0 take no part: they are not matched, and no
    // error comes from them or stays with them.
    void DitherImage(TVTImage& Frame, bool SkipTransparent = false);
    // Each visible pixel becomes its nearest palette entry.
    void DontDither(TVTImage& Frame);
    bool ImageMatchesPalette(const TVTImage& Frame) const;
    TPaletteAction GetPaletteOption();

private:
    bool Process(TVTImage& Frame, bool Ask);
};

// Created by the main window at start-up and freed at shut-down.
extern TDataType* DataTypeMngr;

} // namespace velto
