#include "engine/tween/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace detail {
struct TweenState {
    Ref<Component> target;
    Ref<Component> owner;
    // Tells a tween without an owner from one whose owner has died, since the Ref is null in both
    // cases.
    bool owned = false;
    const Component* ownerKey = nullptr;
    const GameObject* object = nullptr;  // compared only, never followed: the target's Ref guards liveness
    double startTime = 0;
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::Linear;
    bool begun = false;    // the start value has been taken
    bool stepped = false;  // a tween phase has seen it
    bool done = false;
    std::function<void()> capture;       // takes the start value
    std::function<void(float)> apply;    // sets the value at an eased fraction
    std::function<void()> finish;        // sets exactly the end value
    std::function<void()> onComplete;

    // Checked before the closures run in a phase, as they follow their own Ref to the target
    // without testing it.
    bool TargetAlive() const {
        Component* c = target.Get();
        if (!c || c->IsDestroying()) return false;
        return !owned || owner.Get() != nullptr;
    }
};
}  // namespace detail

namespace {

using detail::TweenState;

struct Module {
    std::vector<std::shared_ptr<TweenState>> tweens;  // in start order
    std::unordered_map<const Component*, int> owners;  // owner -> tweens it was given (running or not)
    bool installed = false;
};

Tweens::FadeHook fadeHook;

Module& M() {
    static Module m;
    return m;
}

// Drops a finished tween's count on its owner.
void Release(TweenState& s) {
    // Clearing the flag makes a second release harmless and keeps the count from dropping twice.
    if (!s.owned) return;
    s.owned = false;
    auto& owners = M().owners;
    // The owner is compared by address only: the count is dropped when the owner dies, whatever reuses it.
    if (auto it = owners.find(s.ownerKey); it != owners.end() && --it->second <= 0) owners.erase(it);
}

void Run() {
    double now = Time::GameTime();
    auto& list = M().tweens;
    // Completions may start tweens (appended, and seen in this pass with 0 s elapsed) or clear the list.
    for (size_t i = 0; i < list.size(); ++i) {
        // A copy, not a reference: a completion may grow or clear the list, and the state must
        // outlive that.
        std::shared_ptr<TweenState> s = list[i];
        if (s->done) continue;
        if (!s->TargetAlive()) {
            s->done = true;
            continue;
        }
        // Set even while the delay is still running, which closes SetDelay from here on.
        s->stepped = true;
        double elapsed = now - s->startTime;
        if (elapsed < static_cast<double>(s->delay)) continue;
        // Only tweens with a delay set get here without a start value.
        if (!s->begun) {
            s->begun = true;
            s->capture();
        }
        // With delay 0.1, duration 0.5 and 0.35 s elapsed, run is 0.25 and the fraction 0.5. A
        // duration of 0 always takes the finish branch, so the division below never sees it.
        double run = elapsed - static_cast<double>(s->delay);
        if (run >= static_cast<double>(s->duration)) {
            s->finish();
            // Marked before the completion runs, so the completion already sees this tween as
            // inactive and uncounted.
            s->done = true;
            if (s->onComplete) {
                // Moved out so that whatever the action captured is released after the call, even
                // if a handle keeps the state alive.
                auto action = std::move(s->onComplete);
                action();
            }
        } else {
            s->apply(EaseValue(s->ease, static_cast<float>(run / static_cast<double>(s->duration))));
        }
    }
    // Removal waits until the loop is over, so indices stay valid, and it keeps the start order of
    // the rest.
    std::erase_if(list, [](const std::shared_ptr<TweenState>& s) {
        if (s->done) Release(*s);
        return s->done;
    });
}

float Lerp(float a, float b, float k) { return a + (b - a) * k; }
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float k) { return a + (b - a) * k; }

std::shared_ptr<TweenState> NewState(Component& target, float duration) {
    auto& m = M();
    if (!m.installed) {
        m.installed = true;
        Engine::AddHook(FramePhase::Tweens, Run);
        Engine::AddDestroyHook([](const Component& owner) { Tweens::KillOwnedBy(owner); });
    }
    auto s = std::make_shared<TweenState>();
    s->target = Ref<Component>(&target);
    s->object = &target.GetGameObject();
    s->startTime = Time::GameTime();
    s->duration = std::max(0.0f, duration);
    m.tweens.push_back(s);
    return s;
}

// Without a delay the start value is the value at creation; SetDelay puts the taking off until the delay ends.
void Begin(TweenState& s) {
    s.begun = true;
    s.capture();
}

// A tween of a value read by `get` and written by `set`, interpolated linearly in eased time.
template <class T, class V, class Get, class Set>
std::shared_ptr<TweenState> Start(T& target, V to, float duration, Get get, Set set) {
    auto s = NewState(target, duration);
    Ref<T> ref(&target);
    // Shared because capture writes it and apply reads it later from a separate closure.
    auto from = std::make_shared<V>();
    s->capture = [ref, from, get] { *from = get(*ref.Get()); };
    s->apply = [ref, from, to, set](float k) { set(*ref.Get(), Lerp(*from, to, k)); };
    // Writes `to` itself, as interpolating at 1 could miss it by rounding.
    s->finish = [ref, to, set] { set(*ref.Get(), to); };
    Begin(*s);
    return s;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (state) state->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (!state || state->stepped) return *this;
    state->delay = std::max(0.0f, seconds);
    // Discards the value taken at creation; Run takes a new one when the delay ends.
    if (state->delay > 0.0f) state->begun = false;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    if (state && !state->done) state->onComplete = std::move(action);
    return *this;
}

Tween& Tween::SetOwner(const Component& owner) {
    // The first owner stays: a second call is ignored, so each tween is counted under one key.
    if (!state || state->done || state->owned) return *this;
    state->owner = Ref<Component>(const_cast<Component*>(&owner));
    state->owned = true;
    state->ownerKey = &owner;
    // Balanced by Release when the tween is swept, or by KillOwnedBy, which removes the whole
    // entry.
    ++M().owners[&owner];
    return *this;
}

void Tween::Kill() {
    // The list is not touched, so this may be called from a completion while Run is walking it.
    if (state) state->done = true;
}

bool Tween::IsActive() const { return state && !state->done && state->TargetAlive(); }

Tween Tweens::Move(Transform& target, glm::vec3 to, float duration) {
    return Tween(Start(target, to, duration, [](Transform& t) { return t.GetPosition(); },
                 [](Transform& t, const glm::vec3& v) { t.SetPosition(v); }));
}

Tween Tweens::LocalMove(Transform& target, glm::vec3 to, float duration) {
    return Tween(Start(target, to, duration, [](Transform& t) { return t.GetLocalPosition(); },
                 [](Transform& t, const glm::vec3& v) { t.SetLocalPosition(v); }));
}

Tween Tweens::LocalMoveY(Transform& target, float to, float duration) {
    return Tween(Start(target, to, duration, [](Transform& t) { return t.GetLocalPosition().y; },
                 [](Transform& t, float y) {
                     // Read again at each step, so changes others make to x and z in the meantime
                     // survive.
                     glm::vec3 p = t.GetLocalPosition();
                     p.y = y;
                     t.SetLocalPosition(p);
                 }));
}

Tween Tweens::AnchorPosY(RectTransform& target, float to, float duration) {
    return Tween(Start(target, to, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
                 [](RectTransform& r, float y) { r.anchoredPosition.y = y; }));
}

Tween Tweens::Scale(Transform& target, float to, float duration) { return Scale(target, glm::vec3(to), duration); }

Tween Tweens::Scale(Transform& target, glm::vec3 to, float duration) {
    return Tween(Start(target, to, duration, [](Transform& t) { return t.GetLocalScale(); },
                 [](Transform& t, const glm::vec3& v) { t.SetLocalScale(v); }));
}

Tween Tweens::RotateY(Transform& target, float degrees, float duration) {
    auto s = NewState(target, duration);
    Ref<Transform> ref(&target);
    struct From {
        float yaw = 0, turn = 0;
        glm::quat rest{1, 0, 0, 0};  // the rotation without its yaw
    };
    auto from = std::make_shared<From>();
    s->capture = [ref, from, degrees] {
        glm::quat q = ref->GetLocalRotation();
        from->yaw = YawDegrees(q);
        // Chosen so that yaw times rest is the original rotation; apply then changes only the yaw
        // factor.
        from->rest = glm::inverse(YawRotation(from->yaw)) * q;
        // Brings the turn into (-180, 180]. From 170 to -170 the difference is -340, which becomes
        // 20; exactly -180 becomes 180.
        float turn = std::fmod(degrees - from->yaw, 360.0f);
        if (turn <= -180.0f) turn += 360.0f;
        if (turn > 180.0f) turn -= 360.0f;
        from->turn = turn;
    };
    s->apply = [ref, from](float k) { ref->SetLocalRotation(YawRotation(from->yaw + from->turn * k) * from->rest); };
    // Uses `degrees` rather than yaw plus turn: 190 and -170 are the same rotation, but the sum
    // may carry rounding.
    s->finish = [ref, from, degrees] { ref->SetLocalRotation(YawRotation(degrees) * from->rest); };
    Begin(*s);
    return Tween(s);
}

void Tweens::SetFadeHook(const FadeHook& hook) { fadeHook = hook; }

Tween Tweens::Fade(CanvasGroup& target, float to, float duration) {
    assert(fadeHook.component && "the fade hook comes with the first canvas group");
    return Tween(Start(fadeHook.component(target), std::clamp(to, 0.0f, 1.0f), duration, fadeHook.alpha,
                       fadeHook.setAlpha));
}

// The liveness test matters as well as the address: a new object may occupy the address of a
// destroyed one whose tweens are not swept yet.
int Tweens::Kill(const GameObject& object) {
    int n = 0;
    for (auto& s : M().tweens)
        if (!s->done && s->object == &object && s->TargetAlive()) {
            s->done = true;
            ++n;
        }
    return n;
}

int Tweens::KillOwnedBy(const Component& owner) {
    auto& m = M();
    auto it = m.owners.find(&owner);
    if (it == m.owners.end()) return 0;
    // The whole entry goes at once, so the loop below must also clear `owned`. Otherwise the later
    // sweep would lower the count of a new component at the same address.
    m.owners.erase(it);
    int n = 0;
    for (auto& s : m.tweens)
        if (s->owned && s->ownerKey == &owner) {
            // Tweens already done but not yet swept are disowned without being counted.
            if (!s->done) ++n;
            s->done = true;
            s->owned = false;
        }
    return n;
}

int Tweens::Count(const GameObject& object) {
    int n = 0;
    for (auto& s : M().tweens)
        if (!s->done && s->object == &object && s->TargetAlive()) ++n;
    return n;
}

int Tweens::Count() {
    int n = 0;
    for (auto& s : M().tweens)
        if (!s->done && s->TargetAlive()) ++n;
    return n;
}

void Tweens::Clear() {
    // Marked before the list is dropped, so that handles still held report inactive and a running
    // pass sees its current tween as done.
    for (auto& s : M().tweens) s->done = true;
    M().tweens.clear();
    M().owners.clear();
}

}  // namespace engine
