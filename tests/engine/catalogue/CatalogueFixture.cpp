/*
 * Supplies the catalogue tests with a scene builder that turns a small JSON document into root
 * objects, and with the digest helper for their index entries.
 */
#include "tests/engine/catalogue/CatalogueFixture.h"

#include <nlohmann/json.hpp>

#include "engine/crypto/Sha256.h"

namespace tilecards_test {

bool BuildTinyScene(engine::Scene& scene, const std::string& path, std::string& error,
                    const std::function<void()>& beforeCreation) {
    std::string text;
    if (!engine::ReadFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    // With exceptions turned off, malformed text gives a discarded value, which the object check
    // below rejects.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        error = path + " is not a JSON object";
        return false;
    }
    if (doc.contains("fail")) {
        error = doc["fail"].get<std::string>();
        return false;
    }
    // Create is not told which scene to use, so the target is made active for the loop and the
    // previous one is put back.
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    engine::SceneManager::SetActiveScene(&scene);
    for (const auto& name : doc.value("roots", nlohmann::json::array()))
        engine::GameObject::Create(name.get<std::string>());
    engine::SceneManager::SetActiveScene(active);
    if (beforeCreation) beforeCreation();
    return true;
}

std::string CatalogueTest::Sha(const std::string& data) { return engine::Sha256Hex(engine::BytesOf(data)).Value(); }

}  // namespace tilecards_test
