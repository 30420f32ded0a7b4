/*
 * Holds an opening to two time limits in two ways. Check is polled with the elapsed time by a
 * caller that is still running, while VideoStartWatch lets SIGALRM interrupt a thread that is
 * busy. The signal path chains two alarms: the constructor sets the first, the handler warns and
 * sets the second, and that one ends the process unless the destructor cancels it before.
 */
#include "engine/render/OpeningDeadline.h"

#include <unistd.h>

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
    // Tested before the warning, so a first check at 16 s returns End with no Warn, and later
    // checks return End again.
    if (elapsed >= EndAfter) return Verdict::End;
    if (elapsed >= WarnAfter && !warned) {
        warned = true;
        return Verdict::Warn;
    }
    return Verdict::Wait;
}

namespace {
// Rounds down: 5.9 becomes "5 s".
std::string Seconds(double s) { return std::to_string(static_cast<long>(std::floor(s))) + " s"; }
}  // namespace

std::string OpeningDeadline::WarningText(OpeningStep step, double elapsed) {
    return "Window: still opening after " + Seconds(elapsed) + ", " + OpeningStepName(step);
}

std::string OpeningDeadline::EndText(OpeningStep step, double elapsed) {
    return "Window: the window did not open within " + Seconds(elapsed) + " (stuck " + OpeningStepName(step) +
           "); the program ends";
}

namespace {

volatile sig_atomic_t alarms = 0;

void OnAlarm(int) {
    // Fixed arrays, because building a string may allocate, which a signal handler must not do.
    // The 5 s and 15 s are spelled out and have to follow WarnAfter and EndAfter by hand.
    static const char warning[] = "tilecards: warning: video is still starting after 5 s, connecting to the display\n";
    static const char end[] =
        "tilecards: error: video did not start within 15 s (stuck connecting to the display); the program ends\n";
    bool first = alarms == 0;
    alarms = 1;
    if (first) {
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, warning, sizeof warning - 1);
        // The second alarm counts from now, so it gets the difference: 15 - 5 = 10 s. alarm takes
        // whole seconds, so a fraction would be lost.
        alarm(static_cast<unsigned>(OpeningDeadline::EndAfter - OpeningDeadline::WarnAfter));
    } else {
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, end, sizeof end - 1);
        // Unlike exit, _exit runs no exit handlers or static destructors, which are not allowed in
        // a signal handler.
        _exit(1);
    }
}

}  // namespace

VideoStartWatch::VideoStartWatch() {
    struct sigaction action {};
    action.sa_handler = &OnAlarm;
    action.sa_flags = SA_RESTART;  // the watched work goes on after the warning
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous);
    // Reset before the alarm is set, so that a later watch begins with the warning again.
    alarms = 0;
    alarm(static_cast<unsigned>(OpeningDeadline::WarnAfter));
}

VideoStartWatch::~VideoStartWatch() {
    // Cancelled before the old handler returns: an alarm arriving after that would go to it, and
    // SIGALRM's default action ends the process.
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
}

}  // namespace engine
