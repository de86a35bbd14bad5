#pragma once

#include "Formats/MultiImageIO.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

class TVTAni;
class TVTImage;

// Reader and writer of Windows animated cursors (".ani"): a RIFF "ACON" file with a
// header, optional per-step rates and step sequence, name and artist, and each
// distinct picture once as a one-image cursor file.
class TAniIO : public TMultiImageIO {
public:
    using TMultiImageIO::TMultiImageIO;

    // The first frame is at most 256 x 256.
    bool CanSave(TVTMultiImage& Img) override;
    bool SaveToStream(TVTMultiImage& Img, QIODevice& Stream) override;
    // Reads into Img, an animated-cursor document; false when no frame was made.
    bool LoadFromStream(QIODevice& Stream, TVTMultiImage& Img) override;

    // Jiffies are sixtieths of a second; seconds are taken to the nearest jiffy,
    // halves to even.
    static uint32_t SecToJiff(double Seconds);
    static double JiffToSec(uint32_t Jiffies) { return Jiffies / 60.0; }

    // Largest file the reader takes in.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;
    // Most pixels the steps of one file may add up to: a short sequence can name one
    // picture millions of times.
    static constexpr int64_t MaxTotalPixels = int64_t(256) * 1024 * 1024;

private:
    // The working state of one load or save.
    std::vector<uint32_t> FRate;
    std::vector<uint32_t> FSeq;
    uint32_t DefaultRate = 0;
    QString FName;
    QString FArtist;

    double GetRateInSec(size_t Step) const;
    bool LoadChunks(const QByteArray& File, std::vector<std::unique_ptr<TVTImage>>& Pictures, int& HotSpotX,
                    int& HotSpotY);
    void LoadFrames(const QByteArray& List, std::vector<std::unique_ptr<TVTImage>>& Pictures, int& HotSpotX,
                    int& HotSpotY);
    bool CreateFrames(const TVTAni& Img, std::vector<const TVTImage*>& Pictures);
    bool SaveFrames(const TVTAni& Img, const std::vector<const TVTImage*>& Pictures, QByteArray& Out);
};

} // namespace velto
