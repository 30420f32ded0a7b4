// The reference the game's drawing is measured against: a program that opens the game's 1280 x 720 window on
// the same SDL renderer (GL when there is one, with the game's hints: no depth buffer, GL's fixed pipeline),
// then only clears and presents at 60 frames a second.
//
//   reference_presenter [--seconds S]   presents for S seconds (default: until the window is closed), then
//                                       prints "presented N frames in S s"
//   reference_presenter --first-present prints "first present: T ms" (from the process start to the end of
//                                       the first present) and exits
//
// The process start is TILECARDS_SPAWN_MONOTONIC_NS (CLOCK_MONOTONIC, nanoseconds) when the caller sets it,
// else the kernel's record of the start (10 ms steps).
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds on CLOCK_MONOTONIC at which the process started.
double ProcessStart() {
    if (const char* spawn = std::getenv("TILECARDS_SPAWN_MONOTONIC_NS"))
        return static_cast<double>(std::strtoll(spawn, nullptr, 10)) * 1e-9;
    // Field 22 of /proc/self/stat: clock ticks from boot to the start (the boot clock, which also counts time
    // suspended; monotonic and boot time agree on a machine that has not slept).
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    double bootToMono = (static_cast<double>(mono.tv_sec) + mono.tv_nsec * 1e-9) -
                        (static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9);
    return std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK)) + bootToMono;
}

}  // namespace

int main(int argc, char** argv) {
    double start = ProcessStart();
    bool firstPresent = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--first-present") {
            firstPresent = true;
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: reference_presenter [--seconds S] [--first-present]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "reference_presenter: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer && window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "reference_presenter: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    const double frame = 1.0 / 60;
    double begin = MonotonicSeconds();
    long long presented = 0;
    for (bool running = true; running;) {
        double at = MonotonicSeconds();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_SetRenderDrawColor(renderer, 20, 24, 32, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++presented;
        if (firstPresent) {
            std::printf("first present: %.1f ms\n", (MonotonicSeconds() - start) * 1000.0);
            break;
        }
        if (seconds > 0 && MonotonicSeconds() - begin >= seconds) break;
        double wait = frame - (MonotonicSeconds() - at);
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    if (!firstPresent)
        std::printf("presented %lld frames in %.2f s\n", presented, MonotonicSeconds() - begin);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
