#pragma once
// Templates (prefabs): object trees described by a document, copied into a scene on demand.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

// A template document: {"root": {object}}. Loaded as an asset by address (content/<address>.json).
class Template {
public:
    std::string address;
    std::shared_ptr<const nlohmann::json> root;  // the root object's description
};

// A template named in content: either a template document, or an object of the scene used as one.
struct TemplateRef {
    std::shared_ptr<Template> asset;
    Ref<GameObject> object;
    explicit operator bool() const { return asset || object; }
};

// Builds a copy of the template under `parent` (a root of the active scene when none) with the template's
// local pose, then runs the copy's creation callbacks. Returns none, after logging an error naming the
// template, when it cannot be built.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& original, Transform* parent = nullptr);
// Copies a live object that was built from a document (its document is rebuilt, not its current state).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine
