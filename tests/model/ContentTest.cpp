/*
 * Checks the game's own data files, then checks that faulty ones are refused with a useful
 * message. ContentTest loads the real catalogue, run settings, battles and tile templates and
 * tests the rules that tie them together, such as reverses that belong to the catalogue and
 * terrain counts that fit their boards. BadContentTest points the content directory at a temporary
 * folder, writes small documents there and loads them through the same asset calls. Its main test
 * is a table of documents, each with the text fragments that the resulting error has to contain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/ui/Text.h"
#include "model/BattleInfo.h"
#include "model/BoardLayout.h"
#include "model/EnglishLocalization.h"
#include "model/GameInfo.h"
#include "tests/model/support/ModelScene.h"

namespace {

// Listed from easiest to hardest: the difficulty test compares each battle with the one before it,
// so the order matters.
const char* kBattles[] = {"battles/Village", "battles/Valley", "battles/Castle"};

class ContentTest : public modeltest::ModelScene {};

TEST_F(ContentTest, CatalogueHoldsEveryFaceOnceWithItsReverse) {
    DataManager& catalogue = MakeCatalogue();
    // A fixed count, to be updated together with the catalogue. It is an ASSERT because the loops
    // below say little about a catalogue of the wrong size.
    ASSERT_EQ(catalogue.cardsInfo.size(), 33u);
    std::set<std::string> ids;
    std::set<const CardInfo*> faces;
    // Collected in a pass of its own, since a face's reverse may stand later in the catalogue than
    // the face itself.
    for (auto& face : catalogue.cardsInfo) faces.insert(face.get());
    std::set<ESpecialAction> actions;
    std::set<ETerrainType> terrains;
    for (auto& face : catalogue.cardsInfo) {
        ASSERT_TRUE(face);
        SCOPED_TRACE(face->id);
        // Compared in upper case because the text lookup ignores case: two identifiers differing
        // only in case would share one title and one flavour text.
        EXPECT_TRUE(ids.insert(ToUpper(face->id)).second) << "duplicate identifier";
        EXPECT_TRUE(EnglishLocalization::Contains(face->TitleKey()));
        EXPECT_TRUE(EnglishLocalization::Contains(face->FlavourTextKey()));
        ASSERT_TRUE(face->secondaryCard);
        // Looks up the object, not the identifier, so a reverse that is a separate copy of a
        // catalogued card fails here.
        EXPECT_TRUE(faces.count(face->secondaryCard.get())) << "reverse not in the catalogue";
        EXPECT_NE(face->secondaryCard, face);
        // Costs are paid in a stock, so that the face can be afforded at all.
        EXPECT_LE(static_cast<int>(face->costType), static_cast<int>(EResourceType::Army));
        // The bonus is paid as the production resource: the description must name that one.
        if (face->specialCondition != ESpecialCondition::None) {
            EXPECT_EQ(face->specialBonusType, face->productionType);
            EXPECT_GT(face->specialBonusNum, 0);
        }
        // The description promises what the play does: no face "reduces" the crown power by raising it.
        EXPECT_NE(face->productionType, EResourceType::CrownPower);
        // Turning a tile into the terrain the card is already played on would change nothing.
        if (face->specialAction == ESpecialAction::TransformTerrain) {
            EXPECT_NE(face->transformIntoTerrain, face->terrain);
        }
        actions.insert(face->specialAction);
        terrains.insert(face->terrain);
        EXPECT_TRUE(face->characterSprite);
    }
    // The sets gather what the whole catalogue uses. Five actions and seven terrains have to turn
    // up, so dropping the last card with some action or terrain fails here even if each remaining
    // face is valid.
    EXPECT_EQ(actions.size(), 5u) << "every special action is used";
    EXPECT_EQ(terrains.size(), 7u) << "every terrain has its cards";
    EXPECT_EQ(terrains.count(ETerrainType::None), 0u);
}

TEST_F(ContentTest, RunSettingsStartFromCataloguedCards) {
    DataManager& catalogue = MakeCatalogue();
    auto game = engine::Assets::Load<GameInfo>("model/GameInfo");
    ASSERT_TRUE(game);
    int copies = 0;
    for (auto& [face, count] : game->startingHand) {
        ASSERT_TRUE(face);
        // Again a match by object: the card loaded through the run settings has to be the very one
        // the catalogue holds.
        EXPECT_NE(std::find(catalogue.cardsInfo.begin(), catalogue.cardsInfo.end(), face), catalogue.cardsInfo.end())
            << face->id;
        EXPECT_GE(count, 1);
        copies += count;
    }
    // Strictly more copies than a hand holds, so at least one card is left over once the first
    // hand is dealt.
    EXPECT_GT(copies, game->numberOfCardsInHand);
    EXPECT_GE(game->tileCooldown, 1);
    EXPECT_EQ(game->maxPercentOfResourceIncomeFromTotalPower, 50);
}

TEST_F(ContentTest, BattlesRiseInDifficultyAndTheirTerrainsFitTheirBoards) {
    // Starting at 0 also requires the first battle's authority to be positive; each later battle
    // must exceed the one before.
    int previousAuthority = 0;
    std::set<ETerrainType> placed;
    for (const char* address : kBattles) {
        SCOPED_TRACE(address);
        auto battle = engine::Assets::Load<BattleInfo>(address);
        ASSERT_TRUE(battle);
        EXPECT_GT(battle->startingCrownAuthority, previousAuthority);
        previousAuthority = battle->startingCrownAuthority;
        const auto& points = battle->crownAuthorityBreakingPoints;
        EXPECT_FALSE(points.empty());
        for (size_t i = 0; i < points.size(); ++i) {
            // The first point is measured against the starting authority and each later one
            // against its predecessor. With an authority of 20, the points 15 and 8 pass, while 15
            // and 15 fail because equal neighbours do not descend.
            EXPECT_LT(points[i], i ? points[i - 1] : battle->startingCrownAuthority) << "breaking points descend";
            EXPECT_GT(points[i], 0);
        }
        for (auto& [terrain, count] : battle->amountOfTerrains) placed.insert(terrain);
        // Placement is random and an unlucky early cell can block later ones, so one successful
        // board proves little. Each battle is laid out with 200 fixed seeds, which keeps a failure
        // repeatable. The boards are discarded; a terrain left out shows up as a log line.
        for (int seed = 1; seed <= 200; ++seed) {
            engine::Random::InitState(seed);
            BoardLayout::GenerateLevel(*battle);
        }
        EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate"), 0u);
    }
    // Terrain values 1 to 6 must each occur in at least one battle; value 0 is not required here.
    for (int t = 1; t <= 6; ++t) EXPECT_TRUE(placed.count(static_cast<ETerrainType>(t))) << t;
}

TEST_F(ContentTest, EveryTerrainHasATileTemplateOfThatTerrainWithACaption) {
    GameBoard& board = MakeBoard();
    ASSERT_GE(board.tilePrefabs.size(), 7u);
    // The position in tilePrefabs is the terrain's enum value, so reordering either one without
    // the other fails the TerrainType check.
    for (int t = 0; t < 7; ++t) {
        const auto* prefab = board.tilePrefabs.At(t);
        ASSERT_TRUE(prefab && *prefab);
        engine::GameObject* tile = engine::Instantiate(*prefab);
        ASSERT_TRUE(tile);
        auto* display = tile->GetComponent<TileDisplay>();
        ASSERT_TRUE(display);
        EXPECT_EQ(display->TerrainType(), static_cast<ETerrainType>(t));
        // Locking gives the caption something to show, which proves that the template has a label
        // wired to the display. One turn reads as the time icon followed by 1.
        display->LockTile(1);
        ASSERT_TRUE(display->CooldownText());
        EXPECT_EQ(display->CooldownText()->text, "<sprite name=time>1");
    }
    EXPECT_TRUE(log->Lines().empty());
}

// Works on a content folder of its own, holding a few valid pieces and one card with a missing
// picture, so that the documents under test can refer to them.
class BadContentTest : public modeltest::ModelScene {
protected:
    void SetUp() override {
        // The base set-up has to run first: tempDir is used right after it, and the content
        // directory set below must be the one that stays in force.
        ModelScene::SetUp();
        dir = tempDir + "/content";
        engine::Paths::SetContentDir(dir);
        Write("t/Meadow", R"({"root": {"components": [{"type": "TileDisplay"}]}})");
        // Nothing creates s/gone, so this card fails on its picture. The catalogue case uses it to
        // see an error pass from a referenced document up to the one naming it.
        Write("c/Face", R"({"type": "CardInfo", "id": "FACE", "characterSprite": "s/gone"})");
        std::filesystem::create_directories(dir + "/s");
        // A real image under the name s/icon, so that sprite references in the test documents can
        // resolve.
        std::filesystem::copy_file(std::string(TILECARDS_CONTENT_DIR) + "/sprites/icons/food.png", dir + "/s/icon.png");
    }
    // Takes an address without its extension, creates the folders it needs and replaces an earlier
    // file of that name. The stream is a temporary, closed at the end of its statement, so the
    // text is on disk before a load follows.
    void Write(const std::string& address, const std::string& text) {
        std::filesystem::path path = dir + "/" + address + ".json";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // A complete card face, with the field `without` left out and `extra` fields added.
    static std::string Card(const std::string& without = "", const std::string& extra = "") {
        const std::vector<std::pair<std::string, std::string>> fields = {
            {"characterSprite", R"("s/icon")"}, {"id", R"("FULL")"},       {"terrain", R"("Forest")"},
            {"rarity", R"("Common")"},          {"costNum", "1"},           {"costType", R"("Gold")"},
            {"productionNum", "2"},             {"productionType", R"("Food")"}};
        std::string text = R"({"type": "CardInfo")";
        // Leaving a field out and passing it again in `extra` replaces it: Card("costNum",
        // "\"costNum\": -3") has one costNum, of -3. An empty `without` matches no field, so the
        // card keeps them all.
        for (auto& [name, value] : fields)
            if (name != without) text += ", \"" + name + "\": " + value;
        if (!extra.empty()) text += ", " + extra;
        return text + "}";
    }
    std::string dir;
};

// The control for the cases built with Card: since the unchanged card loads, their errors come
// from the field that was left out or added.
TEST_F(BadContentTest, ACompleteCardFaceLoads) {
    Write("c/Full", Card());
    std::string error;
    auto face = engine::Assets::Load<CardInfo>("c/Full", &error);
    ASSERT_TRUE(face) << error;
    EXPECT_EQ(face->productionNum, 2);
}

// The fragments name the file, the field and often the value or the allowed range, so that whoever
// edits the data can find the mistake from the message alone.
TEST_F(BadContentTest, OutOfRangeDataIsALoadErrorNamingTheDocument) {
    struct Case {
        // `isTemplate` marks documents that describe objects with components; the others are
        // loaded as plain data assets. Each fragment must occur somewhere in the error, in any
        // order.
        const char* name;
        std::string document;
        bool isTemplate;
        std::vector<std::string> fragments;
    };
    // The starting hand cases refer to this card, so their error comes from the count and not from
    // a card that fails to load.
    Write("c/Full", Card());
    // Lists that are too short stop one entry early: four resource icons where five are needed,
    // six tile templates for seven terrains. The board of width 9 lies just past its limit of 8.
    // The short CardInfo rows also lack required fields such as costType, yet the error still has
    // to name the None terrain, so changing the order of checks in the loader can fail them.
    const Case cases[] = {
        {"negative board size", R"({"type": "BattleInfo", "boardDimension": [-1, 5]})", false,
         {"bad.json", "boardDimension", "out of range"}},
        {"unknown terrain", R"({"type": "BattleInfo", "amountOfTerrains": [{"value1": "Swamp", "value2": 2}]})",
         false, {"bad.json", "amountOfTerrains", "Swamp"}},
        {"resource icons missing one",
         R"({"root": {"components": [{"type": "DataManager",
            "resourceIcons": ["s/icon", "s/icon", "s/icon", "s/icon"]}]}})", true,
         {"bad.json", "resourceIcons", "needs an entry"}},
        {"terrain without a tile template",
         R"({"root": {"components": [{"type": "GameBoard", "tilePrefabs":
            ["t/Meadow", "t/Meadow", "t/Meadow", "t/Meadow", "t/Meadow", "t/Meadow"]}]}})",
         true, {"bad.json", "tilePrefabs", "needs an entry"}},
        {"empty sprite", R"({"root": {"components": [{"type": "DataManager",
            "resourceIcons": ["s/icon", "s/icon", "", "s/icon", "s/icon"]}]}})", true, {"bad.json", "resourceIcons[2]"}},
        {"missing sprite file", R"({"root": {"components": [{"type": "DataManager",
            "resourceIcons": ["s/icon", "s/missing", "s/icon", "s/icon", "s/icon"]}]}})", true,
         {"bad.json", "resourceIcons[1]", "s/missing.png"}},
        {"card face with a missing picture", R"({"root": {"components": [{"type": "DataManager",
            "cardsInfo": ["c/Face"]}]}})", true, {"bad.json", "cardsInfo[0]", "Face.json", "characterSprite", "s/gone.png"}},
        {"negative hand", R"({"type": "GameInfo", "numberOfCardsInHand": -2})", false,
         {"bad.json", "numberOfCardsInHand"}},
        // Terrains and starting cards the model could not use: no tile to place, no card to deal.
        {"battle placing the terrain without a tile",
         R"({"type": "BattleInfo", "amountOfTerrains": [{"value1": "Lake", "value2": 2}, {"value1": "None", "value2": 1}]})",
         false, {"bad.json", "amountOfTerrains", "entry [1]", "None"}},
        {"card turning a tile into the terrain without a tile",
         R"({"type": "CardInfo", "id": "X", "specialAction": "TransformTerrain", "transformIntoTerrain": "None"})",
         false, {"bad.json", "transformIntoTerrain", "None"}},
        {"card played on the terrain without a tile", R"({"type": "CardInfo", "id": "X", "terrain": "None"})", false,
         {"bad.json", "terrain", "None"}},
        {"card counting the terrain without a tile",
         R"({"type": "CardInfo", "id": "X", "specialCondition": "HasTerrain", "specialTerrainType": "None"})", false,
         {"bad.json", "specialTerrainType", "None"}},
        {"starting entry naming no card",
         R"({"type": "GameInfo", "startingHand": [{"value1": null, "value2": 2}]})", false,
         {"bad.json", "startingHand", "entry [0]", "names no card"}},
        {"starting entry leaving the card out", R"({"type": "GameInfo", "startingHand": [{"value2": 3}]})", false,
         {"bad.json", "startingHand", "entry [0]", "names no card"}},
        // Numbers outside what the game can show and play: the document, the field and the value are named.
        {"production near the integer limit", Card("productionNum", R"("productionNum": 2147483647)"), false,
         {"bad.json", "productionNum", "2147483647", "out of range", "between 0 and 99"}},
        {"negative cost", Card("costNum", R"("costNum": -3)"), false, {"bad.json", "costNum", "-3"}},
        {"bonus over the amount bound", Card("", R"("specialCondition": "ForEachTerrain", "specialTerrainType": "Forest",
            "specialBonusType": "Food", "specialBonusNum": 100)"), false, {"bad.json", "specialBonusNum", "100"}},
        {"starting hand of a hundred million copies",
         R"({"type": "GameInfo", "startingHand": [{"value1": "c/Full", "value2": 100000000}]})", false,
         {"bad.json", "startingHand[0].value2", "100000000", "between 0 and 50"}},
        {"negative starting count", R"({"type": "GameInfo", "startingHand": [{"value1": "c/Full", "value2": -1}]})",
         false, {"bad.json", "startingHand[0].value2", "-1"}},
        {"starting food of a million", R"({"type": "GameInfo", "startingFood": 1000000})", false,
         {"bad.json", "startingFood", "1000000"}},
        {"negative terrain count", R"({"type": "BattleInfo", "amountOfTerrains": [{"value1": "Lake", "value2": -4}]})",
         false, {"bad.json", "amountOfTerrains[0].value2", "-4"}},
        {"board larger than the camera frames", R"({"type": "BattleInfo", "boardDimension": [9, 5]})", false,
         {"bad.json", "boardDimension", "9", "between 1 and 8"}},
        {"authority near the integer limit", R"({"type": "BattleInfo", "startingCrownAuthority": 2147483647})", false,
         {"bad.json", "startingCrownAuthority", "2147483647"}},
        {"breaking point over the amount bound", R"({"type": "BattleInfo", "crownAuthorityBreakingPoints": [8, 400]})",
         false, {"bad.json", "crownAuthorityBreakingPoints", "400"}},
        {"growth every thousand turns", R"({"type": "BattleInfo", "crownPowerGrowthDuration": 1000})", false,
         {"bad.json", "crownPowerGrowthDuration", "1000"}},
        // Fields without a default: leaving them out is refused rather than read as Meadow, Food or 0.
        {"card with no terrain", Card("terrain"), false, {"bad.json", "terrain", "missing"}},
        {"card with no cost type", Card("costType"), false, {"bad.json", "costType", "missing"}},
        {"card with no identifier", Card("id"), false, {"bad.json", "id", "missing"}},
        {"bonus naming no terrain", Card("", R"("specialCondition": "HasTerrain", "specialBonusNum": 1,
            "specialBonusType": "Food")"), false, {"bad.json", "specialTerrainType", "missing", "specialCondition"}},
        {"transformation naming no terrain", Card("", R"("specialAction": "TransformTerrain")"), false,
         {"bad.json", "transformIntoTerrain", "missing"}},
        {"terrain entry without its count", R"({"type": "BattleInfo", "amountOfTerrains": [{"value1": "Lake"}]})",
         false, {"bad.json", "amountOfTerrains[0].value2", "missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same address, so a cached asset from an earlier round must not
        // answer for the new document. The log is cleared as well, because template cases expect
        // exactly one line.
        engine::Assets::ClearCache();
        log->Clear();
        Write("bad", c.document);
        std::string error;
        if (c.isTemplate) {
            // A template loads even with bad component data, since the fields are checked when it
            // is instantiated. The failure then appears as a null object and one logged line,
            // which takes the place of the load error for the fragment check below.
            auto tmpl = engine::Assets::Load<engine::Template>("bad", &error);
            ASSERT_TRUE(tmpl) << error;
            EXPECT_EQ(engine::Instantiate(*tmpl), nullptr);
            ASSERT_EQ(log->Lines().size(), 1u);
            error = log->Lines()[0].text;
        } else if (c.document.find("GameInfo") != std::string::npos) {
            EXPECT_FALSE(engine::Assets::Load<GameInfo>("bad", &error));
        } else if (c.document.find("CardInfo") != std::string::npos) {
            EXPECT_FALSE(engine::Assets::Load<CardInfo>("bad", &error));
        } else {
            EXPECT_FALSE(engine::Assets::Load<BattleInfo>("bad", &error));
        }
        for (const auto& fragment : c.fragments) EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }
}

}  // namespace
