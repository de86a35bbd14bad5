/*
 * Decodes the input as UTF-7 and scans the resulting UTF-16 units in one pass, trapping on half a
 * surrogate pair.
 */
#include "Platform/CodePage.h"

#include <cstddef>
#include <cstdint>

// Any bytes decode to well-formed text: no unpaired surrogate comes out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        velto::TCodePage::FromUtf7(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                __builtin_trap();
            // Steps over the low half just checked, which would otherwise trap as unpaired.
            ++i;
        } else if (text[i].isLowSurrogate()) {
            __builtin_trap();
        }
    }
    return 0;
}
