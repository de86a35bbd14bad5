#include "Processing/PseudoRandom.h"

#include <random>

namespace velto {

int Random(int n)
{
    // A distribution over an empty range is undefined; there is nothing to draw.
    if (n <= 1)
        return 0;
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

} // namespace velto
