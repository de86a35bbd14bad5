#pragma once

#include <functional>

namespace velto {

// Frames of at least this many pixels are worked on in row bands on all the cores;
// smaller ones on the calling thread, where starting the bands would cost more.
constexpr long long ParallelRowsMinPixels = 256 * 256;

// Runs Body(First, Last) over the rows [0, Rows) of a frame Width pixels wide, split
// into bands of whole rows that run at once on the shared thread pool when the frame
// is large enough, else as one band on the calling thread. The bands must not depend
// on one another's rows; the call returns when every band is done. A band is at least
// MinBandRows high (work that pays a start-up cost per band asks for tall ones).
void ParallelRows(int Rows, int Width, const std::function<void(int First, int Last)>& Body, int MinBandRows = 1);

// The most threads ParallelRows uses (the pool's size when 0, the default); 1 works on
// the calling thread only. For comparing a banded result with a serial one.
void SetParallelRowsThreads(int Threads);
// The most threads ParallelRows uses now.
int ParallelRowsThreads();

} // namespace velto
