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

private:
    std::unique_ptr<TfrmCapture> FCapture;
};

} // namespace velto
