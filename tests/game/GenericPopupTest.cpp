/*
 * Checks a popup that asks a question with a varying number of answers. Show fills the text, shows
 * one button per answer and ties each button to the action of the same index; a click runs that
 * action and then closes the popup. The same buttons serve one question after another, so the
 * tests watch that old actions are dropped, that listeners wired elsewhere survive, and that a
 * question asked from within an action stays open.
 */
#include <gtest/gtest.h>

#include "game/GenericPopup.h"
#include "tests/game/ScreenFixture.h"

namespace {

class QuestionPopup : public screentest::ScreenTest {
protected:
    // Under the popup: a button of the scene. The popup: a full-screen backdrop, a question and three answers.
    void SetUp() override {
        ScreenTest::SetUp();
        under = MakeButton("Under", {0, 200});
        under->onClick.AddListener([this] { ++underClicks; });
        engine::GameObject* go = FullScreen("Popup");
        go->AddComponent<engine::Image>();  // the backdrop
        popup = go->AddComponent<GenericPopup>();
        popup->contentText = MakeLabel("Question", &go->GetTransform());
        for (int i = 0; i < 3; ++i) {
            auto* button = MakeButton("Answer" + std::to_string(i), {-200.0f + 200.0f * i, -100}, &go->GetTransform());
            button->onClick.AddListener([this] { ++wiredClicks; });  // stands for a click sound wired in the scene
            popup->answerButtons.emplace_back(button);
            popup->answerTexts.emplace_back(MakeLabel("Caption", &button->GetTransform()));
        }
        go->SetActive(false);
    }
    engine::Button* Answer(int i) { return popup->answerButtons[size_t(i)].Get(); }
    std::string Caption(int i) { return popup->answerTexts[size_t(i)]->text; }

    GenericPopup* popup = nullptr;
    engine::Button* under = nullptr;
    int underClicks = 0, wiredClicks = 0;
};

TEST_F(QuestionPopup, ShowsOneButtonPerAnswerAndAnAnswerRunsItsActionThenCloses) {
    std::vector<std::string> ran;
    // Two answers but one action: the list of actions may be shorter than the list of answers.
    popup->Show("Quit the game?", {"Yes", "No"}, {[&] {
                    ran.push_back("yes");
                    EXPECT_TRUE(popup->IsOpen());  // the action runs before the popup closes
                }});
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->contentText->text, "Quit the game?");
    EXPECT_TRUE(Answer(0)->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Answer(1)->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Answer(2)->GetGameObject().ActiveSelf());
    EXPECT_EQ(Caption(0), "Yes");
    EXPECT_EQ(Caption(1), "No");

    Click(*Answer(0));
    EXPECT_EQ(ran, std::vector<std::string>{"yes"});
    EXPECT_FALSE(popup->IsOpen());

    // An answer without an action only closes the popup.
    popup->Show("Quit the game?", {"Yes", "No"}, {[&] { ran.push_back("yes"); }});
    Click(*Answer(1));
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(wiredClicks, 2);  // the scene's own wiring stays
}

TEST_F(QuestionPopup, AReopenedPopupRunsOnlyTheLatestActions) {
    std::vector<std::string> ran;
    popup->Show("first", {"a", "b"}, {[&] { ran.push_back("first a"); }, [&] { ran.push_back("first b"); }});
    // The first question is still open and is replaced. A leftover listener would add "first b"
    // when button 1 is clicked.
    popup->Show("second", {"c", "d", "e"},
                {[&] { ran.push_back("second c"); }, [&] { ran.push_back("second d"); }, [&] { ran.push_back("second e"); }});
    EXPECT_EQ(popup->contentText->text, "second");
    Click(*Answer(1));
    EXPECT_EQ(ran, std::vector<std::string>{"second d"});

    // Button 0 last carried "second c". With no action given this time it must do nothing but
    // close the popup, so ran keeps its one entry.
    popup->Show("third", {"f"}, {});
    EXPECT_FALSE(Answer(1)->GetGameObject().ActiveSelf());
    Click(*Answer(0));
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(QuestionPopup, AnswersBeyondTheButtonsAreNotShown) {
    // Four answers meet three buttons: the first three are shown and the fourth is dropped.
    popup->Show("many", {"1", "2", "3", "4"}, {});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Answer(i)->GetGameObject().ActiveSelf());
    EXPECT_EQ(Caption(2), "3");
}

TEST_F(QuestionPopup, AnActionThatAsksANewQuestionLeavesItOpen) {
    // The action runs before the popup closes, so the close that follows must take account of the
    // new question; otherwise it would hide "second" at once.
    popup->Show("first", {"next"}, {[&] { popup->Show("second", {"ok"}, {}); }});
    Click(*Answer(0));
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->contentText->text, "second");
    Click(*Answer(0));
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(QuestionPopup, TheBackdropStopsClicksToWhatLiesUnder) {
    // (400, 500) is the centre of Under: the middle of the 800 x 600 screen, (400, 300), moved by
    // (0, 200).
    ClickAt({400, 500});
    ASSERT_EQ(underClicks, 1);
    popup->Show("question", {"ok"}, {});
    ClickAt({400, 500});
    EXPECT_EQ(underClicks, 1);
    EXPECT_TRUE(popup->IsOpen());
    Click(*Answer(0));
    ClickAt({400, 500});
    EXPECT_EQ(underClicks, 2);
}

}  // namespace
