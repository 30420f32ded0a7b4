#pragma once
// How long a window's opening may take. The opening runs in steps beside the frames, which ask after it: a
// warning naming the step once it has taken WarnAfter seconds, the program's end once it has taken EndAfter
// (an opening that never ends would leave a program without a window, and a quit waiting for ever).
#include <signal.h>

#include <string>

namespace engine {

enum class OpeningStep { CreatingWindow, CreatingRenderer, WarmingUp, Done };

// "creating the window", "creating the renderer", ...
const char* OpeningStepName(OpeningStep step);

class OpeningDeadline {
public:
    static constexpr double WarnAfter = 5.0;
    static constexpr double EndAfter = 15.0;

    enum class Verdict { Wait, Warn, End };
    // What to do `elapsed` seconds after the opening began: Warn once from WarnAfter on, End from EndAfter on.
    Verdict Check(double elapsed);

    static std::string WarningText(OpeningStep step, double elapsed);
    static std::string EndText(OpeningStep step, double elapsed);

private:
    bool warned = false;
};

// While one lives, the calling thread is watched with a timer signal (SIGALRM) on the same deadline, for work no
// other thread can watch: SDL's video start-up on the main thread, before any other thread exists. Within what
// a signal handler may do, it writes a warning to standard error after WarnAfter seconds, and after EndAfter the
// error, and ends the process with status 1. One at a time.
class VideoStartWatch {
public:
    VideoStartWatch();
    ~VideoStartWatch();
    VideoStartWatch(const VideoStartWatch&) = delete;
    VideoStartWatch& operator=(const VideoStartWatch&) = delete;

private:
    struct sigaction previous {};
};

}  // namespace engine
