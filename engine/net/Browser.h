#pragma once
// Opens a web address in the system browser: `xdg-open <address>`, started directly (no shell) with the
// address as its one argument. Only http and https addresses are opened (see IsWebAddress); anything else is
// refused with a logged error. The child is reaped from the frame loop; the call never waits for it.
#include <string>

namespace engine {

class Browser {
public:
    // True when the opener was started. A refused address or an opener that cannot be started is logged as an
    // error naming what was wrong.
    static bool OpenURL(const std::string& url);

    // The program started (looked up on PATH when it has no '/'); "xdg-open" by default. Tests point it at a
    // script that records its arguments.
    static void SetOpener(std::string program);
    static const std::string& Opener();
    // Openers started and not yet reaped.
    static int RunningCount();
    // Reaps openers that have ended (also done every frame).
    static void Reap();
};

}  // namespace engine
