/*
 * Keeps one process-wide filter pointer, null until set, which each call reads afresh, so setting
 * null later switches sharpening off again.
 */
#include "Model/Sharpening.h"

namespace velto {

namespace {

TSharpenFilter& InstalledFilter()
{
    static TSharpenFilter filter = nullptr;
    return filter;
}

} // namespace

void SetSharpenFilter(TSharpenFilter Filter)
{
    InstalledFilter() = Filter;
}

void SharpenBitmap(TGPBitmap& Bitmap, TSharpenLevel Level)
{
    if (Level != slNone && InstalledFilter())
        InstalledFilter()(Bitmap, Level);
}

} // namespace velto
