/*
 * Puts the shared error handling around the format readers and writers and ties them to document
 * formats. Each load or save builds a reader or writer for that one call. By default the base
 * class opens the file, passes it to the format's LoadFromStream or SaveToStream, and commits a
 * save only after the writer reports success. RegisterDocumentFormats fills the table that leads
 * to these functions, so it has to run before that table is used.
 */
#include "Formats/MultiImageIO.h"

#include "Formats/AniIO.h"
#include "Formats/IcoIO.h"
#include "Formats/MacIcoIO.h"
#include "Formats/VelIO.h"
#include "Model/DocumentIO.h"
#include "Model/VTLayeredImage.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

namespace velto {

bool TMultiImageIO::CanSave(TVTMultiImage&)
{
    return true;
}

bool TMultiImageIO::SaveToFile(TVTMultiImage& Img, const QString& FileName)
{
    if (!CanSave(Img))
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = false;
    try {
        ok = SaveToStream(Img, file);
    } catch (const std::exception&) {
        // A std::exception counts as a writer that returned false, so both cases reach
        // cancelWriting below.
        ok = false;
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool TMultiImageIO::LoadFromFile(const QString& FileName, TVTMultiImage& Img)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        return LoadFromStream(file, Img);
    } catch (const std::exception&) {
        return false;
    }
}

void TMultiImageIO::ShowMessage(const QString& Text, TMsgDlgType DlgType)
{
    if (FVerbose)
        ShowMessageDlg(Text, DlgType, TMsgDlgBtn::mbOK);
}

int TMultiImageIO::ShowMessage(const QString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    // A quiet run gets mrOk without asking, even when Buttons has no OK, so callers must handle
    // mrOk whatever they offer.
    return FVerbose ? ShowMessageDlg(Text, DlgType, Buttons) : mrOk;
}

namespace {

template <typename TIO> bool LoadWith(const QString& FileName, TVTMultiImage& Img, bool Verbose)
{
    TIO io(Verbose);
    return io.LoadFromFile(FileName, Img);
}

template <typename TIO> bool SaveWith(TVTMultiImage& Img, const QString& FileName, bool Verbose)
{
    TIO io(Verbose);
    const bool written = io.SaveToFile(Img, FileName);
    // The writer is gone after this call, so its cancel flag is copied to the document; otherwise
    // a declined question would look like a failed write.
    Img.FSaveCanceled = io.WasCanceled();
    return written;
}

// The layered document decides whether the preview is written.
bool SaveVel(TVTMultiImage& Img, const QString& FileName, bool Verbose)
{
    TVelIO io(Verbose);
    if (const auto* layered = dynamic_cast<const TVTLayeredImage*>(&Img))
        io.FSavePreview = layered->FSavePreview;
    return io.SaveToFile(Img, FileName);
}

bool WriteVel(TVTMultiImage& Img, QIODevice& Stream)
{
    TVelIO io(false);
    if (const auto* layered = dynamic_cast<const TVTLayeredImage*>(&Img))
        io.FSavePreview = layered->FSavePreview;
    // SaveToStream is called directly, without the catch in SaveToFile. There is no temporary file
    // either, so after false the stream may already hold part of the output.
    try {
        return io.SaveToStream(Img, Stream);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void RegisterDocumentFormats()
{
    SetDocumentIO(dfIcoCur, {&LoadWith<TIcoIO>, &SaveWith<TIcoIO>});
    SetDocumentIO(dfMacIcon, {&LoadWith<TMacIcoIO>, &SaveWith<TMacIcoIO>});
    SetDocumentIO(dfAni, {&LoadWith<TAniIO>, &SaveWith<TAniIO>});
    SetDocumentIO(dfVel, {&LoadWith<TVelIO>, &SaveVel, &WriteVel});
}

} // namespace velto
