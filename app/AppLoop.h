#pragma once
// The executable's frame loop: a window when one can be opened (headless frames otherwise, or when asked),
// frames at the target rate, until the window closes or the application quits.
#include <string>

namespace app {

struct LoopOptions {
    int maxFrames = 0;           // > 0: stop after this many frames
    std::string screenshotPath;  // not empty: the last frame is saved there as PNG (needs a window)
    bool headless = false;       // no window: frames are stepped and drawn into nothing
};

int RunLoop(const LoopOptions& options);

}  // namespace app
