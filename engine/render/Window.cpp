#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/DisplayErrors.h"
#include "engine/render/NullBackend.h"
#include "engine/render/OpeningDeadline.h"
#include "engine/render/RasterThreads.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlBackend.h"

namespace engine {

namespace {

// A window being opened on a thread of its own; the thread owns everything here until `done`.
struct Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<OpeningStep> step{OpeningStep::CreatingWindow};
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    OpeningDeadline deadline;  // the frames' thread only
    WindowOptions options;
    bool vsync = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string error;
};

struct State {
    bool videoStarted = false;
    std::unique_ptr<Opening> opening;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool software = false;
    int vsync = -1;
    bool closed = false;
    std::map<int, Window::EventListener> listeners;
    std::set<int64_t> fingersDown;
    int nextListener = 1;
};

State& S() {
    static State s;
    return s;
}

void UpdateScreenSize() {
    int w = 0, h = 0;
    if (S().renderer && SDL_GetRendererOutputSize(S().renderer, &w, &h) == 0 && w > 0 && h > 0) Screen::SetSize(w, h);
}

glm::vec2 FromSdl(float x, float y) { return Input::WindowToScreen({x, y}); }

void Deliver(const PlatformEvent& e) {
    auto listeners = S().listeners;  // a listener may remove itself
    for (auto& [id, fn] : listeners) fn(e);
}

int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return 4;
    }
}

// Converts one SDL event; false when it is not one the engine uses.
bool Convert(const SDL_Event& ev, PlatformEvent& e) {
    using K = PlatformEvent::Kind;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    switch (ev.type) {
        case SDL_MOUSEMOTION:
            e.kind = K::MouseMove;
            e.position = FromSdl(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            e.delta = {static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel)};
            e.fromTouch = ev.motion.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
            e.position = FromSdl(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            e.button = ButtonIndex(ev.button.button);
            e.clicks = ev.button.clicks;
            e.fromTouch = ev.button.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEWHEEL: {
            e.kind = K::MouseWheel;
            float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.delta = {ev.wheel.preciseX * sign, ev.wheel.preciseY * sign};
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            e.position = FromSdl(static_cast<float>(x), static_cast<float>(y));
            e.fromTouch = ev.wheel.which == SDL_TOUCH_MOUSEID;
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.kind = ev.type == SDL_FINGERDOWN ? K::FingerDown : ev.type == SDL_FINGERUP ? K::FingerUp : K::FingerMove;
            e.position = Input::NormalizedToScreen({ev.tfinger.x, ev.tfinger.y});
            e.fromMouse = ev.tfinger.touchId == SDL_MOUSE_TOUCHID;
            e.delta = {ev.tfinger.dx * w, -ev.tfinger.dy * h};
            e.fingerId = static_cast<int64_t>(ev.tfinger.fingerId);
            e.pressure = ev.tfinger.pressure;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
            e.key = SDL_GetKeyName(ev.key.keysym.sym);
            e.repeat = ev.key.repeat != 0;
            return true;
        case SDL_TEXTINPUT:
            e.kind = K::TextInput;
            e.text = ev.text.text;
            return true;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateScreenSize();
                    e.kind = K::WindowResized;
                    e.position = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
                    return true;
                case SDL_WINDOWEVENT_LEAVE: e.kind = K::MouseLeave; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = K::FocusLost; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = K::FocusGained; return true;
                default: return false;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            e.kind = K::EnterBackground;
            return true;
        case SDL_QUIT:
            e.kind = K::Quit;
            return true;
        default:
            return false;
    }
}

// The events after which the screen must be drawn again whether or not anything in it changed: the window
// shown again or resized, the renderer's targets lost, or the whole device with its textures.
void NoteRedraw(const SDL_Event& ev) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) return;
    if (ev.type == SDL_RENDER_DEVICE_RESET) {
        renderer->Invalidate(true);
    } else if (ev.type == SDL_RENDER_TARGETS_RESET) {
        renderer->Invalidate();
    } else if (ev.type == SDL_WINDOWEVENT) {
        Uint8 kind = ev.window.event;
        if (kind == SDL_WINDOWEVENT_EXPOSED || kind == SDL_WINDOWEVENT_SIZE_CHANGED || kind == SDL_WINDOWEVENT_SHOWN ||
            kind == SDL_WINDOWEVENT_RESTORED)
            renderer->Invalidate();
    }
}

// Pointer events into Input. Mouse events made up from touches and touches made up from the mouse are
// duplicates and are left out.
void FeedInput(const PlatformEvent& e) {
    using K = PlatformEvent::Kind;
    InputEvent in;
    in.position = e.position;
    switch (e.kind) {
        case K::MouseMove:
        case K::MouseDown:
        case K::MouseUp:
            if (e.fromTouch) return;
            if (e.kind != K::MouseMove) {
                if (e.button > 2) return;
                in.button = static_cast<MouseButton>(e.button);
            }
            in.type = e.kind == K::MouseMove   ? InputEvent::Type::MouseMove
                      : e.kind == K::MouseDown ? InputEvent::Type::MouseDown
                                               : InputEvent::Type::MouseUp;
            break;
        case K::MouseWheel:
            if (e.fromTouch) return;
            in.type = InputEvent::Type::MouseWheel;
            in.wheel = e.delta;
            break;
        case K::MouseLeave:
            in.type = InputEvent::Type::MouseMove;
            in.position = {-1, -1};
            break;
        case K::FingerDown:
        case K::FingerMove:
        case K::FingerUp:
            if (e.fromMouse) return;
            in.finger = e.fingerId;
            in.type = e.kind == K::FingerDown   ? InputEvent::Type::TouchDown
                      : e.kind == K::FingerMove ? InputEvent::Type::TouchMove
                                                : InputEvent::Type::TouchUp;
            if (e.kind == K::FingerDown) S().fingersDown.insert(e.fingerId);
            if (e.kind == K::FingerUp) S().fingersDown.erase(e.fingerId);
            break;
        case K::TextInput:
            in.type = InputEvent::Type::TextInput;
            in.text = e.text;
            break;
        case K::KeyDown:
            // Only the keys text fields use; a held Return does not submit again, a held Backspace repeats.
            if (e.key == "Backspace") {
                in.key = Key::Backspace;
            } else if ((e.key == "Return" || e.key == "Keypad Enter") && !e.repeat) {
                in.key = Key::Enter;
            } else {
                return;
            }
            in.type = InputEvent::Type::KeyDown;
            break;
        case K::EnterBackground:
            for (int64_t finger : S().fingersDown) {
                InputEvent cancel;
                cancel.type = InputEvent::Type::TouchCancel;
                cancel.finger = finger;
                Input::Feed(cancel);
            }
            S().fingersDown.clear();
            return;
        default:
            return;
    }
    Input::Feed(in);
}

// Opens the hidden window and its renderer; runs on the opening thread. A GL context is let go before the thread
// ends, and SDL's GL renderer makes it current again on the thread that draws.
void OpenOnThread(Opening& o) {
    auto fail = [&o](const std::string& message) {
        o.error = message + SDL_GetError();  // SDL keeps its error text per thread
        if (o.renderer) SDL_DestroyRenderer(o.renderer);
        DisplayErrors::ForgetWindow();
        if (o.window) SDL_DestroyWindow(o.window);
        o.renderer = nullptr;
        o.window = nullptr;
    };
    // Everything is drawn back to front in 2D: a depth buffer would be 3.6 MB of a 1280x720 window for nothing.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Hidden until its first frame is presented: nobody sees an empty window, and the map waits for no frame.
    Uint32 flags = SDL_WINDOW_HIDDEN | (o.options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    o.window = SDL_CreateWindow(o.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, o.options.width), std::max(1, o.options.height), flags);
    if (!o.window) return fail("cannot open a window: ");
    DisplayErrors::WatchWindow(o.window);
    o.step = OpeningStep::CreatingRenderer;
    const char* env = std::getenv("TILECARDS_SOFTWARE_RENDERER");
    bool software = o.options.software || (env && std::string(env) == "1");
    // GL's fixed pipeline draws all the engine asks (textures tinted by vertex colours, alpha blending). SDL's
    // shaders, its YUV ones included, are all compiled when the renderer starts, and the driver keeps every
    // linked program: about 8 MB of the process with Mesa's llvmpipe. Without them SDL converts the RGBA
    // pixels into its own order on upload. SDL_RENDER_OPENGL_SHADERS=1 in the environment still wins.
    SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    if (!software)
        o.renderer = SDL_CreateRenderer(o.window, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!o.renderer) {
        // SDL would show the software renderer's pixels through a GL texture when it can; they go to the window
        // directly instead, so that a software window needs no GL (which it is the fallback for).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        o.renderer = SDL_CreateRenderer(o.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!o.renderer) return fail("cannot create a renderer: ");
    DisplayErrors::WatchWindow(o.window);  // a GL renderer makes the window again, with a new X window
    o.step = OpeningStep::WarmingUp;
    SdlBackend::WarmUp(o.renderer);
    if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(o.window, nullptr);
    o.step = OpeningStep::Done;
}

// Asks after an opening that is not ready: the warning, or the program's end, when it takes too long.
void WatchOpening(Opening& o) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - o.began).count();
    switch (o.deadline.Check(elapsed)) {
        case OpeningDeadline::Verdict::Wait: break;
        case OpeningDeadline::Verdict::Warn: Log::Warning(OpeningDeadline::WarningText(o.step, elapsed)); break;
        case OpeningDeadline::Verdict::End: DisplayErrors::EndAtOnce(OpeningDeadline::EndText(o.step, elapsed));
    }
}

// Waits for the opening thread to end, watching the deadline.
void WaitForOpening(Opening& o) {
    while (!o.done.load(std::memory_order_acquire)) {
        WatchOpening(o);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.thread.join();
}

// The names of the displays the environment gives, for messages: "DISPLAY=:0, WAYLAND_DISPLAY unset".
std::string DisplayNames() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (!names.empty()) names += ", ";
        names += value && *value ? std::string(name) + "=" + EscapeControl(value) : std::string(name) + " unset";
    }
    return names;
}

// Completes the renderer installed while the window was opening, keeping what its frames prepared.
void InstallBackend(std::unique_ptr<RenderBackend> backend) {
    Renderer* current = Renderer::Current();
    if (current && !current->HasBackend())
        current->SetBackend(std::move(backend));
    else
        Renderer::Install(std::move(backend));
}

}  // namespace

bool Window::StartVideo(std::string& error) {
    State& s = S();
    if (s.videoStarted) return true;
    DisplayErrors::Install();
    // Left to itself SDL falls back to its offscreen driver, where nobody sees the window; a driver the player
    // names in SDL_VIDEODRIVER wins over this.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool named = asked && *asked;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    int started;
    {
        VideoStartWatch watch;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (started != 0) {
        error = named ? std::string("the video driver ") + EscapeControl(asked) + " cannot start: " + SDL_GetError()
                      : "no display can be reached (" + DisplayNames() + "): " + SDL_GetError();
        return false;
    }
    s.videoStarted = true;
    Log::Info(std::string("Window: video started on the ") + SDL_GetCurrentVideoDriver() + " driver");
    LimitSoftwareRasterThreads();
    return true;
}

bool Window::VideoStarted() { return S().videoStarted; }

bool Window::BeginOpen(const WindowOptions& options, std::string& error) {
    State& s = S();
    if (s.window || s.opening) {
        error = s.window ? "the window is already open" : "the window is already opening";
        return false;
    }
    if (!StartVideo(error)) return false;
    Log::Info("Window: opening");
    s.opening = std::make_unique<Opening>();
    s.opening->options = options;
    s.opening->vsync = Application::VSyncCount() > 0;
    Screen::SetSize(std::max(1, options.width), std::max(1, options.height));  // until the window says
    Renderer::Install(nullptr);  // frames meanwhile read what they will draw
    Opening* o = s.opening.get();
    s.opening->thread = std::thread([o] {
        OpenOnThread(*o);
        SDL_TLSCleanup();  // SDL's error text and GL context of this thread, which SDL did not start
        o->done.store(true, std::memory_order_release);
    });
    return true;
}

bool Window::IsOpening() { return S().opening != nullptr; }

bool Window::OpenReady() { return S().opening && S().opening->done.load(std::memory_order_acquire); }

bool Window::FinishOpen(std::string& error) {
    State& s = S();
    if (!s.opening) {
        error = s.window ? "the window is already open" : "no window is opening";
        return false;
    }
    WaitForOpening(*s.opening);
    std::unique_ptr<Opening> o = std::move(s.opening);
    if (!o->renderer) {
        error = o->error;
        return false;
    }
    s.window = o->window;
    s.renderer = o->renderer;
    s.vsync = o->vsync ? 1 : 0;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    s.closed = false;
    s.fingersDown.clear();
    UpdateScreenSize();
    Input::SetTouchSupported(SDL_GetNumTouchDevices() > 0);
    SDL_StartTextInput();
    InstallBackend(std::make_unique<SdlBackend>(s.renderer));
    Log::Info(std::string("Window: ") + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) +
              " with the " + (info.name ? info.name : "?") + " renderer on the " + SDL_GetCurrentVideoDriver() +
              " video driver");
    return true;
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    return BeginOpen(options, error) && FinishOpen(error);
}

bool Window::IsOpen() { return S().window != nullptr; }

void Window::Close() {
    State& s = S();
    if (s.opening) {
        std::string ignored;
        FinishOpen(ignored);
    }
    if (s.window) {
        Renderer::Uninstall();
        SDL_DestroyRenderer(s.renderer);
        DisplayErrors::ForgetWindow();
        SDL_DestroyWindow(s.window);
        s.renderer = nullptr;
        s.window = nullptr;
    }
    if (s.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.videoStarted = false;
}

std::string Window::RendererName() {
    SDL_RendererInfo info{};
    if (!S().renderer || SDL_GetRendererInfo(S().renderer, &info) != 0 || !info.name) return {};
    return info.name;
}

int Window::AddEventListener(EventListener listener) {
    int id = S().nextListener++;
    S().listeners[id] = std::move(listener);
    return id;
}

void Window::RemoveEventListener(int id) { S().listeners.erase(id); }

bool Window::PumpEvents() {
    State& s = S();
    if (!s.window) return false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        NoteRedraw(ev);
        PlatformEvent e;
        if (!Convert(ev, e)) continue;
        if (e.kind == PlatformEvent::Kind::Quit) s.closed = true;
        FeedInput(e);
        Deliver(e);
    }
    return !s.closed;
}

void Window::Present() {
    State& s = S();
    if (!s.renderer) return;
    int vsync = Application::VSyncCount() > 0 ? 1 : 0;
    if (vsync != s.vsync && !s.software) SDL_RenderSetVSync(s.renderer, vsync);
    s.vsync = vsync;
    SDL_RenderPresent(s.renderer);
    if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_HIDDEN) {
        SDL_ShowWindow(s.window);
        // What the driver freed while the window opened on its thread stays in that thread's heap (about 1 MB
        // with Mesa's llvmpipe); it goes back to the system once the first frame is shown (under a millisecond).
        malloc_trim(0);
    }
}

int Window::RunLoop(const RunOptions& options) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int status = 0;
    // For the benchmark of a drawn frame's cost: every frame is drawn, changed or not.
    const char* redrawEnv = std::getenv("TILECARDS_REDRAW_EVERY_FRAME");
    const bool redrawAll = redrawEnv && std::string(redrawEnv) == "1";
    for (int frame = 0;; ++frame) {
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        bool lastAsked = options.maxFrames > 0 && frame + 1 >= options.maxFrames;
        if (IsOpening() && !OpenReady()) WatchOpening(*S().opening);
        // The window takes over from the frame after it is ready; a screenshot waits for it.
        if (IsOpening() && (OpenReady() || (lastAsked && !options.screenshotPath.empty()))) {
            std::string error;
            if (!FinishOpen(error)) {
                Log::Warning("No window (" + error + "); running without drawing");
                InstallBackend(std::make_unique<NullBackend>(glm::ivec2(Screen::Width(), Screen::Height())));
            }
        }
        if (IsOpen() && !PumpEvents()) {
            Application::Quit();
            break;
        }
        if (Application::IsQuitRequested()) break;
        if (redrawAll && Renderer::Current()) Renderer::Current()->Invalidate();
        Uint64 start = SDL_GetPerformanceCounter();
        double dt = frame == 0 ? 0.0 : std::min(0.25, static_cast<double>(start - last) / static_cast<double>(frequency));
        last = start;
        Engine::Step(dt);
        Renderer* renderer = Renderer::Current();
        // A frame equal to the last drawn one was not drawn, and is not presented.
        bool drawn = !renderer || !renderer->HasBackend() || renderer->LastFrame().drawn;
        bool lastFrame = lastAsked || Application::IsQuitRequested();
        if (lastFrame && !options.screenshotPath.empty()) {
            std::string error;
            if (renderer && renderer->HasBackend() && !drawn) {
                // After a present the drawing surface no longer holds the frame shown: it is drawn again.
                renderer->Invalidate();
                renderer->DrawFrame();
                drawn = true;
            }
            if (!renderer || !renderer->SaveScreenshot(options.screenshotPath, error)) {
                Log::Error("Window: the screenshot was not saved: " + error);
                status = 1;
            } else {
                Log::Info("Window: screenshot saved to " + options.screenshotPath);
            }
        }
        if (drawn) Present();
        // Vertical sync paces only the frames presented.
        bool vsyncWaits = drawn && IsOpen() && !S().software && S().vsync;
        int fps = Application::TargetFrameRate() > 0 ? Application::TargetFrameRate() : 60;
        if (IsOpening()) {
            // Nothing is shown yet: the frames run on unpaced, so that the start-up road and the first scene's
            // sprites are ready when the window is (a millisecond's sleep leaves the cores to the opening).
            SDL_Delay(1);
            continue;
        }
        if (!vsyncWaits) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
            double wait = 1.0 / fps - spent;
            if (wait > 0.001) {
                auto ms = static_cast<int>(wait * 1000.0);
                // While the screen stands still, input that arrives during the wait is handled at once: the
                // next frame, which shows what it changed, begins without waiting out the step.
                if (IsOpen() && !drawn)
                    SDL_WaitEventTimeout(nullptr, ms);
                else
                    SDL_Delay(static_cast<Uint32>(ms));
            }
        }
    }
    return status;
}

}  // namespace engine
