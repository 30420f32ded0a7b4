/*
 * Animates an object's height and scale through a runner component that TileMotion adds to the
 * object on first use. A started animation is queued as a Motion; the runner's Update advances the
 * queue each frame, writes the eased values to the transform, removes what has finished and then
 * calls the completions. The runner stays on the object when its queue is empty.
 */
#include "model/TileMotion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Runs the animations of its object every frame.
class TileMotionRunner : public engine::Component {
public:
    const char* TypeName() const override { return "TileMotionRunner"; }

    enum class Property { LocalY, Scale };
    struct Motion {
        Property property;
        float to;
        float duration;
        TileEase ease;
        float delay;
        std::function<void()> onComplete;
        float elapsed = 0.0f;
        bool started = false;
        float from = 0.0f;
    };

    void Add(Motion motion) { motions.push_back(std::move(motion)); }
    void Clear() { motions.clear(); }
    int Count() const { return static_cast<int>(motions.size()); }

protected:
    void Update() override {
        const float dt = engine::Time::DeltaTime();
        std::vector<std::function<void()>> completions;
        for (auto& m : motions) {
            m.elapsed += dt;
            // The start value is read when the delay is over, not when the motion is queued, so a
            // delayed motion continues from wherever earlier ones have left the property.
            if (m.elapsed < m.delay) continue;
            if (!m.started) {
                m.started = true;
                m.from = Read(m.property);
            }
            // With a delay of 0.1 s and a duration of 0.4 s, an elapsed time of 0.3 s gives t =
            // 0.5. A zero duration skips the division and ends at once.
            float t = m.duration > 0.0f ? std::min(1.0f, (m.elapsed - m.delay) / m.duration) : 1.0f;
            Write(m.property, t >= 1.0f ? m.to : m.from + (m.to - m.from) * EaseValue(m.ease, t));
            if (t >= 1.0f) {
                if (m.onComplete) completions.push_back(std::move(m.onComplete));
                // A negative duration marks the motion for the erase below; erasing here would
                // break the loop over the vector.
                m.duration = -1.0f;  // finished
            }
        }
        motions.erase(std::remove_if(motions.begin(), motions.end(), [](const Motion& m) { return m.duration < 0; }),
                      motions.end());
        // Completions run after the list is settled: one may start or cancel animations of this object.
        for (auto& done : completions) done();
    }

private:
    float Read(Property p) const {
        auto& t = GetTransform();
        // Scale is uniform, so x stands for the three axes.
        return p == Property::LocalY ? t.GetLocalPosition().y : t.GetLocalScale().x;
    }
    void Write(Property p, float value) {
        auto& t = GetTransform();
        if (p == Property::LocalY) {
            glm::vec3 pos = t.GetLocalPosition();
            pos.y = value;
            t.SetLocalPosition(pos);
        } else {
            t.SetLocalScale(glm::vec3(value));
        }
    }

    std::vector<Motion> motions;
};

TileMotionRunner& RunnerOf(engine::GameObject& object) {
    if (auto* runner = object.GetComponent<TileMotionRunner>()) return *runner;
    return *object.AddComponent<TileMotionRunner>();
}

}  // namespace

float EaseValue(TileEase ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case TileEase::Linear: return t;
        case TileEase::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case TileEase::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        // Overshoots and settles: t = 0.15 gives about 1.35, t = 0.5 about 1.016.
        case TileEase::OutElastic: {
            const float c4 = (2.0f * kPi) / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
        case TileEase::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case TileEase::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    }
    // Reached for a number cast to TileEase that matches no enumerator; it is treated as linear.
    return t;
}

void TileMotion::MoveLocalY(engine::GameObject& object, float to, float duration, TileEase ease, float delay,
                            std::function<void()> onComplete) {
    RunnerOf(object).Add({TileMotionRunner::Property::LocalY, to, duration, ease, delay, std::move(onComplete)});
}

void TileMotion::Scale(engine::GameObject& object, float to, float duration, TileEase ease, float delay,
                       std::function<void()> onComplete) {
    RunnerOf(object).Add({TileMotionRunner::Property::Scale, to, duration, ease, delay, std::move(onComplete)});
}

// Dropped motions leave the property at its current value, and their completions do not run.
void TileMotion::KillAll(engine::GameObject& object) {
    if (auto* runner = object.GetComponent<TileMotionRunner>()) runner->Clear();
}

// Motions still waiting for their delay are counted too.
int TileMotion::RunningCount(const engine::GameObject& object) {
    auto* runner = object.GetComponent<TileMotionRunner>();
    return runner ? runner->Count() : 0;
}
