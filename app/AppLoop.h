#pragma once
// The executable's frame loop: a window when one can be opened, frames at the target rate, until the
// window closes or the application quits.
namespace app {

struct LoopOptions {
    int maxFrames = 0;  // > 0: stop after this many frames
};

int RunLoop(const LoopOptions& options);

}  // namespace app
