#pragma once

#include <cstdint>

namespace velto {

// The program-wide uniform pseudo-random integer in 0..n-1; 0 when n is 0 or below.
int Random(int n);

// Restarts the sequence from a seed, so that a run can be repeated (tests draw the same
// numbers as the code they check).
void SetRandomSeed(uint32_t Seed);

} // namespace velto
