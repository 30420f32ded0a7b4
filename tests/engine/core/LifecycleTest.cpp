/*
 * Checks the order in which components get their callbacks, from activation through frames to
 * destruction, and that it holds when a callback itself changes the objects being walked. Probe
 * writes its tag and the callback's name to the shared list calls, then runs an optional hook
 * through which a test acts from inside that callback. Tests of order build objects, step frames
 * with Frames and compare the list, clearing it between phases so that a comparison covers one
 * phase. Destroy takes effect at the end of the frame when called during one, and at once outside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// One list for all components, so the order between objects shows as well as the order within one.
std::vector<std::string> calls;

// Each override records its call before it runs its hook, so whatever the hook causes comes later
// in the list. LateUpdate and OnDisable have no hook.
class Probe : public Component {
public:
    // On an active object AddComponent runs Awake and OnEnable before it returns, so a tag set
    // afterwards comes too late for these two and they are recorded under "p". The same goes for
    // the onAwake and onEnable hooks: a test that needs them adds its probe to an inactive object
    // and activates it later.
    std::string tag = "p";
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onDestroy;

protected:
    void Awake() override {
        calls.push_back(tag + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        calls.push_back(tag + ".OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        calls.push_back(tag + ".Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        calls.push_back(tag + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override {
        calls.push_back(tag + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

class Lifecycle : public testsupport::EngineTest {
protected:
    // The list outlives a single test, so what an earlier one recorded is dropped here.
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
    }
};

}  // namespace

TEST_F(Lifecycle, CallbacksRunInFrameOrderAndDestroyIsDeferredToTheEndOfTheFrame) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    calls.clear();
    // Awake and OnEnable ran inside AddComponent; Start waits for the first frame and comes before
    // the first Update.
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
    calls.clear();
    // Destroying the object in its own Update does not cut the frame short for it: LateUpdate
    // still runs, and OnDisable and OnDestroy follow at the end.
    p->onUpdate = [&](Probe&) {
        Destroy(go);
        calls.push_back("destroy requested");
    };
    Ref<GameObject> ref(go);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Update", "destroy requested", "p.LateUpdate", "p.OnDisable",
                                               "p.OnDestroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    Frames(1);
    calls.clear();
    p->onUpdate = [&](Probe& self) {
        // Makes the hook run once; otherwise the next frame would add yet another probe.
        self.onUpdate = nullptr;
        auto* q = self.GetGameObject().AddComponent<Probe>();
        q->tag = "q";
    };
    Frames(1);
    // "p.Awake" and "p.OnEnable" come from the new probe, whose tag is set only after AddComponent
    // returns. It gets neither Update nor LateUpdate in this frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Update", "p.Awake", "p.OnEnable", "p.LateUpdate"}));
    calls.clear();
    Frames(1);
    // The pending Start runs before any Update of the frame, even that of the older p.
    EXPECT_EQ(calls, (std::vector<std::string>{"q.Start", "p.Update", "q.Update", "p.LateUpdate", "q.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationBeforeAwake) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->GetTransform());
    child->AddComponent<Probe>();
    Frames(1);
    EXPECT_TRUE(calls.empty());
    // The child's own flag is still set; it is the inactive parent that keeps the child inactive
    // in the hierarchy.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    // Activation reaches the child's components inside SetActive itself, without waiting for a
    // frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(Lifecycle, AnAwakeThatDeactivatesItsObjectStopsItsActivationUntilItIsActivatedAgain) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* first = go->AddComponent<Probe>();
    first->tag = "first";
    // Switches the object off in the middle of its own activation, before the OnEnable of first
    // and before second has been reached.
    first->onAwake = [&](Probe&) { go->SetActive(false); };
    go->AddComponent<Probe>()->tag = "second";
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first.Awake"})) << "the inactive object's components went on";
    EXPECT_FALSE(go->ActiveInHierarchy());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first.Awake"}));
    calls.clear();
    go->SetActive(true);
    // Awake runs once per component, so first goes on with OnEnable while second starts from
    // Awake. As the hook does not run again, the object stays active this time.
    EXPECT_EQ(calls, (std::vector<std::string>{"first.OnEnable", "second.Awake", "second.OnEnable"}));
}

TEST_F(Lifecycle, RefReadsAsNoneOnceItsObjectIsGoneAndComponentLookupsFollowTheHierarchy) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", &root->GetTransform());
    auto* b = GameObject::Create("b", &a->GetTransform());
    b->SetActive(false);
    auto* probe = b->AddComponent<Probe>();
    // The search downwards passes over the inactive b unless told to include inactive objects; the
    // search upwards from c finds the probe there without being told.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), probe);
    auto* c = GameObject::Create("c", &b->GetTransform());
    EXPECT_EQ(c->GetComponentInParent<Probe>(), probe);
    // The path is relative to root and leads through the inactive b as well.
    EXPECT_EQ(root->GetTransform().Find("a/b/c"), &c->GetTransform());
    Ref<Probe> ref(probe);
    Ref<GameObject> childRef(c);
    // Takes b and c along with it, so the references to the probe and to c both become empty.
    Destroy(a);  // outside a frame: at once
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(root->GetTransform().ChildCount(), 0);
}

TEST_F(Lifecycle, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    auto* p = GameObject::Create("p");
    p->GetTransform().SetLocalPosition({10, 0, 0});
    p->GetTransform().SetLocalRotation(YawRotation(90));
    p->GetTransform().SetLocalScale({2, 2, 2});
    auto* c = GameObject::Create("c");
    c->GetTransform().SetLocalPosition({1, 2, 3});
    c->GetTransform().SetParent(&p->GetTransform(), true);
    // With true the world position (1, 2, 3) is kept although the parent is moved, turned and
    // scaled.
    glm::vec3 world = c->GetTransform().GetPosition();
    EXPECT_NEAR(world.x, 1, 1e-4);
    EXPECT_NEAR(world.y, 2, 1e-4);
    EXPECT_NEAR(world.z, 3, 1e-4);
    auto* d = GameObject::Create("d");
    d->GetTransform().SetLocalPosition({1, 0, 0});
    d->GetTransform().SetParent(&p->GetTransform(), false);
    // With false the local position (1, 0, 0) is kept. The parent's scale makes it (2, 0, 0), its
    // yaw of 90 degrees turns that to (0, 0, -2), and its position moves it to (10, 0, -2).
    EXPECT_NEAR(d->GetTransform().GetPosition().x, 10, 1e-4);
    EXPECT_NEAR(d->GetTransform().GetPosition().z, -2, 1e-4);
    EXPECT_NEAR(YawDegrees(d->GetTransform().GetRotation()), 90, 1e-3);
}

TEST_F(Lifecycle, ChildReparentedAwayDuringActivationDoesNotSkipItsNextSibling) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* a = GameObject::Create("a", &parent->GetTransform());
    auto* b = GameObject::Create("b", &parent->GetTransform());
    auto* pa = a->AddComponent<Probe>();
    pa->tag = "a";
    // Takes a out of the children while the activation of parent is walking them. With a at 0 and
    // b at 1, b moves to 0 when a leaves, and a plain index going on to 1 would miss it.
    pa->onEnable = [](Probe& self) { self.GetTransform().SetParent(nullptr); };
    b->AddComponent<Probe>()->tag = "b";
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    EXPECT_EQ(a->GetTransform().GetParent(), nullptr);
}

TEST_F(Lifecycle, OnDestroyThatDestroysTheParentAtOnceRunsEachOnDestroyOnce) {
    auto* parent = GameObject::Create("parent");
    parent->AddComponent<Probe>()->tag = "parent";
    auto* child = GameObject::Create("child", &parent->GetTransform());
    auto* probe = child->AddComponent<Probe>();
    probe->tag = "child";
    child->AddComponent<Probe>()->tag = "child2";
    Ref<GameObject> parentRef(parent);
    // Destroying the parent reaches the child again through the hierarchy while the child's own
    // destruction is still under way. Each OnDestroy must still run exactly once, including that
    // of child2, whose turn has not come yet.
    probe->onDestroy = [parent](Probe&) { Destroy(parent); };
    calls.clear();
    Destroy(child);  // outside a frame: at once
    EXPECT_FALSE(parentRef);
    // Only the counts are checked; the order between the three is left open.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "child.OnDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "child2.OnDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "parent.OnDestroy"), 1);
}

TEST_F(Lifecycle, ComponentsAddedByOnDestroyDoNotInvalidateTheDestroyWalk) {
    auto* go = GameObject::Create("a");
    auto* probe = go->AddComponent<Probe>();
    go->AddComponent<Probe>()->tag = "q";
    probe->onDestroy = [](Probe& self) {
        // Adding this many components can make a growing list move its storage, which would leave
        // a walk that holds iterators or references into it dangling.
        for (int i = 0; i < 8; ++i) self.GetGameObject().AddComponent<Probe>()->tag = "late";
    };
    Ref<GameObject> ref(go);
    calls.clear();
    Destroy(go);
    EXPECT_FALSE(ref);
    // The late probes get no callbacks, not even Awake. All components are disabled before the
    // first OnDestroy runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "q.OnDisable", "p.OnDestroy", "q.OnDestroy"}));
}

namespace {
// Update and LateUpdate declared at different depths of a class chain, and made both ways the engine makes them.
class UpdatesHere : public Component {
protected:
    // Records the name of the object instead of a tag, so each object in the test needs a name of
    // its own.
    void Update() override { calls.push_back(GetName() + ".Update"); }
};
// Declares nothing itself: its Update is found only through the base class.
class InheritsUpdate : public UpdatesHere {};
// Has its two callbacks at different depths: LateUpdate here, Update two classes up.
class AddsLate : public InheritsUpdate {
protected:
    void LateUpdate() override { calls.push_back(GetName() + ".LateUpdate"); }
};
class OnlyLate final : public Component {
protected:
    void LateUpdate() override { calls.push_back(GetName() + ".LateUpdate"); }
};
}  // namespace

TEST_F(Lifecycle, UpdateAndLateUpdateReachEveryClassThatDeclaresThemAtAnyDepth) {
    GameObject::Create("here")->AddComponent<UpdatesHere>();
    GameObject::Create("inherits")->AddComponent<InheritsUpdate>();
    GameObject::Create("adds")->AddComponent<AddsLate>();
    GameObject::Create("late")->AddComponent<OnlyLate>();
    // The calls above name the class as a template argument; this object arrives ready made and
    // must still get both of its callbacks.
    auto* unknown = GameObject::Create("unknown");
    unknown->AddComponentObject(std::make_unique<AddsLate>());  // made without its type: walked in both phases
    Frames(1);
    // Which calls were made is what counts here, not their order between objects.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"adds.LateUpdate", "adds.Update", "here.Update", "inherits.Update",
                                               "late.LateUpdate", "unknown.LateUpdate", "unknown.Update"}));
}
