#pragma once

#include "Model/CommonTypes.h"
#include "Platform/GPBitmap.h"

namespace velto {

// The sharpening that follows scaling a picture into a frame. Its kernels live in the
// processing library, which installs them at start-up; until then nothing is sharpened.
using TSharpenFilter = void (*)(TGPBitmap& Bitmap, TSharpenLevel Level);

void SetSharpenFilter(TSharpenFilter Filter);
// Sharpens the whole bitmap once at Level; slNone, or no installed filter, changes nothing.
void SharpenBitmap(TGPBitmap& Bitmap, TSharpenLevel Level);

} // namespace velto
