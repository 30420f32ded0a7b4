/*
 * Checks focus, typing, text clean-up, submitting, the placeholder and the caret of a text input
 * field. SetUp builds one field and a rectangle apart from it to press on; tests give focus by a
 * click or by calling Focus, queue text and keys, and run a frame to have them applied. They then
 * compare the stored text with what the label shows, which has a "|" at the end while the caret is
 * visible. The listeners count into the fixture, so changes and submits cover each field made by
 * MakeField.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// A field (a background graphic, a text label and a placeholder label) and a second rectangle to press on.
class InputFieldTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        field = MakeField("Field", {0, 100});
        elsewhere = Panel("Elsewhere", {0, -200}, {200, 50});
    }

    InputField* MakeField(const std::string& name, glm::vec2 center) {
        auto* rect = Panel(name, center, {300, 50});
        auto* label = Panel("Text", {0, 0}, {300, 50}, rect, false)->GetGameObject().AddComponent<Text>();
        auto* hint = Panel("Placeholder", {0, 0}, {300, 50}, rect, false)->GetGameObject().AddComponent<Text>();
        hint->text = "Nickname";
        auto* f = rect->GetGameObject().AddComponent<InputField>();
        f->textComponent = label;
        f->placeholder = hint;
        f->caretBlinkRate = 0.0f;  // steady caret, unless a test blinks it
        f->onValueChanged.AddListener([this] { ++changes; });
        f->onSubmit.AddListener([this] { ++submits; });
        return f;
    }

    // Unlike a click with a frame of its own for the move, the pointer arrives and presses in the
    // same frame.
    void Click(const RectTransform* rect) {
        Input::SetMousePosition(CenterOf(rect));
        Input::PressMouse();
        Frames(1);
        Input::ReleaseMouse();
        Frames(1);
    }
    // Panels are laid out by a RectTransform, so the cast from the plain Transform succeeds for
    // fields made by MakeField.
    void Click(const InputField* f) { Click(dynamic_cast<RectTransform*>(&f->GetTransform())); }

    std::string Shown(const InputField* f) const { return f->textComponent->text; }

    InputField* field = nullptr;
    RectTransform* elsewhere = nullptr;
    int changes = 0;
    int submits = 0;
};

}  // namespace

TEST_F(InputFieldTest, AClickFocusesAndTheFrameTypingIsAppliedInArrivalOrderOnce) {
    EXPECT_FALSE(field->IsFocused());
    Click(field);
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(Shown(field), "|");

    Input::TypeText("ab");
    Input::PressKey(Key::Backspace);
    Input::TypeText("c");
    Frames(1);
    EXPECT_EQ(field->GetText(), "ac");
    EXPECT_EQ(Shown(field), "ac|");
    // Changes count per queued entry, not per character: "ab", the backspace and "c" make three,
    // and the text goes "ab", "a", "ac".
    EXPECT_EQ(changes, 3);

    Frames(2);  // nothing typed again from the frame before
    EXPECT_EQ(field->GetText(), "ac");
    EXPECT_EQ(changes, 3);
}

TEST_F(InputFieldTest, TypingBeforeTheFieldIsFocusedIsIgnored) {
    Input::TypeText("lost");
    Input::PressKey(Key::Enter);
    Frames(1);
    EXPECT_EQ(field->GetText(), "");
    // Both counters only ever go up, so a sum of zero means that neither moved.
    EXPECT_EQ(changes + submits, 0);
}

TEST_F(InputFieldTest, FocusEndsOnAPressElsewhereAnotherFieldDeactivationOrLostInteractivity) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The lambdas capture the fixture, not the field, because SetUp replaces field and elsewhere
    // before each case.
    const std::vector<Case> cases = {
        {"press elsewhere", [this] { Click(elsewhere); }},
        {"right press elsewhere",
         [this] {
             Input::SetMousePosition(CenterOf(elsewhere));
             Input::PressMouse(MouseButton::Right);
             Frames(1);
             Input::ReleaseMouse(MouseButton::Right);
         }},
        {"touch elsewhere",
         [this] {
             Input::BeginTouch(5, CenterOf(elsewhere));
             Frames(1);
             Input::EndTouch(5);
         }},
        {"another field", [this] { Click(MakeField("Other", {0, -100})); }},
        {"field deactivated", [this] { field->GetGameObject().SetActive(false); }},
        {"field disabled", [this] { field->SetEnabled(false); }},
        {"not interactable", [this] { field->interactable = false; }},
        {"group not interactable",
         [this] { canvas->GetGameObject().AddComponent<CanvasGroup>()->interactable = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the scene by hand so that a disabled field or an added group does not carry
        // over. The counters are not reset, which is why this loop checks only text and focus.
        TearDown();
        SetUp();
        Click(field);
        Input::TypeText("a");
        Frames(1);
        ASSERT_TRUE(field->IsFocused());

        c.end();
        Frames(1);
        // Typed after the focus should have ended: if the field still listened, its text would
        // become "ab".
        Input::TypeText("b");
        Frames(1);
        EXPECT_FALSE(field->IsFocused());
        EXPECT_EQ(field->GetText(), "a");
        EXPECT_EQ(Shown(field), "a");  // no caret
    }
}

TEST_F(InputFieldTest, APressOnTheFocusedFieldKeepsItAndFocusGivenDuringAPressSurvivesThatPress) {
    Click(field);
    Click(field);
    EXPECT_TRUE(field->IsFocused());

    // A screen that opens in answer to a press elsewhere and focuses its field at once.
    field->Unfocus();
    auto* opener = elsewhere->GetGameObject().AddComponent<EventTrigger>();
    // Focus is given while the press is still being handled, and that same press lies outside the
    // field. It must not count as a press elsewhere that takes the focus away again.
    opener->pointerDown.AddListener([this] { field->Focus(); });
    Click(elsewhere);
    Input::TypeText("x");
    Frames(1);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "x");
}

TEST_F(InputFieldTest, EnteredTextIsCleanedAndCutToTheLimitInCharacters) {
    struct Case {
        const char* name;
        int limit;
        std::vector<std::string> typed;  // "\b" stands for a backspace
        std::string expected;
    };
    // A limit of 0 means no limit. In the first case "abc" leaves room for two, so "defg" is cut
    // to "de" and "h" is dropped. Literals such as "\xff" "b" are split because a hex escape would
    // otherwise swallow the next letter as another digit.
    const std::vector<Case> cases = {
        {"limit", 5, {"abc", "defg", "h"}, "abcde"},
        {"limit counts characters", 3, {"登录", "中ab"}, "登录中"},
        {"backspace frees room", 2, {"ab", "\b", "z"}, "az"},
        {"backspace removes a whole character", 0, {"aé", "\b", "登", "\b"}, "a"},
        {"backspace on empty", 0, {"\b", "\b", "k"}, "k"},
        {"control characters", 0, {"a\tb\nc\x7f\r", "\xc2\x85" "d"}, "abcd"},
        {"malformed bytes", 0, {"a\xff" "b", "\xc3" "c", "\xc0\xaf" "d", "\xed\xa0\x80" "e", "\xe2\x82"}, "abcde"},
        {"tags are kept as text", 0, {"<b>x</b>"}, "<b>x</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->characterLimit = c.limit;
        // The field is shared by the cases, so the text left by the previous one is removed first.
        field->SetText("");
        field->Focus();
        for (const auto& t : c.typed) {
            if (t == "\b")
                Input::PressKey(Key::Backspace);
            else
                Input::TypeText(t);
        }
        Frames(1);
        EXPECT_EQ(field->GetText(), c.expected);
        // The caret comes on top of the text and does not use up the limit: five characters at a
        // limit of 5 still show it.
        EXPECT_EQ(Shown(field), c.expected + "|");
        EXPECT_FALSE(field->textComponent->richText);
    }
}

TEST_F(InputFieldTest, SetTextIsCleanedAndCutButDoesNotNotify) {
    field->characterLimit = 4;
    // Cleaning comes before cutting: without the line break the text is "abcdef", cut to "abcd".
    // Cutting first would leave only "abc".
    field->SetText("a\nbcdef");
    EXPECT_EQ(field->GetText(), "abcd");
    EXPECT_EQ(Shown(field), "abcd");
    EXPECT_EQ(changes, 0);
}

TEST_F(InputFieldTest, EnterSubmitsAndKeepsTheFocusAndThePlaceholderShowsOnlyWhileEmpty) {
    auto* hint = field->placeholder.Get();
    Frames(1);
    EXPECT_TRUE(hint->IsEnabled());
    Click(field);
    EXPECT_TRUE(hint->IsEnabled());  // focused but still empty

    std::string atSubmit;
    // Reads the text during the submit, since by the end of the frame the "e" typed after the
    // enter has been added.
    field->onSubmit.AddListener([&] { atSubmit = field->GetText(); });
    Input::TypeText("Ann");
    Input::PressKey(Key::Enter);
    Input::TypeText("e");
    Frames(1);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(atSubmit, "Ann");  // what was typed before the enter
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "Anne");
    EXPECT_FALSE(hint->IsEnabled());

    // One backspace for each letter of "Anne", all applied in a single frame.
    for (int i = 0; i < 4; ++i) Input::PressKey(Key::Backspace);
    Frames(1);
    EXPECT_TRUE(hint->IsEnabled());
    field->SetText("Bo");
    // No frame has run since SetText, so the placeholder must be switched off by the call itself.
    EXPECT_FALSE(hint->IsEnabled());
}

TEST_F(InputFieldTest, TheCaretBlinksWhileFocusedAndShowsAgainOnEachEdit) {
    field->caretBlinkRate = 1.0f;  // shown for half a second, hidden for half a second
    field->SetText("x");
    field->Focus();
    Frames(1);
    EXPECT_EQ(Shown(field), "x|");
    RunFor(0.5);
    EXPECT_EQ(Shown(field), "x");
    RunFor(0.5);
    EXPECT_EQ(Shown(field), "x|");
    RunFor(0.5);
    EXPECT_EQ(Shown(field), "x");
    // Typed in the hidden half of the cycle: the edit has to bring the caret back at once instead
    // of waiting for the next half second.
    Input::TypeText("y");
    Frames(1);
    EXPECT_EQ(Shown(field), "xy|");
}
