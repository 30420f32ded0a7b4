#pragma once
// A one-line text field. A left press on it focuses it; while focused, typed text is appended, backspace
// removes the last character and enter submits (the field stays focused). One field is focused at a time:
// focusing another, a press anywhere else (other than in the frame the focus began), disabling or
// deactivating the field, or the field becoming non-interactable ends the focus.
//
// The field shows its text in `textComponent`, with rich text turned off so that typed tags show as written,
// followed while focused by a caret ("|") that blinks caretBlinkRate times a second (steady at 0) and shows
// again at each edit. `placeholder` is enabled exactly while the text is empty.
//
// Entered text never holds control characters or malformed UTF-8 (both are dropped); characterLimit counts
// characters, not bytes, and what goes past it is dropped. Keyboard input comes from Input::KeyboardEvents,
// read in Update.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Component, public IPointerDownHandler {
public:
    const char* TypeName() const override { return "InputField"; }
    static void RegisterType();

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // 0: no limit
    float caretBlinkRate = 0.85f;
    bool interactable = true;
    // After each edit by the player that changed the text (not after SetText).
    Event onValueChanged;
    // Enter while focused.
    Event onSubmit;

    const std::string& GetText() const { return text; }
    // Cleaned and cut to characterLimit like typed text; does not run onValueChanged.
    void SetText(const std::string& value);

    // Its own flag, and no canvas group above it that is not interactable.
    bool IsInteractable() const;
    bool IsFocused() const;
    // Takes the focus (from the field that has it) when active, enabled and interactable.
    void Focus();
    void Unfocus();
    // The focused field, or none.
    static InputField* Focused();

    void OnPointerDown(const PointerEventData& data) override;

protected:
    void Awake() override { SetText(text); }
    void OnEnable() override { Refresh(); }
    void OnDisable() override;
    void Update() override;

private:
    // Appends the allowed characters of `typed`; true when the text changed.
    bool Append(const std::string& typed);
    bool RemoveLast();
    void Refresh();
    bool CaretShown() const;

    std::string text;
    long long focusFrame = -1;  // the frame in which the focus began
    double caretSince = 0.0;    // game time of the last edit or focus
};

}  // namespace engine
