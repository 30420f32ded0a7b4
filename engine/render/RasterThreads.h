#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) fills a frame with. Left to itself it takes one per
// core, and every frame then wakes and waits for all of them: about 0.13 ms of CPU a frame per thread, even for
// a frame that redraws one card. One thread fills a whole 1280x720 battle frame in 10 to 13 ms, so the
// engine asks for one thread per 1280x720 of the largest display (a window maximised on it still fills a frame
// in time), at most one per core the program may run on.
namespace engine {

// One thread per started 1280x720 of `displayPixels`; at least 1, at most `cores` (taken as 1 when < 1).
int SoftwareRasterThreads(long long displayPixels, int cores);

// Sets LP_NUM_THREADS to SoftwareRasterThreads for the largest display and the cores the process may run on,
// unless the environment sets it already. Other GL drivers do not read it. Call once SDL's video has started,
// before any GL context exists and while the program runs no thread of its own (it changes the environment).
void LimitSoftwareRasterThreads();

}  // namespace engine
