#pragma once

namespace velto {

// The program-wide uniform pseudo-random integer in 0..n-1; 0 when n is 0 or below.
int Random(int n);

} // namespace velto
