#pragma once

#include "Model/CommonTypes.h"
#include "Model/VTImage.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"

#include <functional>

namespace velto {

class TVTMultiImage;

// The dispatcher behind the program's file commands. It holds no state.
class TIOManager {
public:
    // Shows a question modally and returns the answer. Set by the dialog layer (the
    // question form with the tool-bar pictures the request names); without it a question
    // that no dialog service answers picks its first choice.
    using TShowQuestion = std::function<TQuestionAnswer(const TQuestionRequest&)>;
    static void SetShowQuestion(TShowQuestion Show);

    // The absolute, clean form in which every name enters the open road.
    static QString CleanFileName(const QString& FileName);
    // True for a regular file or a link to one; anything else (a folder, a pipe, a device,
    // nothing) warns that the file does not exist, with its full path, and gives false.
    static bool DoesFileExists(const QString& FileName);
    // The existence check with shortcut resolving. FileName becomes clean; a ".lnk"
    // becomes its target, or the icon it names when that differs and the user (or the
    // OpenLinkAction setting) chooses the icon; a ".url" becomes its icon file when it
    // names one. The final name is checked again. Names inside shortcuts are plain local
    // paths, a relative one taken against the shortcut's folder; drive-letter, network
    // and URL names do not exist here.
    static bool IsFileOK(QString& FileName);
    // The OpenLinkAction setting, or the user's answer when it says to ask; a ticked
    // "Use this setting as default" stores a chosen answer.
    static TLinkAction GetOpenLinkOption();
    // "Cannot open file %s!" with the file's name, as an error.
    static void OpenErrorMessage(const QString& FileName);

    // Draws the picture Bmp into Img: with raResize fitted (shrunk when larger, aspect
    // kept, never enlarged) and centred, at whole-pixel position and size; with any other
    // action at (0, 0) at its own size, cut off beyond Img. Resampling follows the
    // InterpolationMode setting.
    static void ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action);
    // The same into a frame's bitmap.
    static void ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action);
    // Inserts a Width x Height frame of BitCount into Img (it becomes the selected frame)
    // holding Src scaled up or down to fit and centred, sharpened at Sharpen when the
    // size changed, then reduced to BitCount: Macintosh palettes unless Windows, Windows
    // palettes for 1 bit and for 4 bits unless the UseOptimizedPaletteFor4Bit setting is
    // on, optimised palettes otherwise. False when Img refuses the frame (it already has
    // that size and depth).
    static bool CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height, TBitCount BitCount,
                                     TSharpenLevel Sharpen, bool Windows);
};

} // namespace velto
