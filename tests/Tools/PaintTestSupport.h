#pragma once

#include "Model/ObserverBase.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/GPBitmap.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velto::test {

// What the painting tools' tests share: windows on a copy of a bitmap at a zoom, the
// frame, the step count and pixel comparisons that name the differing pixels.
class PaintToolTest : public ::testing::Test {
protected:
    TfrmCanvas* OpenBitmap(const TGPBitmap& Bitmap, int Zoom = 100)
    {
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(Bitmap.GetWidth(), Bitmap.GetHeight(), bc32Bits);
        document->Selected()->FBitmap = Bitmap.Clone();
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(Zoom);
        return window;
    }
    static TGPBitmap& Frame(TfrmCanvas* Window) { return Window->GetImage()->Selected()->FBitmap; }
    static int Steps() { return HistoryMngr->GetCount(); }
    // "" when both pictures are equal; otherwise the first differing pixels.
    static std::string Differences(const TGPBitmap& A, const TGPBitmap& B, int Tolerance = 0)
    {
        if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
            return "sizes differ";
        std::string text;
        int shown = 0;
        for (int y = 0; y < A.GetHeight(); ++y)
            for (int x = 0; x < A.GetWidth(); ++x) {
                const uint32_t a = A.GetPixel(x, y), b = B.GetPixel(x, y);
                bool differs = false;
                for (int shift = 0; shift < 32; shift += 8)
                    differs |= std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > Tolerance;
                if (differs && shown++ < 12)
                    text += QStringLiteral(" (%1,%2) %3/%4")
                                .arg(x)
                                .arg(y)
                                .arg(a, 8, 16, QLatin1Char('0'))
                                .arg(b, 8, 16, QLatin1Char('0'))
                                .toStdString();
            }
        return text;
    }
    static TGPBitmap Filled(int W, int H, uint32_t Color)
    {
        TGPBitmap bitmap(W, H);
        bitmap.Fill(Color);
        return bitmap;
    }

    ToolsFixture Fixture;
};

// Counts the notifications of a subject while it lives.
class CountingObserver : public IObserver {
public:
    explicit CountingObserver(TSubject* Subject) : FSubject(Subject) { FSubject->Attach(this); }
    ~CountingObserver() override { FSubject->Detach(this); }
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;

private:
    TSubject* FSubject;
};

} // namespace velto::test
