/*
 * Edits a line of UTF-8 text from keyboard events and mirrors it into a label and a placeholder.
 * One reference shared by the fields names the field that has the focus, and Update does its work
 * for that field alone. Typed and assigned text both pass through Append, which decodes it with
 * DecodeAt and counts it against the limit; Refresh then brings the label and placeholder into
 * line. The frame of the last press and the game time of the last edit decide when a press ends
 * the focus and when the caret shows.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {

// May hold nothing, so what Get() returns is checked before it is used.
Ref<InputField> focused;

constexpr const char* kCaret = "|";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t CountCharacters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}

// The next well-formed UTF-8 sequence at `i` as its code point and length; a malformed one gives length 0
// and the number of bytes to skip in `skip`.
char32_t DecodeAt(const std::string& s, size_t i, size_t& length, size_t& skip) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    length = 0;
    skip = 1;
    size_t n;
    char32_t cp, min;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Each continuation byte adds six bits: for C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 0xE9.
    for (size_t k = 1; k < n; ++k) {
        if (i + k >= s.size() || !IsContinuation(byte(i + k))) {
            // Resumes at the byte that broke the sequence, so a good character there is kept: in
            // E2 41 only E2 is skipped and 41 is read next as "A".
            skip = k;
            return 0;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    skip = n;
    // Complete sequences are still refused when a shorter encoding exists (C0 80 gives 0, below
    // the minimum 0x80), when past the Unicode range, or when they encode a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    length = n;
    return cp;
}

// Covers tab and line breaks too, which keeps the field to one line.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

void InputField::RegisterType() {
    reflect::Component<InputField>("InputField")
        .Field("text", &InputField::text)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit, reflect::Min{0})
        .Field("caretBlinkRate", &InputField::caretBlinkRate, reflect::Min{0})
        .Field("interactable", &InputField::interactable)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onSubmit", &InputField::onSubmit);
}

void InputField::SetText(const std::string& value) {
    std::string given = value;  // may be `text` itself
    // Emptied first so that Append counts the limit from zero.
    text.clear();
    Append(given);
    Refresh();
}

bool InputField::IsInteractable() const { return interactable && CanvasGroup::EffectiveInteractable(GetGameObject()); }

bool InputField::IsFocused() const { return focused.Get() == this; }

InputField* InputField::Focused() { return focused.Get(); }

void InputField::Focus() {
    if (IsFocused() || !IsActiveAndEnabled() || !IsInteractable()) return;
    InputField* previous = focused.Get();
    focused = Ref<InputField>(this);
    // The reference already names the new field here, so the previous one redraws without its
    // caret.
    if (previous) previous->Refresh();
    focusFrame = Time::FrameCount();
    caretSince = Time::GameTime();
    Refresh();
}

void InputField::Unfocus() {
    if (!IsFocused()) return;
    focused.Reset();
    Refresh();
}

void InputField::OnPointerDown(const PointerEventData& data) {
    if (IsFocused()) {
        focusFrame = Time::FrameCount();  // a press on the focused field keeps the focus
        caretSince = Time::GameTime();
    } else if (data.button == PointerButton::Left) {
        Focus();
    }
}

void InputField::OnDisable() { Unfocus(); }

void InputField::Update() {
    if (!IsFocused()) return;
    if (!IsInteractable()) return Unfocus();
    // A copy: a listener may feed input.
    auto events = Input::KeyboardEvents();
    // Events are applied in order, so text, backspace and enter within one frame act as they were
    // typed.
    for (const InputEvent& e : events) {
        if (!IsFocused()) break;  // a listener moved the focus
        bool changed = false;
        if (e.type == InputEvent::Type::TextInput) {
            changed = Append(e.text);
        } else if (e.type == InputEvent::Type::KeyDown && e.key == Key::Backspace) {
            changed = RemoveLast();
        } else if (e.type == InputEvent::Type::KeyDown && e.key == Key::Enter) {
            caretSince = Time::GameTime();
            // The label is brought up to date before the listeners run; the same order is kept for
            // onValueChanged below.
            Refresh();
            onSubmit.Invoke();
            continue;
        }
        if (changed) {
            caretSince = Time::GameTime();
            Refresh();
            onValueChanged.Invoke();
        }
    }
    // After the typing: what was typed in the frame of a press elsewhere still belongs here.
    if (IsFocused() && focusFrame != Time::FrameCount()) {
        // Skipped in the frame the focus began or was renewed, since the press that gave the focus
        // would otherwise end it at once.
        bool pressed = Input::GetMouseButtonDown(MouseButton::Left) || Input::GetMouseButtonDown(MouseButton::Right) ||
                       Input::GetMouseButtonDown(MouseButton::Middle);
        for (const Touch& t : Input::Touches()) pressed = pressed || t.phase == TouchPhase::Began;
        // A press on this field in this frame would have renewed focusFrame through OnPointerDown.
        if (pressed) return Unfocus();
    }
    // Runs each frame while focused because the blinking caret changes the label without any edit.
    Refresh();
}

bool InputField::Append(const std::string& typed) {
    size_t count = CountCharacters(text);
    bool changed = false;
    for (size_t i = 0; i < typed.size();) {
        // Checked before each character: with a limit of 3 and "ab" present, typing "cde" adds "c"
        // and drops the rest.
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        size_t length = 0, skip = 1;
        char32_t cp = DecodeAt(typed, i, length, skip);
        if (length > 0 && !IsControl(cp)) {
            text.append(typed, i, length);
            ++count;
            changed = true;
        }
        i += skip;
    }
    return changed;
}

// Strips continuation bytes from the end and then the lead byte, so a multi-byte character goes as
// a whole and the text stays well formed.
bool InputField::RemoveLast() {
    if (text.empty()) return false;
    while (!text.empty() && IsContinuation(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (!text.empty()) text.pop_back();
    return true;
}

bool InputField::CaretShown() const {
    if (!IsFocused()) return false;
    if (caretBlinkRate <= 0.0f) return true;
    // Shown for the first half of each period, counted from caretSince: at 0.85 blinks a second
    // the period is about 1.18 s and the caret is visible for the first 0.59 s.
    double period = 1.0 / caretBlinkRate;
    double phase = std::fmod(Time::GameTime() - caretSince, period);
    return phase < period / 2.0;
}

void InputField::Refresh() {
    if (Text* label = textComponent.Get()) {
        label->richText = false;
        std::string shown = CaretShown() ? text + kCaret : text;
        // Written only on a difference, so an unchanged label is not assigned again every frame.
        if (label->text != shown) label->text = std::move(shown);
    }
    if (Graphic* p = placeholder.Get()) {
        if (p->IsEnabled() != text.empty()) p->SetEnabled(text.empty());
    }
}

}  // namespace engine
