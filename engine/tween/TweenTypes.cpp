/*
 * Publishes the Ease enumeration to the reflection registry, pairing each value from 0 to
 * kEaseCount - 1 with its EaseName text.
 */
#include <utility>
#include <vector>

#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/tween/Ease.h"

namespace engine {

void RegisterTweenTypes() {
    std::vector<std::pair<std::string, long long>> names;
    for (int i = 0; i < kEaseCount; ++i) names.emplace_back(EaseName(static_cast<Ease>(i)), i);
    reflect::Registry::AddEnum(typeid(Ease), "Ease", std::move(names));
}

}  // namespace engine
