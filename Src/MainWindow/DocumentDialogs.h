#pragma once

#include "Formats/DocumentDialogSeam.h"

#include <memory>

namespace velto {

class TfrmCapture;

// The program's side of the document dialogs: each request makes its form, puts it
// into its mode, runs it modally, reads what its controls chose and frees it. The
// capture frame is kept while a series of captures of one size goes on and freed when
// it is cancelled.
class TDocumentDialogs : public IDocumentDialogs {
public:
    TDocumentDialogs();
    ~TDocumentDialogs() override;
    TDocumentDialogs(const TDocumentDialogs&) = delete;
    TDocumentDialogs& operator=(const TDocumentDialogs&) = delete;

    std::optional<TNewIconChoice> NewIcon() override;
    std::optional<TNewCursorChoice> NewCursor(bool ShowImages) override;
    std::optional<TNewImageChoice> NewImage() override;
    std::optional<TNewToolbarChoice> NewToolbar() override;
    std::optional<QRect> Capture(int Width, int Height) override;
    std::optional<TNewIconImageChoice> NewIconImage(const TVTMultiImage& Doc, bool Mac) override;
    std::optional<TNewCursorImageChoice> NewCursorImage(const TVTMultiImage& Doc, int MaxSide) override;
    std::optional<TNewIconChoice> NewIconFormat(bool Mac) override;
    std::optional<TNewCursorChoice> NewCursorFormat(int MaxSide) override;
    std::optional<std::vector<int>> DeleteImages(const TVTMultiImage& Doc) override;
    std::optional<QPoint> HotSpot(QPoint Current, QPoint Max) override;
    std::optional<TAuthorChoice> Author(const TAuthorChoice& Current) override;
    std::optional<std::vector<double>> FrameRates(const TVTMultiImage& Ani, int StartFrame) override;
    std::optional<uint32_t> ToolbarTransparentColor(const TVTImage& Frame, uint32_t Color) override;
    void CursorTest(const QString& FileName) override;
    void Snapshot() override;

private:
    std::unique_ptr<TfrmCapture> FCapture;
};

} // namespace velto
