#pragma once
// A catalogue over scratch folders: a local content folder, a remote root folder and a cache folder, and a
// scene builder that reads tiny scene documents ({"roots": ["A", "B"]}, or {"fail": "why"}).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

namespace tilecards_test {

bool BuildTinyScene(engine::Scene& scene, const std::string& path, std::string& error,
                    const std::function<void()>& beforeCreation);

class CatalogueTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Catalogue::Reset();
        engine::SceneManager::SetSceneBuilder(&BuildTinyScene);
        local = tempDir + "/content";
        remote = tempDir + "/remote";
        cache = tempDir + "/cache/catalogue";
        std::filesystem::create_directories(local);
        std::filesystem::create_directories(remote);
    }
    void TearDown() override {
        engine::Catalogue::Reset();
        EngineTest::TearDown();
    }

    static void Write(const std::string& root, const std::string& file, const std::string& data) {
        ASSERT_TRUE(engine::WriteFileAtomic(root + "/" + file, data));
    }
    static std::string Sha(const std::string& data);

    // One index entry as JSON text.
    static std::string Entry(const std::string& address, const std::string& kind, const std::string& file,
                             std::optional<size_t> size = std::nullopt, const std::string& labels = "[]",
                             const std::string& sha = "") {
        std::string e = R"({"address": ")" + address + R"(", "kind": ")" + kind + R"(", "file": ")" + file +
                        R"(", "labels": )" + labels;
        if (size) e += R"(, "size": )" + std::to_string(*size);
        if (!sha.empty()) e += R"(, "sha256": ")" + sha + "\"";
        return e + "}";
    }
    static void WriteIndex(const std::string& root, const std::vector<std::string>& entries,
                           const std::string& file = "catalogue.json", const std::string& includes = "") {
        std::string text = "{" + (includes.empty() ? "" : "\"catalogues\": " + includes + ", ") + "\"entries\": [";
        for (size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : "") + entries[i];
        Write(root, file, text + "]}");
    }

    void Configure(const std::string& remoteRoot = "") {
        engine::Catalogue::Configure({local, remoteRoot, cache});
    }

    // Steps frames until the handle is done (or about 10 s of wall time have passed).
    template <class T>
    bool Await(const engine::CatalogueHandle<T>& handle) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!handle.IsDone() && std::chrono::steady_clock::now() < until) {
            Frames(1);
            if (!handle.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return handle.IsDone();
    }

    // Initialises the catalogue, expecting success; returns the locator count.
    int Initialize() {
        auto handle = engine::Catalogue::InitializeAsync();
        EXPECT_TRUE(Await(handle));
        EXPECT_EQ(handle.Status(), engine::OperationStatus::Succeeded) << handle.OperationException().value_or("");
        int count = handle.Result().LocatorCount();
        engine::Catalogue::Release(handle);
        return count;
    }

    // Loads a text asset and releases the handle; the text, or the error report prefixed with "error: ".
    std::string LoadText(const std::string& address) {
        auto handle = engine::Catalogue::LoadTextAsync(address);
        EXPECT_TRUE(Await(handle));
        std::string out = handle.Status() == engine::OperationStatus::Succeeded
                              ? handle.Result()->Text()
                              : "error: " + handle.OperationException().value_or("(none)");
        engine::Catalogue::Release(handle);
        return out;
    }

    std::string local, remote, cache;
};

}  // namespace tilecards_test

