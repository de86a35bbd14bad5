#pragma once

// Short words for what a test found in a document: its kind and its frames.
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"

#include <QStringList>

#include <algorithm>
#include <string>

namespace velto::test {

// "strip", "ani", "cursor", "icon", "layered" or "other"; "none" without a document.
inline const char* KindOf(const TVTMultiImage* Doc)
{
    if (!Doc)
        return "none";
    if (dynamic_cast<const TVTToolbar*>(Doc))
        return "strip";
    if (dynamic_cast<const TVTAni*>(Doc))
        return "ani";
    if (dynamic_cast<const TVTCursor*>(Doc))
        return "cursor";
    if (dynamic_cast<const TVTIcon*>(Doc))
        return "icon";
    if (dynamic_cast<const TVTLayeredImage*>(Doc))
        return "layered";
    return "other";
}

// "WxHxBits" of every frame, sorted, joined by blanks; empty without a document.
inline std::string FramesOf(const TVTMultiImage* Doc)
{
    QStringList frames;
    for (int i = 0; Doc && i < Doc->GetImageCount(); ++i) {
        const TVTImage& frame = *Doc->GetImage(i);
        frames << QString("%1x%2x%3").arg(frame.GetWidth()).arg(frame.GetHeight()).arg(int(frame.FDataType));
    }
    std::sort(frames.begin(), frames.end());
    return frames.join(QChar(0x20)).toStdString();
}

} // namespace velto::test
