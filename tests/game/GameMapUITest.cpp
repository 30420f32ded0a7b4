/*
 * Drives a mission map through simulated mouse and touch input and checks which spots show, which
 * one takes a click and what is reported back. The MissionMap tests build the map in code:
 * Show(index) turns spots on or off and stores a callback, a button press goes on to the spot's
 * OnClick, and accepted spots are collected in clicked. A recording sound player tells whether a
 * click was heard as well as counted. The MapDocuments tests write small JSON documents into a
 * temporary content folder and load them as a scene, so the folder and its files have to exist
 * before the load.
 */
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/reflect/Assets.h"
#include "game/GameMapUI.h"
#include "tests/game/ScreenFixture.h"

namespace {

class MissionMap : public screentest::ScreenTest {
protected:
    // A map of six spots in a row, each with its button, its caption and its line object (beside it, not under it).
    void SetUp() override {
        ScreenTest::SetUp();
        sound = MakeSoundPlayer();
        engine::GameObject* go = FullScreen("Map");
        // The map stays inactive while its components are added and its fields filled in, and Show
        // turns it on. A test that calls no Show has to activate it by itself.
        go->SetActive(false);
        map = go->AddComponent<GameMapUI>();
        map->canvasGroup = go->AddComponent<engine::CanvasGroup>();
        for (int i = 0; i < 6; ++i) {
            // The centres run from -300 to 300 in steps of 120, which is the width MakeButton
            // gives, so neighbouring buttons touch but do not overlap. A button reaches 30 below
            // its centre and the line object starts 80 below it, so a click at a spot's centre
            // meets nothing but the button.
            glm::vec2 at{-300.0f + 120.0f * i, 0};
            lines.push_back(&Panel("Line" + std::to_string(i), at + glm::vec2(0, -100), {40, 40}, &go->GetTransform(), false)
                                 ->GetGameObject());
            engine::Button* button = MakeButton("Spot" + std::to_string(i), at, &go->GetTransform());
            auto* spot = button->GetGameObject().AddComponent<MapSpotUI>();
            spot->button = button;
            spot->caption = MakeLabel("Caption", &button->GetTransform());
            spot->crossLine = lines.back();
            // The button only forwards to OnClick. Tests can therefore call OnClick directly to
            // check the spot's own guard without the button's interactable state in the way.
            button->onClick.AddListener([spot] { spot->OnClick(); });
            map->mapSpots.emplace_back(spot);
        }
    }
    MapSpotUI* Spot(int i) const { return map->mapSpots[size_t(i)].Get(); }
    void Show(int index) {
        // Every accepted click is appended, also across several calls of Show, so the tests can
        // check both the order and the number of clicks.
        map->Show(index, [this](MapSpotUI* spot) { clicked.push_back(spot); });
    }

    screentest::HeardPlayer* sound = nullptr;
    GameMapUI* map = nullptr;
    // Index i belongs to spot i; the tests rely on this when they compare a line's visibility with
    // its spot's.
    std::vector<engine::GameObject*> lines;
    std::vector<MapSpotUI*> clicked;
};

// With index 2, spots 0 and 1 vanish together with their lines, spots 2 to 5 are visible, and only
// spot 2 has an interactable button and a caption.
TEST_F(MissionMap, SpotsFromTheMissionIndexOnAreShownAndOnlyTheCurrentOneIsClickable) {
    Show(2);
    EXPECT_TRUE(map->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(map->canvasGroup->alpha, 1.0f);
    EXPECT_EQ(SoundManager::CurrentMusicSound(), SoundPlayer::MusicEntry(GameMapUI::MapMusic));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        MapSpotUI* spot = Spot(i);
        EXPECT_EQ(spot->GetGameObject().ActiveSelf(), i >= 2);
        EXPECT_EQ(lines[size_t(i)]->ActiveSelf(), i >= 2);
        EXPECT_EQ(spot->button->GetInteractable(), i == 2);
        EXPECT_EQ(spot->caption->GetGameObject().ActiveSelf(), i == 2);
        EXPECT_EQ(spot->caption->IsEnabled(), i == 2);
    }

    // Spots 3 and 4 are visible but not interactable, and spot 0 is hidden. None of them may call
    // back, and none may play the click sound either.
    for (int i : {3, 4, 0}) Click(*Spot(i)->button);
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(sound->heard.empty());
    Click(*Spot(2)->button);
    ASSERT_EQ(clicked, std::vector<MapSpotUI*>{Spot(2)});
    EXPECT_EQ(sound->heard, std::vector<ESfxType>{ESfxType::Click});
}

TEST_F(MissionMap, OnATouchScreenATapOnTheCurrentSpotCounts) {
    engine::Input::SetTouchSupported(true);
    Show(3);
    // The later spot is tapped first: it is visible, so an empty list shows that the tap was
    // refused and not that it missed a hidden object.
    TapAt(CenterOf(dynamic_cast<engine::RectTransform*>(&Spot(4)->GetTransform())));
    EXPECT_TRUE(clicked.empty());
    TapAt(CenterOf(dynamic_cast<engine::RectTransform*>(&Spot(3)->GetTransform())));
    EXPECT_EQ(clicked, std::vector<MapSpotUI*>{Spot(3)});
}

TEST_F(MissionMap, AShownAgainMapMovesTheCurrentSpotOn) {
    Show(0);
    // There is no Hide in between: a second Show has to turn off the spot and the line that the
    // first one left on.
    Show(1);
    EXPECT_FALSE(Spot(0)->GetGameObject().ActiveSelf());
    EXPECT_FALSE(lines[0]->ActiveSelf());
    Click(*Spot(1)->button);
    EXPECT_EQ(clicked, std::vector<MapSpotUI*>{Spot(1)});
}

TEST_F(MissionMap, AnIndexPastTheLastSpotHidesEverySpot) {
    // The last index is 5, so no spot satisfies i >= 6. The index is accepted and simply leaves
    // nothing to click.
    Show(6);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Spot(i)->GetGameObject().ActiveSelf());
}

// A battle spot fades the map out; a second click during that fade must start nothing.
TEST_F(MissionMap, TheCurrentSpotTakesNoClickWhileTheMapFades) {
    Show(1);
    // The fade has only begun here, and no frame has run yet when the click below starts.
    map->Hide(true, nullptr);
    Click(*Spot(1)->button);
    EXPECT_TRUE(clicked.empty());
    // This bypasses the button, so a non-interactable button alone would not be enough: OnClick
    // itself has to refuse while the map fades or is hidden.
    Spot(1)->OnClick();  // also when reached by another wiring
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(sound->heard.empty());
    RunFor(0.5);
    Spot(1)->OnClick();  // the map is hidden
    EXPECT_TRUE(clicked.empty());

    // The first argument is not a mission index here. The spot and the callback set by Show(1)
    // stay in force, which is why the click after the fade still lands in clicked.
    map->Show(true, nullptr);  // fading in
    Spot(1)->OnClick();
    EXPECT_TRUE(clicked.empty());
    RunFor(0.5);
    Click(*Spot(1)->button);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(MissionMap, AClickHandledInTheFrameTheMapAppearsInIsNotTheMaps) {
    // Pressed and released before the map could be seen: the map appears, and the next frame handles the click.
    const glm::vec2 spot = CenterOf(dynamic_cast<engine::RectTransform*>(&Spot(0)->GetTransform()));
    engine::Input::SetMousePosition(spot);
    // The pointer already rests on the spot while the map is inactive, so the later press needs no
    // movement to be over it.
    Frames(1);
    Show(0);
    // Press and release come without a frame between them, so both are handled in the one frame
    // that follows Show.
    engine::Input::PressMouse();
    engine::Input::ReleaseMouse();
    Frames(1);
    EXPECT_TRUE(clicked.empty());
    Click(*Spot(0)->button);  // once the map is on screen
    EXPECT_EQ(clicked.size(), 1u);
}

// The map is activated without Show, so the spot never becomes the current one. Setting its
// callback by hand is not enough for a click to be reported, yet the sound is heard.
TEST_F(MissionMap, ASpotClickedBeforeItsInitOnlyPlaysTheClickSound) {
    map->GetGameObject().SetActive(true);
    Spot(0)->onClickCallback = [this](MapSpotUI* spot) { clicked.push_back(spot); };
    Click(*Spot(0)->button);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(sound->heard, std::vector<ESfxType>{ESfxType::Click});
}

TEST_F(MissionMap, AMissingSoundPlayerIsLoggedOnceAndTheClickStillCounts) {
    engine::Destroy(&sound->GetGameObject());
    Frames(1);
    Show(0);
    // Both the second Show and the second click run into the missing player again; each component
    // must still log its own error just once. The count of 2 shows that an accepted click does not
    // use up the spot.
    Show(0);
    Click(*Spot(0)->button);
    Click(*Spot(0)->button);
    EXPECT_EQ(clicked.size(), 2u);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "GameMapUI on \"Map\": no sound player"), 1u);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "MapSpotUI on \"Spot0\": no sound player"), 1u);
}

// The amounts are summed without clamping: 2 + 0 + 1 gives 3, and 3 + -1 gives 2. A spot without
// rewards totals 0.
TEST(MapSpotRewards, TotalCardsAddsTheAmountsAsTheyStand) {
    auto entry = [](int amount) {
        CardReward r;
        r.amountOfCards = amount;
        return r;
    };
    MapSpotUI spot;
    EXPECT_EQ(spot.TotalCards(), 0);
    spot.reward = {entry(2), entry(0), entry(1)};
    EXPECT_EQ(spot.TotalCards(), 3);
    spot.reward = {entry(3), entry(-1)};
    EXPECT_EQ(spot.TotalCards(), 2);
}

class MapDocuments : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // LoadSceneText uses the same folder, so the documents written here and the scene that
        // names them are found under one content root.
        content = tempDir + "/content";
        std::filesystem::create_directories(content + "/maps");
        engine::Paths::SetContentDir(content);
    }
    // The address has no extension, as in the documents' references. A stream creates no
    // directories, so the address's folder must exist already; the temporary stream closes the
    // file at the end of the statement, before anything reads it.
    void Write(const std::string& address, const std::string& text) {
        std::ofstream(content + "/" + address + ".json") << text;
    }
    std::string content;
};

// The map's spots come from a document of their own: another document brings another map.
TEST_F(MapDocuments, TheSpotsDocumentGivesTheMissionsInOrderAlsoToAMapThatStartsHidden) {
    // Line1 carries no MapSpotUI, so it is no mission although it comes first among the children;
    // the second spot refers to it by name as its crossLine.
    Write("maps/Spots", R"({"root": {"name": "Spots", "rect": {}, "children": [
        {"name": "Line1", "rect": {}},
        {"name": "First", "rect": {}, "components": [{"type": "MapSpotUI", "spotType": "Battle"}]},
        {"name": "Second", "rect": {}, "components": [{"type": "MapSpotUI", "spotType": "Treasure", "crossLine": "Line1",
            "reward": [{"amountOfCards": 2, "anyCard": false, "terrainTypes": ["Forest"]}]}]},
        {"name": "Last", "rect": {}, "components": [{"type": "MapSpotUI", "spotType": "Victory"}]}]}})");
    engine::Scene* scene = LoadSceneText(R"({"objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Map", "active": false, "rect": {}, "components": [{"type": "CanvasGroup"},
             {"type": "GameMapUI", "canvasGroup": "Canvas/Map", "spotsTemplate": "maps/Spots"}]}]}]})");
    ASSERT_NE(scene, nullptr) << log->Texts(engine::LogLevel::Error).at(0);
    // The map was loaded inactive, so the search has to include inactive objects.
    auto* map = engine::FindObjectOfType<GameMapUI>(true);
    ASSERT_NE(map, nullptr);

    map->Show(1, nullptr);
    ASSERT_EQ(map->mapSpots.size(), 3u) << log->Texts(engine::LogLevel::Error).at(0);
    const char* names[] = {"First", "Second", "Last"};
    const ESpotType types[] = {ESpotType::Battle, ESpotType::Treasure, ESpotType::Victory};
    for (int i = 0; i < 3; ++i) {
        MapSpotUI* spot = map->mapSpots[size_t(i)].Get();
        EXPECT_EQ(spot->GetName(), names[i]);
        EXPECT_EQ(spot->spotType, types[i]);
        EXPECT_EQ(spot->GetGameObject().ActiveSelf(), i >= 1);
    }
    EXPECT_EQ(map->mapSpots[1]->TotalCards(), 2);
    EXPECT_TRUE(map->mapSpots[1]->crossLine->ActiveSelf());
    map->Show(2, nullptr);
    EXPECT_FALSE(map->mapSpots[1]->crossLine->ActiveSelf());
    map->Show(0, nullptr);  // showing again builds no second copy
    EXPECT_EQ(map->mapSpots.size(), 3u);
    // This counts spots in the whole scene, not just those listed by the map, so a leftover second
    // copy would show up even if mapSpots still held three.
    EXPECT_EQ(engine::FindObjectsOfType<MapSpotUI>(true).size(), 3u);
}

// A spot's battle that cannot be read fails the scene's load, naming the battle, instead of an empty map later.
TEST_F(MapDocuments, ABrokenBattleOfASpotFailsTheScenesLoadNamingIt) {
    std::filesystem::create_directories(content + "/battles");
    // Only the second number, 40, is out of range. The expected message names the file of the
    // battle and the field, although the load started from the scene.
    Write("battles/Broken", R"({"type": "BattleInfo", "boardDimension": [5, 40]})");
    Write("maps/Spots", R"({"root": {"name": "Spots", "rect": {}, "children": [
        {"name": "First", "rect": {}, "components": [{"type": "MapSpotUI", "spotType": "Battle",
            "battleInfo": "battles/Broken"}]}]}})");
    const char* scene = R"({"objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Map", "rect": {}, "components": [{"type": "CanvasGroup"},
             {"type": "GameMapUI", "canvasGroup": "Canvas/Map", "spotsTemplate": "maps/Spots"}]}]}]})";
    EXPECT_EQ(LoadSceneText(scene), nullptr);
    const auto errors = log->Texts(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("failed to load"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("battles/Broken.json: boardDimension: value 40 out of range"), std::string::npos)
        << errors[0];
    EXPECT_TRUE(engine::FindObjectsOfType<MapSpotUI>(true).empty()) << "nothing of the checked copy stays";

    log->Clear();
    // The battle is rewritten under the same address, so what was cached from the first attempt
    // has to go before the same scene text is loaded again.
    engine::Assets::ClearCache();
    Write("battles/Broken", R"({"type": "BattleInfo", "boardDimension": [5, 4]})");
    ASSERT_NE(LoadSceneText(scene), nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<MapSpotUI>(true).size(), 1u) << "the spots are built once, when the map wakes";
}

}  // namespace
