// The cost of one 1280 x 720 frame: 300 sprites and 50 rich-text labels drawn by the engine, beside plain SDL2
// calls drawing the same 300 sprites on the same SDL renderer. Prints each engine frame as a ratio of the plain one.
// Build it in release mode.
//
// By default it draws as the game does: the GL renderer in a window on an X display, the one in DISPLAY or, when
// DISPLAY is unset, an Xvfb it starts for the run (with Mesa's software GL when there is no GPU). With --software
// it measures SDL's software renderer off screen (SDL_VIDEODRIVER=dummy) instead. Presents never wait for a
// vertical blank.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteTable.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Placements made by OpenOnce, and so the number of sprites drawn each frame by the engine and by
// the plain SDL loop alike.
constexpr int kSprites = 300;
constexpr int kLabels = 50;
// Must not exceed the eight entries of the names array in OpenOnce, which is indexed up to this
// count. Icon also divides by it to spread the hues.
constexpr int kTextures = 8;

bool software = false;
// Process id of the Xvfb started here. Zero or a negative value (a failed fork) means there is
// none to stop.
pid_t xvfb = 0;

// Starts an Xvfb of 1280 x 720 and points DISPLAY at it; false with a message when it cannot.
bool StartXvfb() {
    // With -displayfd Xvfb picks a free display number itself and writes it, ended by a newline,
    // to this pipe once it accepts clients. That one read gives both the number and the readiness
    // signal.
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when the exec fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, so nothing is printed twice.
        _exit(127);
    }
    // The parent must drop its write end: only then does a child that dies give end of file on the
    // pipe, rather than a wait until the poll times out.
    close(fds[1]);
    // Collected byte by byte up to the newline, with each wait limited to 10 seconds. An end of
    // file or a timeout ends the loop too, and with no digit read the start counts as failed.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (xvfb > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "bench_RenderBench: no DISPLAY, and Xvfb did not start (is it installed?); "
                             "run it under a display, or pass --software\n");
        return false;
    }
    // The number 99 becomes ":99". It has to be set before OpenOnce, since SDL reads DISPLAY when
    // its video starts.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XAUTHORITY", "/dev/null", 1);
    return true;
}

void StopXvfb() {
    // The guard matters beyond saving work: kill with pid 0 would signal this whole process group,
    // and with -1 every process it may signal.
    if (xvfb <= 0) return;
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    xvfb = 0;
}

// One sprite as both paths draw it. The texture index serves World::sprites in the engine scene
// and the local texture list in BM_PlainSdlSprites.
struct Placement {
    int texture;
    SDL_Rect rect;  // SDL's coordinates: y down
    glm::vec4 color;
};

// Data shared by the benchmarks. OpenOnce fills sprites, placements and table once; labels holds
// non-owning pointers into the current scene and is refilled by each BuildScene that asks for
// labels.
struct World {
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<Placement> placements;
    std::shared_ptr<SpriteTable> table;
    std::vector<Text*> labels;
};

World& TheWorld() {
    static World w;
    return w;
}

// A round icon with soft edges in one of eight hues.
std::shared_ptr<Sprite> Icon(int index, int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    float hue = static_cast<float>(index) / kTextures;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Offsets of the pixel's centre from the icon's centre, as fractions of the size, so
            // dx and dy stay within -0.5 to 0.5.
            float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(255 * hue);
            p[1] = static_cast<uint8_t>(255 * (1 - hue));
            p[2] = static_cast<uint8_t>(128 + 127 * dx * 2);
            // Alpha falls from full to zero over the outer twelfth of the width: 4 pixels in a 48
            // pixel icon. In the corners d exceeds 0.5 and the clamp gives 0.
            p[3] = static_cast<uint8_t>(255 * std::clamp((0.5f - d) * 12, 0.0f, 1.0f));
        }
    return Sprite::FromPixels(size, size, std::move(px));
}

RectTransform* Place(GameObject* go, glm::vec2 bottomLeft, glm::vec2 size) {
    // The cast is unchecked, so the object passed in must carry a RectTransform.
    auto* rt = static_cast<RectTransform*>(&go->GetTransform());
    // With both anchors and the pivot at the parent's lower left corner, anchoredPosition is
    // plainly the rectangle's lower left corner and sizeDelta its full size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = bottomLeft;
    rt->sizeDelta = size;
    return rt;
}

// Each benchmark calls this first, and the library may enter a benchmark function several times,
// so the window and the test data are made on the first call only. A failed open ends the program,
// so no benchmark runs without a window.
void OpenOnce() {
    static bool open = false;
    if (open) return;
    open = true;
    if (software) setenv("SDL_VIDEODRIVER", "dummy", 1);
    Log::ClearSinks();
    Application::SetVSyncCount(0);
    WindowOptions options;
    options.software = software;
    options.resizable = false;
    std::string error;
    if (!Window::Open(options, error)) {
        std::fprintf(stderr, "cannot open the window: %s\n", error.c_str());
        StopXvfb();
        std::exit(1);
    }
    std::string name = Window::RendererName();
    std::printf("Drawing with SDL's %s renderer on the %s video driver\n", name.c_str(), SDL_GetCurrentVideoDriver());
    // The prefix test accepts names such as opengles2 as GL too.
    if (!software && name != "opengl" && name.rfind("opengles", 0) != 0)
        std::printf("  (not the GL path: this machine gave no GL renderer)\n");
    World& w = TheWorld();
    for (int i = 0; i < kTextures; ++i) w.sprites.push_back(Icon(i, 48 + 8 * (i % 3)));
    w.table = std::make_shared<SpriteTable>();
    const char* names[] = {"food", "gold", "army", "crownauthority", "crownpower", "time", "card", "forest"};
    for (int i = 0; i < kTextures; ++i) w.table->sprites.push_back({names[i], w.sprites[i]});
    // Fixed arithmetic instead of random numbers gives every run the same picture. Sprite 10 gets
    // texture 2, size 32 + 70 % 48 = 54, x = 970, y = 530 and alpha 0.6. The modulo by 1280 - size
    // and 720 - size keeps every rectangle inside the frame.
    for (int i = 0; i < kSprites; ++i) {
        int t = i % kTextures;
        int size = 32 + (i * 7) % 48;
        int x = (i * 97) % (1280 - size), y = (i * 53) % (720 - size);
        glm::vec4 color{1, 1, 1, (i % 5 == 0) ? 0.6f : 1.0f};
        w.placements.push_back({t, {x, y, size, size}, color});
    }
}

// A canvas with the 300 sprites, and the 50 labels when asked.
void BuildScene(bool labels) {
    Engine::Reset();
    World& w = TheWorld();
    // These point at the labels of the scene just reset. They must go even when no labels are
    // built, as EngineFrame walks the list.
    w.labels.clear();
    auto* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    for (const Placement& p : w.placements) {
        // Sprite 10, at y 530 and 54 high in SDL's coordinates, gets its lower edge at 720 - 530 -
        // 54 = 136.
        auto* go = GameObject::Create("Sprite", &canvas->GetTransform(), true);
        // The same place as the plain calls: SDL's y runs down.
        Place(go, {static_cast<float>(p.rect.x), static_cast<float>(720 - p.rect.y - p.rect.h)},
              {static_cast<float>(p.rect.w), static_cast<float>(p.rect.h)});
        auto* image = go->AddComponent<Image>();
        image->sprite = w.sprites[static_cast<size_t>(p.texture)];
        image->color = p.color;
    }
    if (!labels) return;
    // The sprite names in these tags must be among those OpenOnce puts in the table.
    const char* texts[] = {
        "(<sprite name=crownpower><color=green>-2</color> <size=60%><u>WHEN</u></size> <sprite name=crownauthority>15)",
        "<color=red>+ 1</color> (<sprite name=time>3)",
        "<b>Farm</b>: produces <sprite name=food>2 and <sprite name=gold>1 next to a <sprite name=forest>",
        "<align=center><size=120%>Victory!</size>\n<i>The crown bows to you.</i>",
        "登录中...",
    };
    for (int i = 0; i < kLabels; ++i) {
        auto* go = GameObject::Create("Label", &canvas->GetTransform(), true);
        // Five columns and ten rows: label 7 sits at (510, 80), and the last one ends at (1250,
        // 704), still inside the frame.
        Place(go, {static_cast<float>((i % 5) * 250 + 10), static_cast<float>((i / 5) * 70 + 10)}, {240, 64});
        auto* t = go->AddComponent<Text>();
        t->text = texts[i % 5];
        t->fontSize = 18 + (i % 3) * 2;
        t->spriteTable = w.table;
        w.labels.push_back(t);
    }
}

void EngineFrame(benchmark::State& state, bool labels, bool changingText) {
    OpenOnce();
    BuildScene(labels);
    Engine::Step(1.0 / 60);  // uploads and glyphs before timing
    int frame = 0;
    for (auto _ : state) {
        // The number differs from the previous frame's every time, so each label has new text to
        // lay out within the timed part.
        if (changingText)
            for (Text* t : TheWorld().labels) t->text = "<sprite name=time>" + std::to_string(frame % 97) + " turns";
        ++frame;
        Engine::Step(1.0 / 60);
        Window::Present();
    }
    // Taken from the last frame alone, not summed or averaged over the iterations.
    state.counters["draw calls"] = Renderer::Current()->LastFrame().drawCalls;
    state.counters["triangles"] = Renderer::Current()->LastFrame().triangles;
}

void BM_PlainSdlSprites(benchmark::State& state) {
    OpenOnce();
    Engine::Reset();
    // The same SDL renderer the engine draws with, so the ratio compares the work above it. The
    // unchecked cast relies on the current backend being an SdlBackend.
    SDL_Renderer* r = static_cast<SdlBackend&>(Renderer::Current()->Backend()).Renderer();
    World& w = TheWorld();
    std::vector<SDL_Texture*> textures;
    for (auto& s : w.sprites) {
        // Textures are made and filled before the loop, so uploads stay out of the timing, as in
        // EngineFrame. RGBA32 means bytes in the order R, G, B, A, which is how Icon writes them.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, s->Width(), s->Height());
        SDL_UpdateTexture(t, nullptr, s->Pixels().data(), s->Width() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures.push_back(t);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Placement& p : w.placements) {
            SDL_Texture* t = textures[static_cast<size_t>(p.texture)];
            SDL_SetTextureColorMod(t, 255, 255, 255);
            // An alpha of 0.6 becomes 153. The colour above is constant because every placement is
            // white.
            SDL_SetTextureAlphaMod(t, static_cast<Uint8>(p.color.a * 255));
            SDL_RenderCopy(r, t, nullptr, &p.rect);
        }
        SDL_RenderPresent(r);
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
}

void BM_EngineSprites(benchmark::State& state) { EngineFrame(state, false, false); }
void BM_EngineSpritesAndLabels(benchmark::State& state) { EngineFrame(state, true, false); }
void BM_EngineSpritesAndChangingLabels(benchmark::State& state) { EngineFrame(state, true, true); }

// The function name is the key main looks up for the baseline, so a rename must be made there as
// well.
BENCHMARK(BM_PlainSdlSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSpritesAndLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSpritesAndChangingLabels)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per frame (the mean when repeated) for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!r.error_message.empty()) continue;
            bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            // With repetitions of 2.0, 2.4 and 2.8 ms, the single runs overwrite each other until
            // the mean, 2.4, replaces them. Once a name is in means, later single runs no longer
            // touch its value. Other aggregates, such as the median, are ignored.
            if (mean || (r.run_type == Run::RT_Iteration && !means.count(r.run_name.function_name)))
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (mean) means.insert(r.run_name.function_name);
        }
    }

private:
    std::set<std::string> means;
};

}  // namespace

int main(int argc, char** argv) {
    // Our own flag is taken out first, since the library would report it as unrecognized.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    benchmark::Initialize(&argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(argc, args.data())) return 2;
    // A session bus address that leads nowhere: without one, libdbus forks to start a bus at video start-up.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    unsetenv("TILECARDS_SOFTWARE_RENDERER");
    if (!software && !std::getenv("DISPLAY") && !StartXvfb()) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Absent when a filter leaves the baseline out or it failed; no ratios are printed then.
    auto plain = reporter.ms.find("BM_PlainSdlSprites");
    if (plain != reporter.ms.end() && plain->second > 0) {
        std::printf("\nFrame time with SDL's %s renderer against plain SDL2 drawing the same %d sprites on it (%.3f ms):\n",
                    Window::RendererName().c_str(), kSprites, plain->second);
        for (auto& [name, value] : reporter.ms)
            if (name != plain->first)
                std::printf("  %-40s %8.3f ms  ratio %.2f\n", name.c_str(), value, value / plain->second);
    }
    // The scene goes before the window, and the X server last, because the window is still
    // connected to it.
    Engine::Reset();
    Window::Close();
    StopXvfb();
    return 0;
}
