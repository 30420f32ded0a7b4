#pragma once
// The application window: an SDL2 window with a renderer (hardware when available, SDL's software
// renderer otherwise, or when asked), installed as the engine's Renderer. With SDL_VIDEODRIVER=dummy the
// window exists only in memory and everything is still drawn, so pixels and screenshots can be read.
//
// Platform events are handled in arrival order, before the frame that follows them (RunLoop calls
// PumpEvents, then Engine::Step): pointer events are fed to Input (engine/input/Input.h describes which),
// then every event, keys and window changes included, goes to the listeners.
#include <functional>
#include <string>

#include "engine/render/PlatformEvent.h"

namespace engine {

struct WindowOptions {
    std::string title = "Tilecards";
    int width = 1280;
    int height = 720;
    // SDL's software renderer even where a hardware one exists (also when TILECARDS_SOFTWARE_RENDERER=1).
    bool software = false;
    bool resizable = true;
};

struct RunOptions {
    int maxFrames = 0;           // > 0: stop after this many frames
    std::string screenshotPath;  // not empty: the last frame is saved there as PNG
};

class Window {
public:
    using EventListener = std::function<void(const PlatformEvent&)>;

    // Starts SDL's video (and events) on the calling thread, after installing Xlib's error handlers (see
    // DisplayErrors.h). Call it on the main thread before the program starts any thread of its own: without a
    // session bus SDL's start-up lets libdbus fork, and a child forked while another thread holds an allocator
    // lock can hang. Only a real display is taken (X11, then Wayland) unless SDL_VIDEODRIVER names a driver:
    // false with a message naming the displays when none can be reached. Close stops it again. It also sets how
    // many threads a software GL driver may fill frames with (RasterThreads.h), which changes the environment:
    // another reason to call it before any thread runs.
    static bool StartVideo(std::string& error);
    static bool VideoStarted();
    // Opens the window, installs the renderer and sets Screen to the drawing size. False with a message
    // when there is no video device or no renderer. Opening an open window fails.
    static bool Open(const WindowOptions& options, std::string& error);
    // Open in two steps: the window, the GL driver and the renderer (about 80 ms under Xvfb) are made on a
    // thread of their own while frames run without drawing; video is started first on the calling thread
    // (StartVideo) when it is not yet. Between BeginOpen and FinishOpen nothing else may call SDL's video
    // functions; Screen has the asked size meanwhile. FinishOpen waits for the opening and does the rest of
    // Open on the calling thread, which then draws.
    // The opening has a deadline (OpeningDeadline.h), watched by RunLoop's frames and by every wait for it
    // (FinishOpen, Close): a warning naming its step after 5 s, and after 15 s the program ends with an error.
    static bool BeginOpen(const WindowOptions& options, std::string& error);
    static bool IsOpening();
    static bool OpenReady();  // FinishOpen would not wait
    static bool FinishOpen(std::string& error);
    static bool IsOpen();
    // Uninstalls the renderer, closes the window (an opening is waited for) and stops video.
    static void Close();
    // "software", "opengl", ... : the SDL renderer in use, or empty.
    static std::string RendererName();

    // Returns an id for RemoveEventListener.
    static int AddEventListener(EventListener listener);
    static void RemoveEventListener(int id);

    // Delivers the waiting platform events; false once the window has been closed.
    static bool PumpEvents();
    // Shows the frame drawn last.
    static void Present();

    // Frames until the window closes, Application::Quit() is called or maxFrames have run: platform
    // events, Engine::Step with the real time since the last frame (0 for the first, at most 0.25 s), the
    // screenshot after the last frame, present when the renderer drew the frame (see Renderer.h), then a
    // wait to keep Application::TargetFrameRate (60 when it is not set; no wait after a present with
    // vertical sync on a hardware renderer). While the screen stands still, input ends the wait. An exposed,
    // resized or reset window is drawn again; TILECARDS_REDRAW_EVERY_FRAME=1 draws every frame (for
    // benchmarks). Returns 0, or 1 when the screenshot could not be saved.
    // Without a window the frames run all the same, drawn by whatever renderer is installed. A window
    // that is opening takes over in the frame after it is ready (the last frame waits for it when a
    // screenshot is asked); one that fails to open is logged and the frames go on without drawing.
    static int RunLoop(const RunOptions& options);
};

}  // namespace engine
