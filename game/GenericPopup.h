#pragma once
// The one question popup: a question and up to as many answers as it has buttons. A click on an answer runs
// the caller's action for it and then closes the popup. Its layout carries a full-screen backdrop, so nothing
// under an open popup takes a click.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class GenericPopup : public engine::Component {
public:
    const char* TypeName() const override { return "GenericPopup"; }
    static void RegisterType();

    // Shows `questionString` and one button per answer (answers beyond the buttons are not shown); button i runs
    // callbacks[i] when there is one, then closes the popup. Replaces the texts and actions of an open popup.
    void Show(const std::string& questionString, const std::vector<std::string>& answerStrings,
              const std::vector<std::function<void()>>& callbacks);
    // The popup is shown (a question is waiting for its answer). A question that must not take the place of
    // another (the quit question) asks this first.
    bool IsOpen() const;

    engine::Ref<engine::Text> contentText;
    std::vector<engine::Ref<engine::Button>> answerButtons;
    // One caption per answer button, in the same order.
    std::vector<engine::Ref<engine::Text>> answerTexts;

private:
    void Hide();

    // Counts openings, so that an answer whose action opened a new question leaves that one open.
    int opening = 0;
    std::vector<std::vector<int>> addedListeners;  // per button, the listeners the last opening added
};
