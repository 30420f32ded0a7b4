#include "engine/render/OpeningDeadline.h"

#include <cmath>

namespace engine {

const char* OpeningStepName(OpeningStep step) {
    switch (step) {
        case OpeningStep::CreatingWindow: return "creating the window";
        case OpeningStep::CreatingRenderer: return "creating the renderer";
        case OpeningStep::WarmingUp: return "warming up the renderer";
        case OpeningStep::Done: return "done";
    }
    return "?";
}

OpeningDeadline::Verdict OpeningDeadline::Check(double elapsed) {
    if (elapsed >= EndAfter) return Verdict::End;
    if (elapsed >= WarnAfter && !warned) {
        warned = true;
        return Verdict::Warn;
    }
    return Verdict::Wait;
}

namespace {
std::string Seconds(double s) { return std::to_string(static_cast<long>(std::floor(s))) + " s"; }
}  // namespace

std::string OpeningDeadline::WarningText(OpeningStep step, double elapsed) {
    return "Window: still opening after " + Seconds(elapsed) + ", " + OpeningStepName(step);
}

std::string OpeningDeadline::EndText(OpeningStep step, double elapsed) {
    return "Window: the window did not open within " + Seconds(elapsed) + " (stuck " + OpeningStepName(step) +
           "); the program ends";
}

}  // namespace engine
