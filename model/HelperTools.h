#pragma once
// Static helpers: the in-place shuffle of the draw pile, pools of interface objects made from a template, and
// turning a text key into readable words.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Template.h"

class HelperTools {
public:
    // Each position from the first to the last but one swaps with a random position from itself to the end.
    // A list of 0 or 1 elements draws nothing.
    template <class List>
    static void Shuffle(List& ts) {
        const size_t n = ts.size();
        if (n < 2) return;
        for (size_t i = 0; i + 1 < n; ++i) {
            size_t j = static_cast<size_t>(engine::Random::Range(static_cast<int>(i), static_cast<int>(n)));
            auto saved = ts[i];
            ts[i] = ts[j];
            ts[j] = saved;
        }
    }

    // Makes the first `newLength` members of the pool active, creating the missing ones from `template_` under
    // `parent` (keeping the template's local pose; a new member is as active as the template), and deactivates
    // the others, which stay in the pool for reuse: the pool never shrinks. Members destroyed elsewhere are
    // dropped first; a negative length counts as 0.
    template <class T>
    static void NormalizePool(std::vector<engine::Ref<T>>& pool, const engine::TemplateRef& template_,
                              engine::Transform* parent, int newLength) {
        NormalizeComponentPool(pool, template_, parent, newLength);
    }
    template <class T>
    static void NormalizeComponentPool(std::vector<engine::Ref<T>>& pool, const engine::TemplateRef& template_,
                                       engine::Transform* parent, int newLength);

    // The key with every underscore replaced by a blank; the empty key is returned unchanged.
    static std::string Localize(std::string_view key);
};

template <class T>
void HelperTools::NormalizeComponentPool(std::vector<engine::Ref<T>>& pool, const engine::TemplateRef& template_,
                                         engine::Transform* parent, int newLength) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    std::erase_if(pool, [](const engine::Ref<T>& member) { return !member; });
    for (auto& member : pool) member->GetGameObject().SetActive(true);
    const size_t wanted = newLength > 0 ? static_cast<size_t>(newLength) : 0;
    while (pool.size() < wanted) {
        engine::GameObject* copy = engine::Instantiate(template_);
        T* component = copy ? copy->GetComponent<T>() : nullptr;
        if (!component) {
            if (copy) engine::Destroy(copy);
            engine::Log::Error("HelperTools.NormalizePool: the template makes no member of the pool");
            break;
        }
        component->GetTransform().SetParent(parent, false);
        pool.emplace_back(component);
    }
    for (size_t i = wanted; i < pool.size(); ++i) pool[i]->GetGameObject().SetActive(false);
}
