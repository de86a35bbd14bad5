/*
 * Clears a pen's dash pattern, then stores the new one only if it passes every check.
 */
#include "Platform/GPPen.h"

namespace velto {

bool TGPPen::SetDashPattern(const std::vector<float>& pattern)
{
    FDashPattern.clear();
    if (pattern.empty())
        return true;
    if (pattern.size() % 2 != 0)
        return false;
    for (float length : pattern)
        if (!(length > 0) || length > 1e6f)
            return false;
    FDashPattern = pattern;
    return true;
}

} // namespace velto
