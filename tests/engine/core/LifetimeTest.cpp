// Lifetimes under structural change: every object ends either destroyed (its OnDestroy run once, its Refs none)
// or wholly alive (updated, found by lookups, its routines running).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Tallies per object name, kept outside the components so that they can still be read after an
// object is gone.
struct Counts {
    int updates = 0, disables = 0, destroys = 0, ticks = 0;
};
std::map<std::string, Counts> counts;

// Counts one tick each time it is resumed and never ends by itself, so it stops with its
// component. The tag is taken by value because the routine outlives the call that started it.
Routine Tick(std::string tag) {
    for (;;) {
        ++counts[tag].ticks;
        co_await NextFrame{};
    }
}

class Probe : public Component {
public:
    std::function<void(Probe&)> onUpdate, onDisable, onDestroy;

protected:
    void Start() override { StartRoutine(Tick(GetName())); }
    void Update() override {
        ++counts[GetName()].updates;
        // The hook is moved into a local before it runs. It therefore fires once even if the
        // callback is entered again, and it stays alive if the action destroys this component.
        if (auto f = std::exchange(onUpdate, nullptr)) f(*this);
    }
    void OnDisable() override {
        ++counts[GetName()].disables;
        if (auto f = std::exchange(onDisable, nullptr)) f(*this);
    }
    void OnDestroy() override {
        ++counts[GetName()].destroys;
        if (auto f = std::exchange(onDestroy, nullptr)) f(*this);
    }
};

// parent -> {child, sibling}, and an unrelated root "other", each with a Probe, in a scene "World".
struct World {
    // The raw pointers let an action reach the objects, but they can dangle once it has run. The
    // checks afterwards go through refs, which read as none for a destroyed object.
    std::map<std::string, GameObject*> objects;
    std::map<std::string, Ref<GameObject>> refs;
    // The name must be one that Build added, since indexing the map with another would insert a
    // null pointer and dereference it.
    Probe* probe(const std::string& name) { return objects[name]->GetComponent<Probe>(); }
    Transform* at(const std::string& name) { return &objects[name]->GetTransform(); }
};

struct Case {
    const char* name;
    bool inFrame;  // the action runs from an Update; otherwise between frames
    std::function<void(World&)> act;
    std::vector<std::string> destroyed;  // every other object must be wholly alive
};

class Lifetime : public testsupport::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        counts.clear();
    }
    World Build() {
        // New objects go into the active scene, so all four share World. The rows that unload the
        // child's scene expect other to go with it for this reason.
        SceneManager::SetActiveScene(&SceneManager::CreateScene("World"));
        World w;
        auto add = [&](const std::string& name, Transform* parent) {
            auto* go = GameObject::Create(name, parent);
            go->AddComponent<Probe>();
            w.objects[name] = go;
            w.refs[name] = Ref<GameObject>(go);
        };
        // The parent is added first because the next two calls look it up.
        add("parent", nullptr);
        add("child", w.at("parent"));
        add("sibling", w.at("parent"));
        add("other", nullptr);
        return w;
    }
};

const Case kCases[] = {
    {"ReparentedOutOfAPendingDestroyLivesOn", true,
     [](World& w) {
         // In a frame the destroy waits for the end, and what belongs to the parent is settled
         // then: the child has left by that time and is spared.
         Destroy(w.objects["parent"]);
         w.at("child")->SetParent(nullptr);
     },
     {"parent", "sibling"}},
    {"ReparentedIntoAPendingDestroyGoesWithIt", true,
     [](World& w) {
         // The reverse case: other joins the hierarchy after the request but before it is carried
         // out, so it is destroyed as well.
         Destroy(w.objects["parent"]);
         w.at("other")->SetParent(w.at("parent"));
     },
     {"parent", "child", "sibling", "other"}},
    {"OnDisableMovingASiblingOutTakesItAnyway", true,
     [](World& w) {
         Transform* sibling = w.at("sibling");
         // This move comes too late to save the sibling. The child's OnDisable runs when the
         // destruction is already under way and its members are fixed.
         w.probe("child")->onDisable = [sibling](Probe&) { sibling->SetParent(nullptr); };
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling"}},
    {"OnDestroyMovingAnObjectInTakesItToo", true,
     [](World& w) {
         Transform* other = w.at("other");
         // Puts a living object under one that is being destroyed. It must not be left alive
         // beneath a parent that is gone.
         w.probe("child")->onDestroy = [other](Probe& self) { other->SetParent(&self.GetTransform()); };
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling", "other"}},
    {"OnDestroyUnloadingItsOwnSceneInAFrame", true,
     [](World& w) {
         // Unloads the scene while one of its objects is still being destroyed. The unload also
         // takes other, which lies outside the parent's hierarchy.
         w.probe("child")->onDestroy = [](Probe& self) { SceneManager::UnloadScene(self.GetGameObject().GetScene()); };
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling", "other"}},
    {"OnDestroyUnloadingItsOwnSceneBetweenFrames", false,
     [](World& w) {
         // Between frames Destroy acts at once, so the unload runs nested inside the destruction
         // of the child alone and takes the remaining three objects.
         w.probe("child")->onDestroy = [](Probe& self) { SceneManager::UnloadScene(self.GetGameObject().GetScene()); };
         Destroy(w.objects["child"]);
     },
     {"parent", "child", "sibling", "other"}},
    {"UnloadWhoseOnDestroyUnloadsTheSameSceneAgain", false,
     [](World& w) {
         // The unload is entered a second time from one of its own OnDestroy calls, and each
         // object must still be destroyed just once.
         w.probe("sibling")->onDestroy = [](Probe& self) {
             SceneManager::UnloadScene(self.GetGameObject().GetScene());
         };
         SceneManager::UnloadScene(w.objects["other"]->GetScene());
     },
     {"parent", "child", "sibling", "other"}},
    {"DestroyFromOnDestroyBetweenFrames", false,
     [](World& w) {
         GameObject* other = w.objects["other"];
         // A destroy requested from within another, for an object that has no tie to the first.
         w.probe("child")->onDestroy = [other](Probe&) { Destroy(other); };
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling", "other"}},
    {"DestroyOfTheParentFromAChildsOnDestroy", false,
     [](World& w) {
         GameObject* parent = w.objects["parent"];
         // The request climbs upwards: the child is already being destroyed when its parent, which
         // contains it, is destroyed too.
         w.probe("child")->onDestroy = [parent](Probe&) { Destroy(parent); };
         Destroy(w.objects["child"]);
     },
     {"parent", "child", "sibling"}},
    {"ResetFromOnDestroy", true,
     [](World& w) {
         // Resets the engine from inside a destruction, which must finish off all four objects
         // without repeating any callback.
         w.probe("child")->onDestroy = [](Probe&) { Engine::Reset(); };
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling", "other"}},
    {"ResetFromUpdate", true, [](World&) { Engine::Reset(); }, {"parent", "child", "sibling", "other"}},
    {"DestroyedTwiceAndByItsParentInOneFrame", true,
     [](World& w) {
         // Three requests reach the child, two direct and one through its parent, yet its
         // OnDisable and OnDestroy may each count once.
         Destroy(w.objects["child"]);
         Destroy(w.objects["child"]);
         Destroy(w.objects["parent"]);
     },
     {"parent", "child", "sibling"}},
};

}  // namespace

TEST_P(Lifetime, EveryObjectEndsDestroyedOnceOrWhollyAlive) {
    const Case& c = GetParam();
    World w = Build();
    // The first frame runs Start, so every routine is ticking before the action changes anything.
    Frames(1);
    if (c.inFrame) {
        Case act = c;
        // The action is run from other's Update, in the middle of a frame. The hook refers to w,
        // which lives until the test ends.
        w.probe("other")->onUpdate = [&w, act](Probe&) { act.act(w); };
        Frames(1);
    } else {
        c.act(w);
    }
    // A settling frame, so that work the action put off is finished before the counts are
    // compared.
    Frames(1);
    // A snapshot followed by exactly one frame: a living object must gain one update and one tick,
    // and a destroyed one no update.
    std::map<std::string, Counts> before = counts;
    Frames(1);
    for (auto& [name, ref] : w.refs) {
        SCOPED_TRACE(name);
        bool gone = std::find(c.destroyed.begin(), c.destroyed.end(), name) != c.destroyed.end();
        EXPECT_LE(counts[name].destroys, 1);
        EXPECT_LE(counts[name].disables, 1);
        if (gone) {
            EXPECT_FALSE(ref) << "destroyed";
            EXPECT_EQ(counts[name].destroys, 1);
            EXPECT_EQ(counts[name].updates, before[name].updates) << "no update once destroyed";
            continue;
        }
        // Stops the test here when the object is gone, because the checks below dereference the
        // ref.
        ASSERT_TRUE(ref) << "alive";
        EXPECT_FALSE(ref->IsDestroying());
        EXPECT_EQ(counts[name].destroys, 0);
        EXPECT_EQ(counts[name].updates, before[name].updates + 1) << "still updated";
        EXPECT_EQ(counts[name].ticks, before[name].ticks + 1) << "its routine still runs";
        // Being updated is not enough: a living object must also still be found by a search over
        // all components of its type.
        auto found = FindObjectsOfType<Probe>();
        EXPECT_NE(std::find(found.begin(), found.end(), ref->GetComponent<Probe>()), found.end()) << "found";
    }
}

// The case names become test names, so each has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(StructuralChange, Lifetime, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
class Lifetimes : public testsupport::EngineTest {};
}  // namespace

TEST_F(Lifetimes, AHeldSceneReadsNoneAfterUnloadEvenWhenANewSceneTakesItsAddress) {
    bool reused = false;
    // Whether a new scene lands on a freed address is up to the allocator, so several rounds raise
    // the chance of seeing it.
    for (int i = 0; i < 16; ++i) {
        Scene* first = &SceneManager::CreateScene("First");
        // Both holders keep the scene's id and look it up on each call. A pointer comparison could
        // not tell the second scene from the first at the same address.
        SceneInstance held{"first", first->GetId()};
        SceneLoadOperation op;
        op.sceneId = first->GetId();
        ASSERT_EQ(held.Get(), first);
        ASSERT_EQ(op.GetScene(), first);
        SceneManager::UnloadScene(first);
        Scene* second = &SceneManager::CreateScene("Second");
        reused = reused || second == first;
        EXPECT_EQ(held.Get(), nullptr);
        EXPECT_EQ(op.GetScene(), nullptr);
        EXPECT_EQ(SceneManager::FindScene(second->GetId()), second);
        SceneManager::UnloadScene(second);
    }
    // Informational: the point of the test is the case where the allocator hands the address back.
    if (!reused) GTEST_LOG_(INFO) << "no scene address was reused in this build";
}

TEST_F(Lifetimes, CapsOfTheFrameAreLogged) {
    struct Spawner : Component {
        // Each Start adds a component whose own Start is then due, so without a cap the frame
        // would never end. The cap is reported by a single warning.
        void Start() override { GetGameObject().AddComponent<Spawner>(); }
    };
    GameObject::Create("s")->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(log->Count(LogLevel::Warning, "Start"), 1u);

    // Each OnDestroy asks for one more destroy, a hundred times: more than one flush carries out.
    static int links = 0;
    // A local class cannot use a plain local variable of the function, hence the static. Setting
    // it again covers a test that is run repeatedly in one process.
    links = 0;
    struct Chain : Component {
        void OnDestroy() override {
            // The chain stops itself at 100, so the final count shows that no link was lost or run
            // twice.
            if (++links < 100) Destroy(GameObject::Create("next")->AddComponent<Chain>());
        }
    };
    // Outside a frame the destroys are carried out at once, but the flush gives up before the
    // hundredth link and logs that.
    Destroy(GameObject::Create("c")->AddComponent<Chain>());
    EXPECT_EQ(log->Count(LogLevel::Warning, "Destroys requested by OnDestroy"), 1u);
    EXPECT_LT(links, 100);
    // The requests left over are kept, and the next frame carries the chain through to its end.
    Frames(1);
    EXPECT_EQ(links, 100);
}
