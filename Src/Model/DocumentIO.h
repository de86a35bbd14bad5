#pragma once

#include <QString>

class QIODevice;

namespace velto {

class TVTMultiImage;

// The document formats whose readers and writers live in the formats layer above the
// model. Documents reach them through this table, which the formats layer fills at
// start-up (RegisterDocumentFormats); a format not yet registered loads and saves nothing.
enum TDocumentFormat { dfIcoCur, dfMacIcon, dfAni, dfVel, dfFormatCount };

struct TDocumentIO {
    bool (*Load)(const QString& FileName, TVTMultiImage& Img, bool Verbose) = nullptr;
    bool (*Save)(TVTMultiImage& Img, const QString& FileName, bool Verbose) = nullptr;
    // Writes the document, silently, to a device the caller opened and closes: for
    // scratch files such as undo snapshots, which need neither Save's safe replace nor
    // its flush to disk.
    bool (*Write)(TVTMultiImage& Img, QIODevice& Stream) = nullptr;
};

void SetDocumentIO(TDocumentFormat Format, const TDocumentIO& IO);
const TDocumentIO& DocumentIO(TDocumentFormat Format);
// Runs the registered reader or writer; false when the format has none.
bool LoadDocument(TDocumentFormat Format, const QString& FileName, TVTMultiImage& Img, bool Verbose);
bool SaveDocument(TDocumentFormat Format, TVTMultiImage& Img, const QString& FileName, bool Verbose);
bool WriteDocument(TDocumentFormat Format, TVTMultiImage& Img, QIODevice& Stream);

} // namespace velto
