/*
 * Checks how a PNG in a temporary content directory becomes a sprite through the asset cache, with
 * an optional JSON sidecar beside it and a default table that finds sprites by name. SetUp writes
 * one small image and points the content paths at it; the tests add or replace files and then load
 * by address. The asset cache and the default table are shared beyond a single test, so both are
 * cleared around the code that depends on them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Paths.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteTable.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class SpriteAssets : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterEngineTypes();
        content = tempDir + "/content";
        std::filesystem::create_directories(content + "/sprites");
        Paths::SetContentDir(content);
        // The cache is static, so a sprite loaded under the same address by an earlier test could
        // otherwise be returned in place of this directory's file.
        Assets::ClearCache();
        // A 3 x 2 image: red top row, blue bottom row, the last pixel transparent.
        PixelImage image{3, 2, {}};
        for (int i = 0; i < 6; ++i) {
            bool top = i < 3;
            // Pixels are appended row by row from the top: index 0 is (255, 0, 0, 255) and index 5
            // is (0, 0, 255, 0), so the first and last pixel together show the row order and the
            // alpha.
            image.rgba.insert(image.rgba.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), uint8_t(i == 5 ? 0 : 255)});
        }
        std::string error;
        ASSERT_TRUE(SavePng(image, content + "/sprites/flag.png", error)) << error;
    }
    void TearDown() override {
        Assets::ClearCache();
        EngineTest::TearDown();
    }
    // The temporary stream is destroyed at the end of the statement, so the file is closed when
    // Write returns and can be loaded at once.
    void Write(const std::string& name, const std::string& text) { std::ofstream(content + "/" + name) << text; }

    std::string content;
};

}  // namespace

TEST_F(SpriteAssets, APngLoadsByAddressWithItsPixelsRowsFromTheTop) {
    std::string error;
    auto sprite = Assets::Load<Sprite>("sprites/flag", &error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->Width(), 3);
    EXPECT_EQ(sprite->Height(), 2);
    EXPECT_EQ(sprite->name, "sprites/flag");
    EXPECT_EQ(sprite->pivot, glm::vec2(0.5f, 0.5f));
    const auto& px = sprite->Pixels();
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(px.end() - 4, px.end()), (std::vector<uint8_t>{0, 0, 255, 0}));
    EXPECT_EQ(Assets::Load<Sprite>("sprites/flag").get(), sprite.get());  // cached
}

TEST_F(SpriteAssets, ASidecarSetsThePivotAndWorldSize) {
    Write("sprites/flag.sprite.json", R"({"type": "SpriteSettings", "pivot": [0.5, 0], "pixelsPerUnit": 32})");
    std::string error;
    auto sprite = Assets::Load<Sprite>("sprites/flag", &error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->pivot, glm::vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 32);
}

TEST_F(SpriteAssets, ProblemsAreErrorsThatNameTheFileOrField) {
    struct Case {
        const char* sidecar;  // none: no sidecar
        const char* address;
        const char* fragment;
    };
    const Case cases[] = {
        {nullptr, "sprites/missing", "sprites/missing.png"},
        {nullptr, "../flag", "not a valid asset address"},
        {R"({"type": "SpriteSettings", "pivot": [1]})", "sprites/flag", "pivot"},
        {R"({"type": "SpriteSettings", "pixelsPerUnit": 0})", "sprites/flag", "pixelsPerUnit"},
        {R"({"type": "SpriteSettings", "tint": 1})", "sprites/flag", "tint"},
        {"not json", "sprites/flag", "flag.sprite.json"},
    };
    for (const Case& c : cases) {
        // Four cases share the address sprites/flag, so neither a cached sprite nor the sidecar of
        // the case before may decide the result.
        Assets::ClearCache();
        std::filesystem::remove(content + "/sprites/flag.sprite.json");
        if (c.sidecar) Write("sprites/flag.sprite.json", c.sidecar);
        std::string error;
        EXPECT_FALSE(Assets::Load<Sprite>(c.address, &error)) << c.address;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    Write("sprites/broken.png", "not a png");
    std::string error;
    EXPECT_FALSE(Assets::Load<Sprite>("sprites/broken", &error));
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
}

TEST_F(SpriteAssets, TheDefaultSpriteTableComesFromContentAndSurvivesACacheClear) {
    // Dropping the default makes the next Default() look in the content directory again. Without a
    // table file both lookups give null, and they log one error between them.
    SpriteTable::SetDefault(nullptr);
    EXPECT_EQ(SpriteTable::Default()->Find("flag"), nullptr);
    EXPECT_EQ(SpriteTable::Default()->Find("flag"), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error, "sprite table"), 1u);

    Write("sprites/SpriteTable.json",
          R"({"type": "SpriteTable", "sprites": [{"name": "flag", "sprite": "sprites/flag"}]})");
    SpriteTable::SetDefault(nullptr);
    Sprite* flag = SpriteTable::Default()->Find("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Width(), 3);
    Assets::ClearCache();
    EXPECT_NE(SpriteTable::Default()->Find("flag"), nullptr);
    // Leaves no table from this temporary directory for a later test.
    SpriteTable::SetDefault(nullptr);
}
