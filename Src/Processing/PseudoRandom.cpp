#include "Processing/PseudoRandom.h"

#include <random>

namespace velto {

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

int Random(int n)
{
    // A distribution over an empty range is undefined; there is nothing to draw.
    if (n <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

void SetRandomSeed(uint32_t Seed)
{
    Generator().seed(Seed);
}

} // namespace velto
