// The software rasteriser's threads: one per started 1280x720 of the largest display, never more than the
// cores, never none (a display SDL cannot measure, a process that may run on no core it can count).
#include <gtest/gtest.h>

#include "engine/render/RasterThreads.h"

using engine::SoftwareRasterThreads;

TEST(RasterThreads, OnePerStartedScreenOfTheDisplayWithinTheCores) {
    struct Case {
        const char* name;
        long long pixels;
        int cores;
        int threads;
    } cases[] = {
        {"a 1280x720 display", 1280LL * 720, 15, 1},
        {"one pixel more", 1280LL * 720 + 1, 15, 2},
        {"a 1920x1080 display", 1920LL * 1080, 8, 3},
        {"a 3840x2160 display on four cores", 3840LL * 2160, 4, 4},
        {"a small display", 800LL * 600, 4, 1},
        {"no display measured", 0, 8, 1},
        {"no core counted", 1920LL * 1080, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoftwareRasterThreads(c.pixels, c.cores), c.threads);
    }
}
