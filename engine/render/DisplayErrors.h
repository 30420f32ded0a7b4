#pragma once
// What the program does when the display fails under it. Xlib reports two kinds of trouble through handlers of
// the whole process: a broken connection (the server stopped, the session ended), and protocol errors (a request
// refused). Xlib's own handlers print and call exit(), which runs the static destructors under the live scenes
// and threads; these log the error and end the program at once instead, or let it go on.
//
// Install before the first Xlib call (SDL's X11 driver opens the display when video starts). SDL's driver
// chains its own protocol-error handler to the one it finds installed.
#include <string>

struct SDL_Window;

namespace engine {

// A protocol error, as the handler passes it on.
struct ProtocolError {
    unsigned long resource = 0;  // the X resource the refused request named
    int code = 0;                // error code (BadWindow, ...)
    int request = 0;             // major and minor opcode of the request
    int minor = 0;
    std::string text;            // Xlib's description of the code
};

class DisplayErrors {
public:
    // A lost connection ends the program; protocol errors go to Judge. SIGPIPE is ignored from then on (a
    // write to a lost display must reach Xlib's report). Idempotent.
    static void Install();

    // The X window whose loss ends the program (none when SDL's window is not an X11 window), and none again.
    static void WatchWindow(SDL_Window* window);
    static void WatchWindow(unsigned long xWindow);
    static void ForgetWindow() { WatchWindow(0ul); }

    enum class Verdict { End, GoOn };
    // A BadWindow or BadDrawable about the watched window: End (the window is gone, nothing can be drawn any
    // more). Otherwise (another window, another refusal) the error is logged as a warning (the first MaxLogged of them; one line then says that further ones are not) and the
    // program goes on.
    static Verdict Judge(const ProtocolError& error);
    static constexpr int MaxLogged = 20;
    // The message with which an End verdict ends the program.
    static std::string EndText(const ProtocolError& error);

    // Logs the message as an error and ends the process with status 1, without running exit handlers or static
    // destructors. Safe from any thread; when several threads call it, the first one's message is the one logged.
    [[noreturn]] static void EndAtOnce(const std::string& message);

    // For tests: forgets the counted warnings and the watched window.
    static void Reset();
};

}  // namespace engine
