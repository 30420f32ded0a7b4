/*
 * Steps the engine frame by frame and checks what tweens do to transforms, canvas groups and
 * anchored positions, and when their completions run. One frame is 1/64 s, a binary fraction, so
 * times and halfway values can often be compared exactly. A test starts tweens, advances some
 * frames, inspects the value, and advances again to the end. Later tests cover lifetime: killing,
 * deactivating or destroying the target, its ancestor or the owner, and reparenting a target out
 * of a doomed object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The tween list is global state, so it is emptied on both sides of a test, inside the lifetime of
// the engine fixture.
class Tweening : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tweens::Clear();
        object = GameObject::Create("object");
    }
    void TearDown() override {
        // Completions capture locals of the test body by reference, and these are gone by now.
        // Clearing first makes sure no leftover tween can call one during engine teardown.
        Tweens::Clear();
        EngineTest::TearDown();
    }
    Transform& T() { return object->GetTransform(); }

    GameObject* object = nullptr;
};

}  // namespace

TEST_F(Tweening, AFadeReachesExactlyItsEndInTheFrameItsTimeIsUpAndCompletesThere) {
    auto* group = object->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    int completions = 0;
    float alphaAtCompletion = -1;
    Tweens::Fade(*group, 1.0f, 0.5f).SetEase(Ease::OutCubic).OnComplete([&] {
        ++completions;
        alphaAtCompletion = group->alpha;
    });
    Frames(16);  // half way: ease-out cubic gives 1 - 0.5^3
    EXPECT_NEAR(group->alpha, 0.875f, 1e-6f);
    // After 31 of 32 steps the curve gives 1 - (1/32)^3, about 0.99997: very close, but neither
    // finished nor completed.
    Frames(15);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(group->alpha, 1.0f);
    Frames(1);  // 32 steps of 1/64 s
    EXPECT_EQ(completions, 1);
    // The callback reads the alpha itself, which proves that the end value is written before the
    // completion runs.
    EXPECT_EQ(alphaAtCompletion, 1.0f);
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(Tweening, EveryEaseIsExactAtBothEndsAndEveryNameReadsBack) {
    // Starts one object per ease here and advances them together after the loop, so a single
    // quarter second covers the whole set.
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        Ease back = Ease::Linear;
        EXPECT_TRUE(EaseFromName(EaseName(e), back));
        EXPECT_EQ(back, e);

        // The end value is met exactly, also where the curve only approaches it.
        GameObject* go = GameObject::Create(EaseName(e));
        // The start of -50 is chosen for its rounding: in float, -50 plus the distance to 0.1 does
        // not give exactly 0.1. The exact comparison below passes only if the target itself is
        // stored at the end. The uneven x and z show that both are left alone.
        go->GetTransform().SetLocalPosition({0.3f, -50.0f, 0.7f});
        Tweens::LocalMoveY(go->GetTransform(), 0.1f, 0.25f).SetEase(e);
    }
    RunFor(0.25);
    for (auto* go : FindObjectsOfType<Transform>()) {
        // The fixture's own object has no tween and would fail the comparison.
        if (&go->GetGameObject() == object) continue;
        SCOPED_TRACE(go->GetName());
        EXPECT_EQ(go->GetLocalPosition(), glm::vec3(0.3f, 0.1f, 0.7f));
    }
    Ease unused;
    EXPECT_FALSE(EaseFromName("outCubic", unused));
    EXPECT_FALSE(EaseFromName("", unused));
}

TEST_F(Tweening, CurvesHaveTheirStandardShapes) {
    struct Case {
        Ease ease;
        float t, value;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InQuart, 0.5f, 0.0625f},     {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 0.29289322f},  {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InCirc, 0.6f, 0.2f},         {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::InBounce, 0.5f, 0.234375f},  {Ease::InOutQuad, 0.5f, 0.5f},      {Ease::OutCirc, 0.4f, 0.8f},
    };
    // Some values by hand: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, InExpo at 0.5 is 2^-5 =
    // 0.03125, and OutBounce at 1/2.75 is the first touch of the end value. InBounce at 0.5 is 1 -
    // 0.765625, the mirrored OutBounce.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-5f);
    }
    // Overshooting curves leave [0, 1] on their way.
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InElastic, 0.9f), 0.0f);
}

TEST_F(Tweening, TheStartValueIsTakenWhenTheDelayEnds) {
    T().SetLocalPosition({2, -50, 3});
    bool done = false;
    Tweens::LocalMoveY(T(), 0.0f, 0.25f).SetDelay(0.25f).OnComplete([&] { done = true; });
    Frames(8);
    EXPECT_EQ(T().GetLocalPosition().y, -50.0f) << "nothing moves during the delay";
    T().SetLocalPosition({2, -10, 3});  // changed before the delay ends: the tween starts from here
    Frames(8);  // 0.25 s: the delay has just ended, no time run yet
    EXPECT_EQ(T().GetLocalPosition().y, -10.0f);
    Frames(8);  // half way, linear
    // Halfway from -10 to 0. Had the start been taken when the tween was created, this would be
    // -25, halfway from -50.
    EXPECT_FLOAT_EQ(T().GetLocalPosition().y, -5.0f);
    EXPECT_FALSE(done);
    Frames(8);
    EXPECT_TRUE(done);
    EXPECT_EQ(T().GetLocalPosition(), glm::vec3(2, 0, 3));
}

TEST_F(Tweening, KillStopsEveryTweenOfTheObjectWithoutCompletionAndLeavesItsChildrenAlone) {
    GameObject* child = GameObject::Create("child", &T());
    auto* group = object->AddComponent<CanvasGroup>();
    std::vector<std::string> completed;
    Tweens::Scale(T(), 0.0f, 1.0f).OnComplete([&] { completed.push_back("scale"); });
    Tweens::Fade(*group, 0.0f, 1.0f).OnComplete([&] { completed.push_back("fade"); });
    Tweens::LocalMove(child->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { completed.push_back("child"); });
    Frames(32);
    glm::vec3 scaleWhenKilled = T().GetLocalScale();
    // Returns the number of tweens stopped: the scale and the fade. The fade counts although its
    // target is a component, since that component sits on the object.
    EXPECT_EQ(Tweens::Kill(*object), 2);
    EXPECT_EQ(Tweens::Count(*object), 0);
    RunFor(1.0);
    EXPECT_EQ(completed, std::vector<std::string>{"child"});
    // The scale stays where it was, at 0.5 after 32 of 64 steps; killing neither jumps to the end
    // nor goes back to the start.
    EXPECT_EQ(T().GetLocalScale(), scaleWhenKilled);
    EXPECT_FLOAT_EQ(scaleWhenKilled.x, 0.5f);

    // A handle kills its own tween only.
    Tween a = Tweens::LocalMoveY(T(), 1.0f, 0.5f);
    Tween b = Tweens::LocalMoveY(child->GetTransform(), 1.0f, 0.5f);
    a.Kill();
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(b.IsActive());
}

TEST_F(Tweening, ACompletionRunsForADeactivatedObjectButNeverForADestroyedOne) {
    GameObject* hidden = GameObject::Create("hidden");
    GameObject* gone = GameObject::Create("gone");
    GameObject* parentGone = GameObject::Create("parent");
    GameObject* orphan = GameObject::Create("orphan", &parentGone->GetTransform());
    std::vector<std::string> completed;
    Tweens::Scale(hidden->GetTransform(), 2.0f, 0.25f).OnComplete([&] { completed.push_back("hidden"); });
    Tweens::Scale(gone->GetTransform(), 2.0f, 0.25f).OnComplete([&] { completed.push_back("gone"); });
    // SetEase, OnComplete and the like return the handle, so a whole chain can be kept to ask
    // about the tween later.
    Tween t = Tweens::Scale(orphan->GetTransform(), 2.0f, 0.25f).OnComplete([&] { completed.push_back("orphan"); });
    Frames(4);
    hidden->SetActive(false);
    Destroy(gone);
    Frames(4);
    // Still running after 8 of 16 steps, which makes the change after the next Destroy the effect
    // of that call.
    EXPECT_TRUE(t.IsActive());
    // Destroying an ancestor ends the tween at once, before the object is gone at the end of the frame.
    Destroy(parentGone);
    EXPECT_FALSE(t.IsActive());
    RunFor(0.25);
    EXPECT_EQ(completed, std::vector<std::string>{"hidden"});
    // A deactivated object is still advanced to its end value, not just given its completion.
    EXPECT_EQ(hidden->GetTransform().GetLocalScale(), glm::vec3(2.0f));
    EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(Tweening, OverlappingTweensOfOnePropertyApplyInStartOrderAndNeverCancelEachOther) {
    std::vector<std::string> completed;
    Tweens::Scale(T(), 2.0f, 1.0f).OnComplete([&] { completed.push_back("long"); });  // 1 -> 2 linear
    Frames(16);
    Tweens::Scale(T(), 0.0f, 0.25f).OnComplete([&] { completed.push_back("short"); });
    Frames(8);  // both run: the later one wins, from the value it found (1.25)
    // The short tween started from 1.25, the value after 16 of 64 steps, and is halfway to 0. The
    // long one stands at 1.375 here, but its write comes first and is overwritten.
    EXPECT_FLOAT_EQ(T().GetLocalScale().x, 0.625f);
    Frames(8);
    EXPECT_EQ(completed, std::vector<std::string>{"short"});
    Frames(16);  // the earlier one goes on alone, along its own course
    // After 48 of 64 steps the long tween gives 1.75. It works from its own start and elapsed
    // time, so the 0 left by the short one does not disturb it.
    EXPECT_FLOAT_EQ(T().GetLocalScale().x, 1.75f);
    Frames(16);
    EXPECT_EQ(completed, (std::vector<std::string>{"short", "long"}));
    EXPECT_EQ(T().GetLocalScale(), glm::vec3(2.0f));
}

TEST_F(Tweening, FlightsOfOneObjectWithStaggeredDelaysEachEndOnTimeAndRunTheirActionOnce) {
    // A token reused by a later call while its first flight is still under way.
    std::vector<double> arrivals;
    T().SetPosition({0, 0, 5});
    Tweens::Move(T(), {100, 50, 5}, 0.4f).SetEase(Ease::InOutCubic).OnComplete([&] {
        arrivals.push_back(Time::GameTime());
    });
    Frames(8);
    // Its delay ends at 0.275 s, while the first flight lasts until 0.4 s, so for a while both
    // drive the same position.
    Tweens::Move(T(), {-100, 50, 5}, 0.4f).SetDelay(0.15f).SetEase(Ease::InOutCubic).OnComplete([&] {
        arrivals.push_back(Time::GameTime());
        object->SetActive(false);
    });
    RunFor(1.0);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_NEAR(arrivals[0], 0.40625, 1e-9);        // first step at or after 0.4 s
    // Counted in steps: 0.4 s is 25.6 steps and ends on the 26th, 0.675 s is 43.2 steps and ends
    // on the 44th, which is 0.6875 s.
    EXPECT_NEAR(arrivals[1], 0.125 + 0.5625, 1e-9);  // 0.125 + 0.15 + 0.4, rounded up to a step
    EXPECT_EQ(T().GetPosition(), glm::vec3(-100, 50, 5));
}

TEST_F(Tweening, WorldMoveReachesItsWorldTargetUnderAScaledParentAndAnchoredYLeavesX) {
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    GameObject* child = GameObject::Create("child", &parent->GetTransform());
    Tweens::Move(child->GetTransform(), {30, 4, 0}, 0.25f);

    GameObject* ui = GameObject::Create("ui", nullptr, true);
    GameObject* hand = GameObject::Create("hand", &ui->GetTransform(), true);
    // Objects created with the last argument true have a RectTransform as their transform, which
    // this cast relies on.
    auto* rect = dynamic_cast<RectTransform*>(&hand->GetTransform());
    rect->anchoredPosition = {7, 0};
    // This ease first moves away from the target, but the end must still be exactly -300.
    Tweens::AnchorPosY(*rect, -300.0f, 0.25f).SetEase(Ease::InBack);
    RunFor(0.25);
    EXPECT_EQ(child->GetTransform().GetPosition(), glm::vec3(30, 4, 0));
    // The world target seen from the parent: (30 - 10) / 2 = 10 in x and 4 / 2 = 2 in y.
    EXPECT_EQ(child->GetTransform().GetLocalPosition(), glm::vec3(10, 2, 0));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(7, -300));
}

TEST_F(Tweening, RotationAboutTheVerticalAxisGoesToTheAbsoluteAngleTheShortWayAndKeepsTilt) {
    T().SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));  // a tilt
    Tweens::RotateY(T(), 180.0f, 0.5f);
    Frames(16);
    EXPECT_NEAR(YawDegrees(T().GetLocalRotation()), 90.0f, 1e-3f);
    Frames(16);
    EXPECT_NEAR(YawDegrees(T().GetLocalRotation()), 180.0f, 1e-3f);
    glm::vec3 up = T().GetLocalRotation() * glm::vec3(0, 1, 0);
    // Turning about the vertical axis does not change the height of the up vector, so the arc
    // cosine of its y is the tilt whatever the yaw is.
    EXPECT_NEAR(glm::degrees(std::acos(up.y)), 20.0f, 1e-3f) << "the tilt is kept";

    // Back to 0 goes on the same way round (through 270), and 350 -> 10 turns 20 degrees, not 340.
    Tweens::RotateY(T(), 0.0f, 0.5f);
    Frames(16);
    EXPECT_NEAR(YawDegrees(T().GetLocalRotation()), 270.0f, 1e-3f);
    Frames(16);
    // The turn to 0 has finished, so nothing overwrites this new rotation. It also drops the tilt.
    T().SetLocalRotation(YawRotation(350.0f));
    Tweens::RotateY(T(), 10.0f, 0.5f);
    Frames(16);
    // The short way passes 360 halfway, which reads as 0; the long way would be at 180 here.
    EXPECT_NEAR(YawDegrees(T().GetLocalRotation()), 0.0f, 1e-3f);
    Frames(16);
    EXPECT_NEAR(YawDegrees(T().GetLocalRotation()), 10.0f, 1e-3f);
}

TEST_F(Tweening, ATweenStartedInACompletionTimesItselfFromThatFrameAndAZeroDurationEndsAtOnce) {
    std::vector<double> ends;
    Tweens::Scale(T(), 2.0f, 0.25f).OnComplete([&] {
        ends.push_back(Time::GameTime());
        // Started in the frame at 0.25 s and ends at 0.5 s. A start counted from the following
        // frame would end one step later.
        Tweens::Scale(T(), 3.0f, 0.25f).OnComplete([&] { ends.push_back(Time::GameTime()); });
    });
    // The negative sign marks this entry in the shared list, so the order and the source of the
    // times can both be checked.
    Tweens::LocalMoveY(T(), 9.0f, 0.0f).OnComplete([&] { ends.push_back(-Time::GameTime()); });
    RunFor(1.0);
    ASSERT_EQ(ends.size(), 3u);
    // A zero duration does not complete inside the call that starts it but in the first frame
    // after.
    EXPECT_EQ(ends[0], -1.0 / 64);  // the next tween phase
    EXPECT_EQ(ends[1], 0.25);
    EXPECT_EQ(ends[2], 0.5);
    EXPECT_EQ(T().GetLocalScale(), glm::vec3(3.0f));
    EXPECT_EQ(T().GetLocalPosition().y, 9.0f);
}

namespace {
// Has no behaviour; it is just a component on another object than the target, so that owner and
// target can end separately.
class Owner : public Component {};
}  // namespace

TEST_F(Tweening, AnOwnedTweenDiesWithItsOwnerButNotWhenTheOwnerIsOnlyDeactivated) {
    GameObject* holder = GameObject::Create("holder");
    auto* owner = holder->AddComponent<Owner>();
    std::vector<std::string> completed;
    Tween sleeping = Tweens::Scale(T(), 2.0f, 0.25f).SetOwner(*owner).OnComplete([&] { completed.push_back("a"); });
    holder->SetActive(false);
    RunFor(0.25);
    EXPECT_EQ(completed, std::vector<std::string>{"a"}) << "deactivating the owner leaves its tweens alone";

    holder->SetActive(true);
    Tween t = Tweens::LocalMoveY(T(), 5.0f, 0.25f).SetOwner(*owner).OnComplete([&] { completed.push_back("b"); });
    // Drives the same value to the same end as the owned tween, so the height still reaches 5 once
    // that one is gone.
    Tween other = Tweens::LocalMoveY(T(), 5.0f, 0.25f);  // no owner: goes on
    Frames(2);
    glm::vec3 at = T().GetLocalPosition();
    // Destroys the component alone, not its object. The owned tween is inactive at once, before
    // another frame runs.
    Destroy(owner);  // the target lives on
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(other.IsActive());
    RunFor(0.25);
    EXPECT_EQ(completed, std::vector<std::string>{"a"});
    EXPECT_EQ(T().GetLocalPosition().y, 5.0f) << "the unowned tween still ran to its end";
    // The height read after 2 of 16 steps was not yet 5, so the owner really went away midway.
    EXPECT_NE(at.y, 5.0f);

    // A child moved out of an object whose destroy is pending keeps its tweens and completes them.
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->GetTransform());
    Tween moved = Tweens::Scale(child->GetTransform(), 3.0f, 0.25f).OnComplete([&] { completed.push_back("c"); });
    // Destroys the parent and moves the child out within one Update. The parent is not removed
    // until the end of the frame, and by then the child is no longer below it.
    struct MovesOut : Component {
        GameObject *parent = nullptr, *child = nullptr;
        void Update() override {
            // Null until the test fills in the fields after AddComponent, and null again after the
            // move, so the body runs once.
            if (!parent) return;
            Destroy(parent);
            child->GetTransform().SetParent(nullptr);
            parent = nullptr;
        }
    };
    auto* mover = GameObject::Create("mover")->AddComponent<MovesOut>();
    mover->parent = parent;
    mover->child = child;
    RunFor(0.25);
    // The child outlives its former parent, and its tween, started while it was still below that
    // parent, runs to completion.
    EXPECT_TRUE(Ref<GameObject>(child));
    EXPECT_EQ(completed.back(), "c");
}
