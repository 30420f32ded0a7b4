/*
 * Checks the authored pictures against the code that asks for them, loading the real content
 * through the asset system. One test walks the catalogue's icon and background tables and the card
 * documents on disk. The other gathers inline sprite names from card descriptions, resource and
 * terrain values and a locked tile's caption, then looks each one up in the default sprite table.
 * Both stop at the first sprite that is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/render/SpriteTable.h"
#include "engine/ui/Text.h"
#include "tests/model/support/ModelScene.h"

namespace {

class SpriteContentTest : public modeltest::ModelScene {
protected:
    // The authored catalogue, or none with a failure naming the load error (a sprite that cannot be loaded
    // fails the whole document).
    DataManager* LoadCatalogue() {
        auto tmpl = engine::Assets::Load<engine::Template>("model/DataManager");
        engine::GameObject* object = tmpl ? engine::Instantiate(*tmpl) : nullptr;
        if (!object) {
            // ADD_FAILURE records the error and goes on; a fatal ASSERT cannot be used in a
            // function that returns a value. The caller therefore has to check for null.
            ADD_FAILURE() << "the catalogue did not load: " << (log->Lines().empty() ? "" : log->Lines()[0].text);
            return nullptr;
        }
        return object->GetComponent<DataManager>();
    }
    // Every inline sprite name in a rich text.
    static void CollectInlineNames(const std::string& text, std::set<std::string>& names) {
        // The group takes what stands between the equals sign and the closing bracket, so the
        // forest caption gives just forest. Repeats fall together in the set.
        static const std::regex tag("<sprite name=([^>]*)>");
        for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) names.insert((*it)[1]);
    }
};

TEST_F(SpriteContentTest, TheCatalogueAndEveryCardFaceHaveTheirSpritesLoaded) {
    DataManager* loaded = LoadCatalogue();
    ASSERT_TRUE(loaded);
    DataManager& catalogue = *loaded;
    // entries refers to the catalogue's own vectors, and required is one sprite per enum value.
    struct Table {
        const char* name;
        const std::vector<SpriteRef>& entries;
        size_t required;
        bool square;
    };
    const Table tables[] = {
        {"resourceIcons", catalogue.resourceIcons.entries, kResourceTypeCount, true},
        {"terrainIcons", catalogue.terrainIcons.entries, kTerrainTypeCount, true},
        {"commonBackgrounds", catalogue.commonBackgrounds.entries, kTerrainTypeCount, false},
        {"rareBackgrounds", catalogue.rareBackgrounds.entries, kTerrainTypeCount, false},
    };
    // Backgrounds of one size, so that every card face is laid out alike.
    std::set<std::pair<int, int>> backgroundSizes;
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        ASSERT_EQ(table.entries.size(), table.required);
        for (const SpriteRef& sprite : table.entries) {
            ASSERT_TRUE(sprite);
            SCOPED_TRACE(sprite->name);
            EXPECT_GT(sprite->Width(), 0);
            if (table.square) {
                EXPECT_EQ(sprite->Width(), sprite->Height());
            } else {
                backgroundSizes.insert({sprite->Width(), sprite->Height()});
            }
        }
    }
    // One size across the common and rare tables together, not one for each.
    EXPECT_EQ(backgroundSizes.size(), 1u);
    std::set<const engine::Sprite*> distinct;
    for (const Table& table : tables)
        for (const SpriteRef& sprite : table.entries) distinct.insert(sprite.get());
    // Resource icons plus three tables of terrain size. Comparing pointers also finds a sprite
    // shared between two tables.
    EXPECT_EQ(distinct.size(), size_t(kResourceTypeCount + 3 * kTerrainTypeCount)) << "a table repeats a sprite";

    // Every face document on disk, not only those the catalogue names.
    std::set<const engine::Sprite*> pictures;
    int faces = 0;
    // The listing is not recursive and comes in no fixed order, which neither the count nor the
    // set depends on.
    for (const auto& file : std::filesystem::directory_iterator(std::string(TILECARDS_CONTENT_DIR) + "/cards")) {
        if (file.path().extension() != ".json") continue;
        std::string address = "cards/" + file.path().stem().string();
        SCOPED_TRACE(address);
        std::string error;
        auto face = engine::Assets::Load<CardInfo>(address, &error);
        ASSERT_TRUE(face) << error;
        ASSERT_TRUE(face->characterSprite);
        EXPECT_GT(face->characterSprite->Width(), 0);
        pictures.insert(face->characterSprite.get());
        ++faces;
    }
    // A fixed count, to be changed with each card file added or removed. It also fails on an empty
    // folder, where the loop would check nothing.
    EXPECT_EQ(faces, 33);
    EXPECT_EQ(pictures.size(), size_t(faces)) << "every face has a picture of its own";
}

TEST_F(SpriteContentTest, TheDefaultSpriteTableHoldsEveryInlineSpriteTheTextsName) {
    std::set<std::string> names;
    DataManager* catalogue = LoadCatalogue();
    ASSERT_TRUE(catalogue);
    for (const CardInfoPtr& face : catalogue->cardsInfo) CollectInlineNames(face->GetDescription(), names);
    // Resource and terrain tooltips and the interface's stat lines name every value of these by its sprite.
    for (int v = 0; v < kResourceTypeCount; ++v) names.insert(SpriteName(static_cast<EResourceType>(v)));
    for (int v = 0; v < kTerrainTypeCount; ++v) names.insert(SpriteName(static_cast<ETerrainType>(v)));
    GameBoard& board = MakeBoard();
    engine::GameObject* tile = engine::Instantiate(*board.tilePrefabs.At(0));
    ASSERT_TRUE(tile);
    auto* display = tile->GetComponent<TileDisplay>();
    // Locked first so that the caption has a cooldown to show when its names are collected.
    display->LockTile(3);
    ASSERT_TRUE(display->CooldownText());
    CollectInlineNames(display->CooldownText()->text, names);
    // Without this check, texts that came back empty would leave just the enum names, and the
    // lookups could still pass.
    ASSERT_TRUE(names.count("time") && names.count("card")) << "the descriptions and the caption were read";

    // Drops a table an earlier test may have set, so that Default() has to supply its own. The
    // last line clears it again for the tests that follow.
    engine::SpriteTable::SetDefault(nullptr);
    std::shared_ptr<engine::SpriteTable> table = engine::SpriteTable::Default();
    for (const std::string& name : names) {
        engine::Sprite* sprite = table->Find(name);
        ASSERT_TRUE(sprite) << "no inline sprite \"" << name << "\"";
        EXPECT_GT(sprite->Width(), 0) << name;
    }
    EXPECT_TRUE(log->Lines().empty());
    engine::SpriteTable::SetDefault(nullptr);
}

}  // namespace
