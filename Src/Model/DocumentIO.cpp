/*
 * Keeps one set of load, save and write callbacks per document format in an array and forwards
 * calls to it, so callers need no link to the code that handles a format.
 */
#include "Model/DocumentIO.h"

namespace velto {

namespace {

TDocumentIO Formats[dfFormatCount];

} // namespace

void SetDocumentIO(TDocumentFormat Format, const TDocumentIO& IO)
{
    if (Format >= 0 && Format < dfFormatCount)
        Formats[Format] = IO;
}

const TDocumentIO& DocumentIO(TDocumentFormat Format)
{
    // A format outside the table gets this entry, whose null callbacks make the three functions
    // below return false.
    static const TDocumentIO none;
    return Format >= 0 && Format < dfFormatCount ? Formats[Format] : none;
}

bool LoadDocument(TDocumentFormat Format, const QString& FileName, TVTMultiImage& Img, bool Verbose)
{
    const TDocumentIO& io = DocumentIO(Format);
    return io.Load && io.Load(FileName, Img, Verbose);
}

bool SaveDocument(TDocumentFormat Format, TVTMultiImage& Img, const QString& FileName, bool Verbose)
{
    const TDocumentIO& io = DocumentIO(Format);
    return io.Save && io.Save(Img, FileName, Verbose);
}

bool WriteDocument(TDocumentFormat Format, TVTMultiImage& Img, QIODevice& Stream)
{
    const TDocumentIO& io = DocumentIO(Format);
    return io.Write && io.Write(Img, Stream);
}

} // namespace velto
