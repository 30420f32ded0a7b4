// What a frame of the engine costs as the scene grows, printed as ratios against the smallest size of the same run:
// Engine::Step with 1k, 4k and 16k objects, the event system's pointer step with 250, 1,000 and 4,000 graphics,
// deactivating N objects that each run a routine (N = 500 and 2,000), the heap allocations of an idle frame, and
// the logic frame of a battle (a 10 x 10 board of the authored tiles, five card stand-ins, one dragged over the
// tiles). Build it in release mode; run it alone on the machine for stable figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Template.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "model/BattleInfo.h"
#include "model/BoardTooltip.h"
#include "model/CardDragState.h"
#include "model/DataManager.h"
#include "model/GameBoard.h"
#include "model/ModelTypes.h"
#include "model/PointerSource.h"
#include "model/SfxSink.h"
#include "model/TileDisplay.h"
#include "model/substitutes/FixedCardView.h"

// Counts every heap allocation of the process; the idle-frame figure reads it around one frame.
namespace {
// Constant-initialised, so allocations made by static constructors before main are counted
// correctly too. Atomic because other threads may allocate at the same time.
std::atomic<long long> allocations{0};
}
// Replaces the global operator for the whole program. malloc(0) may return null, which would look
// like a failure, so a request for zero bytes asks for one.
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array allocation is counted exactly once.
void* operator new[](std::size_t n) { return operator new(n); }
// Every form of delete must end in free, because the memory came from malloc. The sized forms are
// replaced as well, since the language may call them instead.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

// A fixed step, so the simulated time does not depend on how fast the machine runs.
constexpr double kFrame = 1.0 / 60.0;

// A behaviour with a little work in Update, as most game components have.
class Spinner : public Component {
public:
    float angle = 0;

protected:
    void Update() override { angle += 1.0f; }
};

// Wakes on every frame, so it is still running whenever its object is deactivated.
Routine Forever() {
    for (;;) co_await NextFrame{};
}

// An hour is 216,000 steps of 1/60 s, far more than the idle measurement runs, so these routines
// stay asleep throughout.
Routine Sleeps() {
    for (;;) co_await Seconds{3600};
}

class Runner : public Component {
protected:
    // Starts a new routine at each enabling. The deactivation benchmark relies on this: switching
    // an object back on gives the next pass a routine to stop.
    void OnEnable() override { StartRoutine(Forever()); }
};

// Empties the engine, the tweens and the input before making a new active scene. Without it,
// objects from the previous size would still be stepped and would spoil the ratios.
void Fresh() {
    Engine::Reset();
    Tweens::Clear();
    Input::Reset();
    SceneManager::SetActiveScene(&SceneManager::CreateScene("Bench"));
}

// Objects in rows of 16 under roots, each with a Spinner.
void MakeObjects(int n) {
    Transform* row = nullptr;
    for (int i = 0; i < n; ++i) {
        // Indices 0, 16, 32 and so on open a new row, so 1,000 spinners hang under 63 extra row
        // objects. The reported count leaves the rows out.
        if (i % 16 == 0) row = &GameObject::Create("row")->GetTransform();
        GameObject::Create("o", row)->AddComponent<Spinner>();
    }
}

void BM_Step(benchmark::State& state) {
    Fresh();
    MakeObjects(static_cast<int>(state.range(0)));
    // One step outside the timed loop keeps first-frame work out of the figure.
    Engine::Step(kFrame);
    for (auto _ : state) Engine::Step(kFrame);
    state.counters["objects"] = static_cast<double>(state.range(0));
}

// A canvas of N small graphics in a grid, and the mouse moving over them.
void MakeGraphics(int n) {
    // The grid and the mouse path below are both laid out for this size.
    Screen::SetSize(1280, 720);
    auto* canvasObject = GameObject::Create("Canvas", nullptr, true);
    canvasObject->AddComponent<Canvas>()->Fit();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    int columns = 64;
    for (int i = 0; i < n; ++i) {
        auto* go = GameObject::Create("g", &canvasObject->GetTransform(), true);
        auto* rect = static_cast<RectTransform*>(&go->GetTransform());
        // Columns and rows are 18 apart, so graphic 65 (column 1, row 1) sits at (-558, -322). The
        // grid has 64 x 38 = 2,432 places; beyond that the rows wrap, and with 4,000 graphics the
        // last 1,568 lie on top of earlier ones.
        rect->anchoredPosition = {static_cast<float>(i % columns) * 18.0f - 576.0f,
                                  static_cast<float>(i / columns % 38) * 18.0f - 340.0f};
        rect->sizeDelta = {16, 16};
        go->AddComponent<Graphic>();
    }
}

void BM_PointerStep(benchmark::State& state) {
    Fresh();
    MakeGraphics(static_cast<int>(state.range(0)));
    Engine::Step(kFrame);
    int frame = 0;
    for (auto _ : state) {
        // The position changes on every frame, so the pointer never rests on one spot. x runs from
        // 100 to 899 and y from 100 to 599; frame 800 gives (100, 400). Both stay inside the 1280
        // x 720 screen.
        Input::SetMousePosition({100.0f + static_cast<float>(frame % 800), 100.0f + static_cast<float>(frame % 500)});
        ++frame;
        Engine::Step(kFrame);
    }
    state.counters["graphics"] = static_cast<double>(state.range(0));
}

// Each object carries three spinners beside its runner, so deactivating it has several components
// to handle and not just the routine.
void BM_DeactivateWithRoutines(benchmark::State& state) {
    Fresh();
    int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> objects;
    for (int i = 0; i < n; ++i) {
        objects.push_back(GameObject::Create("r"));
        objects.back()->AddComponent<Runner>();
        for (int k = 0; k < 3; ++k) objects.back()->AddComponent<Spinner>();
    }
    Engine::Step(kFrame);
    for (auto _ : state) {
        // Only switching off is timed. Switching on again happens with the clock paused and
        // restarts each routine, so every iteration begins with N running routines.
        for (GameObject* o : objects) o->SetActive(false);
        state.PauseTiming();
        for (GameObject* o : objects) o->SetActive(true);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(n);
}

// Stand-ins for what the interface gives the board.
class Drag : public Component, public CardDragState {
public:
    // Dragging follows from the card reference alone, so setting or clearing `card` is all it
    // takes to start or end a drag.
    bool IsDragging() const override { return card.Get() != nullptr; }
    CardView* CardInDrag() const override { return card.Get(); }
    Ref<FixedCardView> card;
};
class Tooltip : public Component, public BoardTooltip {
public:
    void DisplayTooltip(const std::string&) override {}
    void HideTooltip() override {}
};
class Pointer : public Component, public PointerSource {
public:
    bool IsTouchDevice() const override { return false; }
    // Held down all the time, to go with a drag that lasts for the whole benchmark.
    bool IsPointerPressed() const override { return true; }
    bool IsPointerOverUI() const override { return true; }  // a drag casts through the interface
    glm::vec2 PointerPosition() const override { return position; }
    glm::vec2 position{0, 0};
};
class Sfx : public Component, public SfxSink {
public:
    void PlaySound(ESfxType, float) override {}
};

// The pointers are borrowed from the scene and become useless at the next Fresh(), so use one
// Battle at a time. The screen positions are stored row by row: tile {x, y} is at index y * 10 +
// x.
struct Battle {
    GameBoard* board = nullptr;
    Pointer* pointer = nullptr;
    std::vector<glm::vec2> tileOnScreen;
};

Battle MakeBattle() {
    Fresh();
    Screen::SetSize(1280, 720);
    Battle b;
    auto tmpl = Assets::Load<Template>("model/GameBoard");
    auto catalogueTemplate = Assets::Load<Template>("model/DataManager");
    // Without the templates there is no board to measure, so the process stops and names the
    // folder it searched.
    if (!tmpl || !catalogueTemplate) {
        std::fprintf(stderr, "the board or the card catalogue template cannot be read from %s\n",
                     Paths::ContentDir().c_str());
        std::exit(1);
    }
    auto* catalogue = Instantiate(*catalogueTemplate)->GetComponent<DataManager>();
    b.board = Instantiate(*tmpl)->GetComponent<GameBoard>();
    GameObject::Create("Tooltip")->AddComponent<Tooltip>();
    GameObject::Create("Sfx")->AddComponent<Sfx>();
    b.pointer = GameObject::Create("Pointer")->AddComponent<Pointer>();
    auto* drag = GameObject::Create("Drag")->AddComponent<Drag>();
    BattleInfo battle;
    battle.boardDimension = {10, 10};
    // These amounts add up to 25 of the board's 100 tiles.
    battle.amountOfTerrains = {{ETerrainType::Forest, 12}, {ETerrainType::Mountain, 6}, {ETerrainType::Lake, 4},
                               {ETerrainType::Town, 3}};
    // A fixed seed just before spawning gives the same board in each run, so figures can be
    // compared.
    Random::InitState(7);
    b.board->SpawnLevel(battle);
    std::vector<FixedCardView*> cards;
    for (int i = 0; i < 5; ++i) {
        auto* view = GameObject::Create("Card")->AddComponent<FixedCardView>();
        const auto& faces = catalogue->cardsInfo;
        // Faces are reused when the catalogue has fewer than five: with three, card 3 takes face 0
        // again.
        view->pair = {faces[static_cast<size_t>(i) % faces.size()], nullptr};
        cards.push_back(view);
    }
    drag->card = cards[0];
    b.board->HighlightTiles(*cards[0]->pair.value1);
    // 120 steps are two seconds of simulated time.
    for (int i = 0; i < 120; ++i) Engine::Step(kFrame);  // the board's arrival is over
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    // The midpoint of two opposite corner tiles is the centre of the board.
    glm::vec3 middle = (b.board->TileAt({0, 0})->GetTransform().GetPosition() +
                        b.board->TileAt({9, 9})->GetTransform().GetPosition()) * 0.5f;
    // From 14 up and 8 back, the line to the centre falls at about 60 degrees (14 / 8 = 1.75, tan
    // 60 = 1.73), which matches the tilt set next, so the board lies in the middle of the view.
    camera->GetTransform().SetPosition(middle + glm::vec3(0, 14, -8));
    camera->GetTransform().SetLocalEulerAngles({60, 0, 0});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Projected once here, so that the timed loop only copies a position and pays for no
            // projection of its own.
            glm::vec3 p = camera->WorldToScreenPoint(b.board->TileAt({x, y})->GetTransform().GetPosition());
            b.tileOnScreen.emplace_back(p.x, p.y);
        }
    return b;
}

void BM_BattleLogicFrame(benchmark::State& state) {
    Battle b = MakeBattle();
    size_t at = 0;
    int frames = 0;
    for (auto _ : state) {
        // The dragged card moves to the next tile every six frames, as a hand sweeping the board does.
        if (++frames % 6 == 0) at = (at + 1) % b.tileOnScreen.size();
        // The first five frames stay on tile 0, frame 6 moves to tile 1, and a sweep over all 100
        // tiles takes 600 frames before it starts again.
        b.pointer->position = b.tileOnScreen[at];
        Engine::Step(kFrame);
    }
}

// Objects, graphics under a canvas and sleeping routines, with no input, no tween and nothing due.
long long IdleFrameAllocations() {
    Fresh();
    MakeObjects(1000);
    MakeGraphics(500);
    auto* holder = GameObject::Create("sleepers")->AddComponent<Spinner>();
    for (int i = 0; i < 100; ++i) holder->StartRoutine(Sleeps());
    // Eight steps let buffers grow to their working size, so their first allocations are not
    // counted.
    for (int i = 0; i < 8; ++i) Engine::Step(kFrame);
    long long before = allocations.load();
    for (int i = 0; i < 10; ++i) Engine::Step(kFrame);
    // An average over ten frames in whole numbers, rounded down: 25 allocations give 2, and fewer
    // than ten give 0.
    return (allocations.load() - before) / 10;
}

long long BattleFrameAllocations() {
    Battle b = MakeBattle();
    // Index 44 is tile {4, 4}, near the middle. The pointer stays there, and 30 steps pass before
    // counting, so reactions to its arrival are mostly left out.
    b.pointer->position = b.tileOnScreen[44];
    for (int i = 0; i < 30; ++i) Engine::Step(kFrame);
    long long before = allocations.load();
    for (int i = 0; i < 10; ++i) Engine::Step(kFrame);
    return (allocations.load() - before) / 10;
}

// Each argument becomes part of the run's name, as in "BM_Step/4000". The size lists passed to
// Ratios in main must match these, or rows go missing from the tables.
BENCHMARK(BM_Step)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerStep)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeactivateWithRoutines)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleLogicFrame)->Unit(benchmark::kMicrosecond);

// Keeps each run's real time per iteration by name ("BM_Step/1000").
class Collect : public benchmark::ConsoleReporter {
public:
    // The adjusted time comes in the unit a benchmark was registered with, so these are
    // microseconds only because every registration above asks for them.
    std::map<std::string, double> us;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class still prints the usual console table. Failed runs and aggregates such as
        // means are then passed over.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.error_message.empty() && r.run_type == Run::RT_Iteration)
                us[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};

// Compares cost per item with the smallest size. If 1,000 objects take 100 us and 4,000 take 440
// us, that is 100 and 110 ns each: ratio 1.10 per object, total ratio 4.40.
void Ratios(const Collect& c, const char* title, const std::string& family, const std::vector<int>& sizes,
            const char* unit) {
    auto first = c.us.find(family + "/" + std::to_string(sizes[0]));
    // The smallest size is the base of every ratio; when a filter left it out, no table is
    // printed.
    if (first == c.us.end()) return;
    std::printf("\n%s\n", title);
    double base = first->second / sizes[0];
    for (int n : sizes) {
        auto it = c.us.find(family + "/" + std::to_string(n));
        if (it == c.us.end()) continue;
        double per = it->second / n;
        std::printf("  %6d %-9s %10.1f us  %7.1f ns per %s  ratio per %s %.2f  (total ratio %.2f)\n", n, unit,
                    it->second, per * 1000.0, unit, unit, per / base, it->second / first->second);
    }
}

// Errors only, on standard error: the figures stay readable.
class ErrorsOnly : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override {
        // A string_view need not end in a zero, so the length is passed to printf explicitly.
        if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The sinks are replaced first, so that messages from registration and loading do not mix with
    // the figures.
    Log::ClearSinks();
    Log::AddSink(std::make_shared<ErrorsOnly>());
    RegisterEngineTypes();
    RegisterModelTypes();
    // Needed before any battle is built, since MakeBattle loads its templates from this folder.
    Paths::SetContentDir(TILECARDS_BENCH_CONTENT_DIR);
    benchmark::Initialize(&argc, argv);
    Collect c;
    benchmark::RunSpecifiedBenchmarks(&c);
    Ratios(c, "Engine::Step (cost per object should stay flat):", "BM_Step", {1000, 4000, 16000}, "objects");
    Ratios(c, "Event system pointer step (in proportion to the graphics):", "BM_PointerStep", {250, 1000, 4000},
           "graphics");
    Ratios(c, "Deactivating N objects with N routines (total in proportion to N: 4.00 for 4x):",
           "BM_DeactivateWithRoutines", {500, 2000}, "objects");
    // Measured after the timed runs. Both allocation figures build their own world through
    // Fresh(), so nothing from the benchmarks is left in them.
    std::printf("\nHeap allocations in an idle frame (1,000 objects, 500 graphics, 100 sleeping routines): %lld"
                " (goal 0)\n", IdleFrameAllocations());
    std::printf("Heap allocations in a battle frame with the card dragged over one tile: %lld\n",
                BattleFrameAllocations());
    // Missing when a filter skipped this benchmark. The goal of 0.1 ms is 100 us, so 80 us prints
    // as 0.80.
    if (auto it = c.us.find("BM_BattleLogicFrame"); it != c.us.end())
        std::printf("\nBattle logic frame (10 x 10 authored tiles, five card stand-ins, one dragged): %.1f us"
                    " = %.3f ms, %.2f of the 0.1 ms goal (%s)\n",
                    it->second, it->second / 1000.0, it->second / 100.0, it->second <= 100.0 ? "within" : "over");
    Engine::Reset();
    return 0;
}
