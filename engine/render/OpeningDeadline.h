#pragma once
// How long a window's opening may take. The opening runs in steps beside the frames, which ask after it: a
// warning naming the step once it has taken WarnAfter seconds, the program's end once it has taken EndAfter
// (an opening that never ends would leave a program without a window, and a quit waiting for ever).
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

}  // namespace engine
