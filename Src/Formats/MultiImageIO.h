#pragma once

#include "Services/Core/DialogService.h"

#include <QIODevice>
#include <QString>

namespace velto {

class TVTMultiImage;

// The base of every document format's reader and writer. Readers and writers never
// throw; messages appear only when Verbose is on.
class TMultiImageIO {
public:
    explicit TMultiImageIO(bool Verbose) : FVerbose(Verbose) {}
    virtual ~TMultiImageIO() = default;
    TMultiImageIO(const TMultiImageIO&) = delete;
    TMultiImageIO& operator=(const TMultiImageIO&) = delete;

    virtual bool CanSave(TVTMultiImage& Img);
    // Writes into a temporary file beside the target and puts it in place only when the
    // writer succeeded: a failed save leaves the old file as it was.
    virtual bool SaveToFile(TVTMultiImage& Img, const QString& FileName);
    virtual bool SaveToStream(TVTMultiImage& Img, QIODevice& Stream) = 0;
    virtual bool LoadFromFile(const QString& FileName, TVTMultiImage& Img);
    virtual bool LoadFromStream(QIODevice& Stream, TVTMultiImage& Img) = 0;

    bool Verbose() const { return FVerbose; }
    // Whether the last save ended because the user declined a question of the writer.
    bool WasCanceled() const { return FWasCanceled; }

protected:
    void ShowMessage(const QString& Text, TMsgDlgType DlgType);
    int ShowMessage(const QString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

    bool FVerbose;
    bool FWasCanceled = false;
};

// Puts the readers and writers of this layer into the documents' format table.
void RegisterDocumentFormats();

} // namespace velto
