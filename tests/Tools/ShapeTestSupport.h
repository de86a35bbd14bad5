#pragma once

#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/GPBitmap.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace velto::test {

// Windows of the shape tools' tests: one 32-bit frame per window at 100 %, so control
// points are frame pixels.
inline TfrmCanvas* OpenBitmap(ToolsFixture& Fixture, const TGPBitmap& Bitmap, int Zoom = 100)
{
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(Bitmap.GetWidth(), Bitmap.GetHeight(), bc32Bits);
    document->Selected()->FBitmap = Bitmap.Clone();
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->Zoom().SetZoom(Zoom);
    return window;
}

inline TGPBitmap Plain(int Width, int Height, uint32_t Color)
{
    TGPBitmap bitmap(Width, Height);
    bitmap.Fill(Color);
    return bitmap;
}

inline TGPBitmap& FrameOf(TfrmCanvas* Window)
{
    return Window->GetImage()->Selected()->FBitmap;
}

inline int Steps()
{
    return HistoryMngr->GetCount();
}

// The pixels where two pictures of one size differ, for the failure message; empty
// when they agree.
inline std::string Differences(const TGPBitmap& A, const TGPBitmap& B)
{
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
        return "sizes differ";
    std::string text;
    int shown = 0;
    for (int y = 0; y < A.GetHeight(); ++y)
        for (int x = 0; x < A.GetWidth(); ++x)
            if (A.GetPixel(x, y) != B.GetPixel(x, y) && shown++ < 20)
                text += QStringLiteral(" (%1,%2) %3/%4")
                            .arg(x)
                            .arg(y)
                            .arg(A.GetPixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(B.GetPixel(x, y), 8, 16, QLatin1Char('0'))
                            .toStdString();
    return text;
}

// How many pixels of a picture satisfy the test.
inline int Count(const TGPBitmap& Bitmap, const std::function<bool(int X, int Y, uint32_t Pixel)>& Test)
{
    int count = 0;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
        for (int x = 0; x < Bitmap.GetWidth(); ++x)
            count += Test(x, y, Bitmap.GetPixel(x, y)) ? 1 : 0;
    return count;
}

inline int Channel(uint32_t Pixel, int Shift)
{
    return int((Pixel >> Shift) & 0xFF);
}

} // namespace velto::test
