/*
 * Turns the largest desktop's pixels and the cores in the process's affinity mask into a thread
 * count, and hands it to the driver through the environment.
 */
#include "engine/render/RasterThreads.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr long long kPixelsPerThread = 1280LL * 720;

int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    // This may be 0 when unknown; SoftwareRasterThreads raises it to 1.
    return static_cast<int>(std::thread::hardware_concurrency());
}

long long LargestDisplayPixels() {
    // Stays 0 when no display answers, which then gives one thread.
    long long largest = 0;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0) largest = std::max(largest, 1LL * mode.w * mode.h);
    }
    return largest;
}

}  // namespace

int SoftwareRasterThreads(long long displayPixels, int cores) {
    // Rounds up: 1920x1080 is 2.25 times 1280x720, so 3 threads are wanted, or 2 on two cores.
    long long wanted = (std::max(displayPixels, 1LL) + kPixelsPerThread - 1) / kPixelsPerThread;
    return static_cast<int>(std::min<long long>(wanted, std::max(cores, 1)));
}

void LimitSoftwareRasterThreads() {
    const char* set = std::getenv("LP_NUM_THREADS");
    // An empty value counts as unset, so setenv below must be allowed to overwrite.
    if (set && *set) return;
    std::string threads = std::to_string(SoftwareRasterThreads(LargestDisplayPixels(), UsableCores()));
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    Log::Info("Window: LP_NUM_THREADS=" + threads + " for a software GL driver (a thread per 1280x720 of the largest display)");
}

}  // namespace engine
