#include "engine/render/DisplayErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::atomic<unsigned long> watched{0};
std::atomic<int> logged{0};
std::atomic<bool> ending{false};

int OnConnectionLost(Display*) { DisplayErrors::EndAtOnce("Window: the connection to the display is lost; the program ends"); }

int OnProtocolError(Display* display, XErrorEvent* event) {
    ProtocolError e;
    e.resource = event->resourceid;
    e.code = event->error_code;
    e.request = event->request_code;
    e.minor = event->minor_code;
    char text[160] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    e.text = text;
    if (DisplayErrors::Judge(e) == DisplayErrors::Verdict::End) DisplayErrors::EndAtOnce(DisplayErrors::EndText(e));
    return 0;
}

std::string Describe(const ProtocolError& e) {
    char where[96];
    std::snprintf(where, sizeof where, " (code %d) on request %d.%d about resource 0x%lx", e.code, e.request, e.minor,
                  e.resource);
    return (e.text.empty() ? std::string("an X error") : e.text) + where;
}

}  // namespace

void DisplayErrors::Install() {
    static const bool installed = [] {
        XSetIOErrorHandler(&OnConnectionLost);
        XSetErrorHandler(&OnProtocolError);
        // A write to the socket of a display that went away would end the process by SIGPIPE before Xlib
        // could report the loss; ignored, the write fails and the loss comes to OnConnectionLost.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)installed;
}

void DisplayErrors::WatchWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        WatchWindow(static_cast<unsigned long>(info.info.x11.window));
    else
        WatchWindow(0ul);
}

void DisplayErrors::WatchWindow(unsigned long xWindow) { watched.store(xWindow); }

DisplayErrors::Verdict DisplayErrors::Judge(const ProtocolError& error) {
    // BadWindow and BadDrawable: the window is gone. Another refusal about it (a BadMatch of a focus request made
    // while a window manager unmaps it, say) leaves it usable.
    unsigned long own = watched.load();
    if (own != 0 && error.resource == own && (error.code == BadWindow || error.code == BadDrawable))
        return Verdict::End;
    int n = logged.fetch_add(1);
    if (n < MaxLogged)
        Log::Warning("Window: the display refused a request: " + Describe(error) + "; the game goes on");
    else if (n == MaxLogged)
        Log::Warning("Window: further errors of the display are not logged");
    return Verdict::GoOn;
}

std::string DisplayErrors::EndText(const ProtocolError& error) {
    return "Window: the display refused a request about the program's window, which another program may have "
           "closed: " + Describe(error) + "; the program ends";
}

void DisplayErrors::EndAtOnce(const std::string& message) {
    if (ending.exchange(true)) {
        for (;;) pause();  // another thread is ending the program
    }
    Log::Error(message);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

void DisplayErrors::Reset() {
    watched.store(0);
    logged.store(0);
}

}  // namespace engine
