/*
 * Drives a popup that offers cards: Show fills the views and the title, and a click on a take
 * button or on the refusal closes the popup and hands one pair to the receiver. The fixture
 * collects those answers and lays a full-screen button beneath, whose click count shows whether
 * the popup lets clicks through. Two further tests cover loading: the number of views a document
 * has to give, and the captions of the buttons.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CardPickPopup.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/EnglishLocalization.h"
#include "tests/game/cards/CardScene.h"

namespace {

class CardPickPopupTest : public cardtest::CardScene {
protected:
    void SetUp() override {
        CardScene::SetUp();
        // A button of the map under the popup.
        auto* under = engine::GameObject::Create("Map Spot", &canvas->GetTransform(), true);
        // Covers the whole 1280 x 720 screen and is made before the popup, so it lies beneath; a
        // click that the popup fails to stop raises mapClicks wherever it lands.
        dynamic_cast<engine::RectTransform&>(under->GetTransform()).sizeDelta = {1280, 720};
        under->AddComponent<engine::Image>();
        under->AddComponent<engine::Button>()->onClick.AddListener([this] { ++mapClicks; });
        popup = Make("CardPickPopup").GetComponent<CardPickPopup>();
        offer = {Pair("BAKER"), Pair("FARMER"), Pair("MONK")};
    }
    void Receive(const CardPair& pair) { answers.push_back(pair); }
    CardPickPopup::SelectCallback Receiver() {
        return [this](const CardPair& pair) { Receive(pair); };
    }
    bool Visible() const { return popup->GetGameObject().ActiveSelf(); }
    glm::vec2 TakeButton(int i) { return CenterOf(popup->takeButtons[size_t(i)]->GetTransform()); }
    glm::vec2 TakeNone() { return CenterOf(*popup->GetTransform().Find("Take None")); }

    CardPickPopup* popup = nullptr;
    std::vector<CardPair> offer;
    std::vector<CardPair> answers;
    int mapClicks = 0;
};

TEST_F(CardPickPopupTest, ShowTitlesThePickFromZeroAndTakingATurnedViewReportsSideAFirst) {
    popup->Show(offer, 0, 3, Receiver());
    ASSERT_TRUE(Visible());
    EXPECT_EQ(popup->title->text, "Pick a card [0/3]");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(popup->cardUIs[i]->GetData(), offer[i]);
    CardUI& second = *popup->cardUIs[1];
    MoveMouse(CenterOf(second.GetTransform()));
    Wheel(1);
    ASSERT_TRUE(second.IsSideB());
    EXPECT_EQ(second.cardSideB->tooltipArea->TooltipDisplay(), popup->tooltipDisplay.Get());
    RunFor(second.rotationTime + 0.1);  // the turn is over: side B faces the player, and the button with it
    ASSERT_FALSE(second.IsAnimatingRotation());
    Click(TakeButton(1));
    EXPECT_FALSE(Visible());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Pair("FARMER"));
    // Turning the view does not turn the answer: value1 is still the front face, though side B
    // faced the player when the button was clicked.
    EXPECT_EQ(answers[0].value1->id, "FARMER");
    EXPECT_EQ(mapClicks, 0);
}

TEST_F(CardPickPopupTest, TakingNoneAnswersTheEmptyPairAndAReceiverMayShowTheNextPick) {
    int picks = 0;
    // The popup has to close the answered offer before it calls the receiver; hiding itself
    // afterwards would also hide the pick the receiver has just opened. Here picks goes to 1 and
    // opens the title [1/2], then to 2 and opens nothing. The function captures itself by
    // reference, so it has to live until the last answer.
    std::function<void(const CardPair&)> next = [&](const CardPair& pair) {
        answers.push_back(pair);
        if (++picks < 2) popup->Show({Pair("WOLF"), Pair("DOG"), Pair("MINER")}, picks, 2, next);
    };
    popup->Show(offer, 0, 2, next);
    Click(TakeNone());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(IsEmptyPair(answers[0]));
    EXPECT_TRUE(Visible());
    EXPECT_EQ(popup->title->text, "Pick a card [1/2]");
    EXPECT_EQ(popup->cardUIs[0]->GetData(), Pair("WOLF"));
    Click(TakeButton(2));
    EXPECT_FALSE(Visible());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], Pair("MINER"));
}

TEST_F(CardPickPopupTest, AnAnswerWithoutAnOpenOfferDoesNothing) {
    // Called directly rather than clicked, as no offer has been shown yet. One offer yields one
    // answer, so the second refusal further down leaves the count at 1.
    popup->TakeNoCards();
    popup->OnCardSelected(popup->cardUIs[0].Get());
    EXPECT_TRUE(answers.empty());
    popup->Show(offer, 0, 1, Receiver());
    popup->TakeNoCards();
    popup->TakeNoCards();  // the offer was answered
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(CardPickPopupTest, FewerOffersThanViewsHideTheOtherViewsWithTheirTakeButtons) {
    popup->Show({Pair("BAKER"), Pair("MONK")}, 0, 1, Receiver());
    EXPECT_TRUE(popup->cardUIs[1]->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(popup->cardUIs[2]->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(popup->takeButtons[2]->GetGameObject().ActiveInHierarchy());
    Click(TakeButton(2));  // where the hidden button was: the backdrop takes the click
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(mapClicks, 0);
    // Views hidden for a short offer have to come back for a full one, as the same popup serves
    // pick after pick.
    popup->Show(offer, 0, 1, Receiver());
    EXPECT_TRUE(popup->takeButtons[2]->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(popup->cardUIs[2]->GetData(), Pair("MONK"));
}

TEST_F(CardPickPopupTest, APopupWithFewerThanThreeViewsIsALoadErrorOfItsDocument) {
    const std::string path = tempDir + "/Popup.json";
    // The document lists two views, one short of the least number, so the error has to name
    // cardUIs and the count. The scene is then not registered, and looking it up gives null.
    std::ofstream(path) << R"({"objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
            {"name": "Card 1", "template": "ui/cards/Card"},
            {"name": "Card 2", "template": "ui/cards/Card"},
            {"name": "Popup", "rect": {}, "components": [
                {"type": "CardPickPopup", "cardUIs": ["Canvas/Card 1", "Canvas/Card 2"]}]}]}]})";
    engine::SceneManager::SetBuildScenes({{"Popup", path}});
    engine::SceneManager::LoadScene("Popup");
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Popup"), nullptr);
    auto errors = log->Texts(engine::LogLevel::Error);
    // Stops the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("cardUIs"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("at least 3 card views, has 2"), std::string::npos) << errors.back();
}


TEST_F(CardPickPopupTest, TheButtonCaptionsAreTheTextTablesEntries) {
    // The captions are read without a Show, so they have to be in place once the template is
    // loaded.
    for (auto& button : popup->takeButtons)
        EXPECT_EQ(button->GetComponentInChildren<engine::Text>(true)->text, EnglishLocalization::LocalizeEnglish("TAKE"));
    EXPECT_EQ(popup->GetTransform().Find("Take None")->GetComponentInChildren<engine::Text>(true)->text,
              EnglishLocalization::LocalizeEnglish("TAKE_NO_CARDS"));
}

}  // namespace
