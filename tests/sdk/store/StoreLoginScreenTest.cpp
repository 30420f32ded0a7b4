/*
 * Operates the real login screen with simulated mouse and keyboard input and compares the lines
 * its listener records. Input is handled when frames run, so a test queues input, runs a frame,
 * and often runs one more for the outcome to come back through the store login. Positions are
 * measured from the view's own rectangles, which need a frame of layout after opening. Store login
 * and input are static state, reset on both sides of a test.
 */
#include "sdk/store/StoreLoginScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "sdk/SdkTypes.h"
#include "tests/support/EngineFixture.h"

namespace {

using sdk::QeltLogin;

class Recorder : public sdk::QeltUserListener {
public:
    void OnLoginSucceed(const sdk::QeltUser& user) override { calls.push_back("succeed " + user.nick); }
    void OnLoginFailed(int code, const std::string&) override { calls.push_back("failed " + std::to_string(code)); }
    void OnSwitchUser(const sdk::QeltUser& user) override { calls.push_back("switch " + user.nick); }
    std::vector<std::string> calls;
};

// The init answer does not matter to these tests, so both results are dropped.
class NullInit : public sdk::QeltV2InitListener {
public:
    void OnSucceed() override {}
    void OnFailed(int, const std::string&) override {}
};

// The store SDK with the screen built from the shipped template, on a 1280 x 720 screen, driven by
// synthetic pointer and keyboard input.
class StoreLoginScreenTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Types, content folder and screen size have to be in place before a login opens the
        // screen, because the view is built from the template and laid out at that moment.
        engine::RegisterEngineTypes();
        RegisterSdkTypes();
        engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
        engine::Screen::SetSize(1280, 720);
        engine::Input::Reset();
        QeltLogin::Reset();
        recorder = std::make_shared<Recorder>();
        QeltLogin::SetUserListener(recorder);
        QeltLogin::Init("12345", sdk::QeltContext::SCREEN_LANDSCAPE, std::make_shared<NullInit>());
        screen = std::make_shared<sdk::StoreLoginScreen>();
        QeltLogin::SetLoginScreen(screen);
        // Lets the init answer arrive before the test begins.
        Frames(1);
    }
    void TearDown() override {
        QeltLogin::Reset();
        engine::Input::Reset();
        EngineTest::TearDown();
    }

    // Opens the screen and lets it lay itself out.
    void Open() {
        QeltLogin::Login();
        Frames(1);
        // A failed assertion leaves only this helper, so the calling test would carry on with a
        // null view.
        ASSERT_NE(screen->View(), nullptr);
    }

    // Looks the path up below the view's root. Null means that the screen is closed or that no
    // such object exists.
    engine::GameObject* Part(const std::string& path) {
        auto* view = screen->View();
        if (!view) return nullptr;
        engine::Transform* t = view->GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    }

    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (500, 300) and (700,
    // 340) give (600, 320). A missing part fails the test and yields a point off the screen, so
    // that a click that follows hits nothing.
    glm::vec2 CenterOf(const std::string& path) {
        engine::GameObject* part = Part(path);
        if (!part) {
            ADD_FAILURE() << "no " << path;
            return {-1, -1};
        }
        auto corners = dynamic_cast<engine::RectTransform&>(part->GetTransform()).GetWorldCorners();
        return (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    }

    // Press and release fall in separate frames at the same point. The view must already be laid
    // out, because the position is measured here.
    void Click(const std::string& path) {
        engine::Input::SetMousePosition(CenterOf(path));
        engine::Input::PressMouse();
        Frames(1);
        engine::Input::ReleaseMouse();
        Frames(1);
    }

    // Reads through the view without a check, so call it only while the screen is open.
    std::string Message() { return screen->View()->messageText->text; }

    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<sdk::StoreLoginScreen> screen;
};

}  // namespace

TEST_F(StoreLoginScreenTest, ClickingTheFieldTypingAndSignInSignsInAfterTheOpeningCallAndCloses) {
    QeltLogin::Login();
    ASSERT_NE(screen->View(), nullptr);
    EXPECT_TRUE(recorder->calls.empty());
    Frames(1);
    EXPECT_EQ(screen->View()->accountText->text, "Not signed in");

    Click("Panel/Nickname");
    EXPECT_TRUE(screen->View()->nicknameField->IsFocused());
    engine::Input::TypeText("Ann");
    Frames(1);
    EXPECT_EQ(screen->View()->nicknameField->GetText(), "Ann");
    EXPECT_TRUE(recorder->calls.empty());

    Click("Panel/SignIn");
    // Click has already run the frames of the press and the release; this one brings the outcome
    // to the listener.
    Frames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"succeed Ann"});
    ASSERT_TRUE(QeltLogin::GetUser());
    EXPECT_EQ(QeltLogin::GetUser()->nick, "Ann");
    Frames(1);
    // Asks the engine for any remaining view, which shows more than View() being null would.
    EXPECT_EQ(engine::FindObjectOfType<sdk::StoreLoginView>(true), nullptr);
}

TEST_F(StoreLoginScreenTest, EachButtonGivesItsOutcomeAndAChoiceWithoutANicknameKeepsTheScreenOpen) {
    struct Case {
        const char* typed;
        const char* press;  // a button's object, or "enter"
        const char* outcome;  // empty: refused, the screen stays open
    };
    // Kept in a variable of its own because the table stores only a pointer to its characters. The
    // 30 letters come back shortened, and the sign-in still succeeds.
    const std::string longNick(30, 'n');
    const Case cases[] = {
        {"Ann", "Panel/SignIn", "succeed Ann"},
        {"  Bo ", "Panel/SignIn", "succeed Bo"},
        {"Cy", "enter", "succeed Cy"},
        {longNick.c_str(), "Panel/SignIn", "succeed nnnnnnnnnnnnnnnnnnnnnnnn"},
        {"Dee", "Panel/SwitchAccount", "switch Dee"},
        {"Eve", "Panel/Cancel", "failed 1"},
        {"", "Panel/Cancel", "failed 1"},
        {"", "Panel/SignIn", ""},
        {"   ", "Panel/SignIn", ""},
        {"", "enter", ""},
        {"", "Panel/SwitchAccount", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.press);
        // Gives each row a fresh engine and store. Tearing down first keeps the pairs balanced,
        // since the framework has already called SetUp once and will call TearDown once at the
        // end.
        TearDown();
        SetUp();
        Open();
        engine::Input::TypeText(c.typed);  // the field has the focus from the opening on
        Frames(1);
        // The conversion to a string compares the text; two plain pointers would compare
        // addresses.
        if (std::string(c.press) == "enter") {
            engine::Input::PressKey(engine::Key::Enter);
            Frames(1);
        } else {
            Click(c.press);
        }
        Frames(1);
        if (*c.outcome) {
            EXPECT_EQ(recorder->calls, std::vector<std::string>{c.outcome});
            EXPECT_EQ(screen->View(), nullptr);
        } else {
            EXPECT_TRUE(recorder->calls.empty());
            ASSERT_NE(screen->View(), nullptr);
            EXPECT_EQ(Message(), "Please enter a nickname.");
            // The field has the focus again even when the refused choice was a click on a button,
            // so typing can continue without another click.
            EXPECT_TRUE(screen->View()->nicknameField->IsFocused());
            // The player can go on: a nickname now signs in.
            engine::Input::TypeText("Fay");
            // Enter comes in the same frame as the text and must still take the whole name.
            engine::Input::PressKey(engine::Key::Enter);
            Frames(2);
            EXPECT_EQ(recorder->calls, std::vector<std::string>{"succeed Fay"});
        }
    }
}

// Text, press and release all wait for the same frame. The field has to take in the text before
// the click reads it, or the nickname would be empty and the sign-in refused.
TEST_F(StoreLoginScreenTest, TextTypedInTheFrameOfAClickOnSignInCounts) {
    Open();
    engine::Input::TypeText("Ida");
    engine::Input::SetMousePosition(CenterOf("Panel/SignIn"));
    engine::Input::PressMouse();
    engine::Input::ReleaseMouse();
    Frames(2);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"succeed Ida"});
}

TEST_F(StoreLoginScreenTest, TheScreenCoversTheGameInterfaceAndShowsWhoIsSignedIn) {
    // A full-screen button on a raised canvas of the game.
    auto* gameCanvas = engine::GameObject::Create("GameCanvas", nullptr, true);
    auto* raised = gameCanvas->AddComponent<engine::Canvas>();
    raised->sortingOrder = 10;
    raised->Fit();
    auto* under = engine::GameObject::Create("Under", &gameCanvas->GetTransform(), true);
    auto& rect = dynamic_cast<engine::RectTransform&>(under->GetTransform());
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so a click
    // that got past the login screen would be counted wherever it landed.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    under->AddComponent<engine::Graphic>();
    int underClicks = 0;
    under->AddComponent<engine::Button>()->onClick.AddListener([&] { ++underClicks; });

    Open();
    engine::Input::TypeText("Gus");
    Click("Panel/SignIn");
    // Nor does a click beside the panel reach the game.
    engine::Input::SetMousePosition({5, 5});
    engine::Input::PressMouse();
    engine::Input::ReleaseMouse();
    Frames(2);
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"succeed Gus"});

    Open();
    EXPECT_EQ(screen->View()->accountText->text, "Signed in as Gus");
    // The nickname of the user who is signed in appears in the account line only; the field starts
    // empty.
    EXPECT_EQ(screen->View()->nicknameField->GetText(), "");
    EXPECT_EQ(Message(), "");
}

TEST_F(StoreLoginScreenTest, AScreenDestroyedUnansweredReportsACancelAndTheNextLoginOpensANewOne) {
    Open();
    engine::Destroy(&screen->View()->GetGameObject());  // as when its scene is unloaded
    Frames(2);
    // The cancel also ends the pending login. Without it the store would still count a screen as
    // open, and the next Login would open none.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed 1"});
    Open();
    engine::Input::TypeText("Hal");
    engine::Input::PressKey(engine::Key::Enter);
    Frames(2);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"failed 1", "succeed Hal"}));
}

TEST_F(StoreLoginScreenTest, ATemplateThatCannotBeShownIsLoggedAndEndsTheLoginAsCancelled) {
    // Takes the place of the fixture's screen. Login has to end with an outcome even though no
    // view ever appears, or the caller would wait for good.
    QeltLogin::SetLoginScreen(std::make_shared<sdk::StoreLoginScreen>("sdk/NoSuchScreen"));
    QeltLogin::Login();
    Frames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed 1"});
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Store SDK: the login screen \"sdk/NoSuchScreen\" cannot be shown"), 1u);
}
