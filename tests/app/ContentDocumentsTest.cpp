// Every document under the built content folder loads with every type of the program registered: assets,
// templates and scenes, each without an error in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/demo/DemoBehaviours.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/Template.h"
#include "game/GameTypes.h"
#include "sdk/SdkTypes.h"
#include "services/ServicesTypes.h"
#include "startup/StartupTypes.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// Sorts the documents with Scan, then gathers what went wrong with Errors, which reads the log
// that the base fixture captures.
class ContentDocuments : public testsupport::EngineTest {
protected:
    // The test finds asset types by name and loads scenes built from these types, so all the
    // registrations must be done before it starts; an asset of an unregistered type would stop it
    // as unknown.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterSdkTypes();
        RegisterGameTypes();
        RegisterServicesTypes();
        RegisterStartupTypes();
        app::RegisterDemoTypes();
    }

    // Documents of each kind, by address (the path under the content folder without ".json").
    struct Found {
        std::vector<std::pair<std::string, std::string>> assets;  // address, type
        // Templates are kept as addresses, but scenes and other keep the ".json" ending: a scene
        // is loaded by its path, and the rest are compared with file names.
        std::vector<std::string> templates, scenes, other;
    };
    // Sorts by shape, and the first match wins: a string "type" makes an asset even where "root"
    // is present too, then "root" makes a template, then "objects" a scene.
    Found Scan() {
        Found found;
        const fs::path root = TILECARDS_CONTENT_DIR;
        for (auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::string rel = fs::relative(entry.path(), root).string();
            // Cuts the five characters of ".json", so "cards/a.json" becomes "cards/a".
            std::string address = rel.substr(0, rel.size() - 5);
            std::string text;
            EXPECT_TRUE(engine::ReadFile(entry.path().string(), text));
            // The last argument turns exceptions off: malformed text gives a discarded value,
            // which fails the check below and ends up in other while the scan goes on.
            auto doc = nlohmann::json::parse(text, nullptr, false);
            EXPECT_FALSE(doc.is_discarded()) << rel << " is not JSON";
            if (doc.is_object() && doc.contains("type") && doc["type"].is_string())
                found.assets.emplace_back(address, doc["type"].get<std::string>());
            else if (doc.is_object() && doc.contains("root"))
                found.templates.push_back(address);
            else if (doc.is_object() && doc.contains("objects"))
                found.scenes.push_back(rel);
            else
                found.other.push_back(rel);
        }
        return found;
    }
    // Gives one message per line and an empty string when no error was logged, which is what the
    // final check compares with.
    std::string Errors() const {
        std::string all;
        for (auto& e : log->Texts(engine::LogLevel::Error)) all += e + "\n";
        return all;
    }
};

}  // namespace

TEST_F(ContentDocuments, EveryAssetTemplateAndSceneLoadsWithoutAnError) {
    Found found = Scan();
    // These lower bounds keep the test from passing with nothing checked when the folder is empty
    // or the sorting finds too little.
    EXPECT_GT(found.assets.size(), 40u);
    EXPECT_GT(found.templates.size(), 5u);
    EXPECT_GE(found.scenes.size(), 4u);

    for (auto& [address, type] : found.assets) {
        const engine::reflect::TypeInfo* info = engine::reflect::Registry::Find(type);
        // Stops the test here, because info is dereferenced below.
        ASSERT_TRUE(info) << address << ": unknown asset type " << type;
        std::string error;
        EXPECT_TRUE(engine::Assets::LoadUntyped(info->type, address, error)) << error;
    }
    for (auto& address : found.templates) {
        auto tmpl = engine::Assets::Load<engine::Template>(address);
        ASSERT_TRUE(tmpl) << address;
        engine::GameObject* copy = engine::Instantiate(*tmpl);
        EXPECT_TRUE(copy) << address << "\n" << Errors();
        if (copy) engine::Destroy(copy);
    }
    for (auto& document : found.scenes) {
        // The path serves as both the scene's name and its file, so the same string finds it again
        // after loading.
        engine::SceneManager::SetBuildScenes({{document, document}});
        engine::SceneManager::LoadScene(document);
        EXPECT_NE(engine::SceneManager::GetSceneByName(document), nullptr) << Errors();
        // Drops the scene before the next one loads, so that each is tried on its own.
        engine::Engine::Reset();
    }
    // Catches errors that were logged while the load still returned a result.
    EXPECT_EQ(Errors(), "");
    // What is left are the lists the engine reads itself (scene list, catalogue indexes, manifest, title data,
    // clip settings).
    for (auto& rel : found.other) {
        // Three lists are matched by exact path, the rest by part of their name; a document of a
        // new shape fails here until it is added.
        bool known = rel == "scenes.json" || rel == "backend/titledata.json" || rel == "hybridclr/manifest.json" ||
                     rel.find("catalogue.json") != std::string::npos || rel.ends_with(".clip.json");
        EXPECT_TRUE(known) << rel << " is a document of no known kind";
    }
}
