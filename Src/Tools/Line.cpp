/*
 * Turns a segment into a list of pixels with integer arithmetic alone: Draw fills the list, while
 * getpixel and PixelNumber only read it, so after an end point changes they give the old path
 * until Draw runs again.
 */
#include "Tools/Line.h"

#include <cstdint>
#include <cstdlib>

namespace velto {

namespace {

// Numerator / Denominator (Denominator > 0) to the nearest integer, halves to even.
int64_t RoundQuotient(int64_t Numerator, int64_t Denominator)
{
    int64_t q = Numerator / Denominator;
    int64_t r = Numerator % Denominator;
    // Division truncates towards zero, so a negative remainder is moved up to make q the floor: -3
    // / 2 gives q = -2 and r = 1, a tie that stays at the even -2.
    if (r < 0) {
        r += Denominator;
        --q;
    }
    if (2 * r > Denominator || (2 * r == Denominator && (q & 1) != 0))
        ++q;
    return q;
}

} // namespace

void Tline::Draw()
{
    Pixels.clear();
    const int64_t dx = int64_t(y.X) - x.X;
    const int64_t dy = int64_t(y.Y) - x.Y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    if (ady < adx) {
        const int step = dx > 0 ? 1 : -1;
        Pixels.reserve(size_t(adx));
        for (int64_t k = 1; k <= adx; ++k)
            Pixels.push_back({int(x.X + step * k), int(x.Y + RoundQuotient(dy * k, adx))});
    } else if (ady > 0) {
        const int step = dy > 0 ? 1 : -1;
        Pixels.reserve(size_t(ady));
        for (int64_t k = 1; k <= ady; ++k)
            Pixels.push_back({int(x.X + RoundQuotient(dx * k, ady)), int(x.Y + step * k)});
    }
}

TPoint Tline::getpixel(int N) const
{
    if (N < 1 || N > PixelNumber())
        return {0, 0};
    return Pixels[size_t(N - 1)];
}

} // namespace velto
