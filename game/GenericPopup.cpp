/*
 * Reuses a fixed row of buttons for every question by swapping their captions and click listeners.
 * Each opening takes a new number and records the listeners it adds, so that a later one can
 * remove exactly those. The caller's action is added before the closing listener, which lets that
 * listener see whether the action has opened another question.
 */
#include "game/GenericPopup.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"

void GenericPopup::Show(const std::string& questionString, const std::vector<std::string>& answerStrings,
                        const std::vector<std::function<void()>>& callbacks) {
    // Kept in a local so that the closing listener captures this number and not the counter. If
    // the action of opening 3 calls Show, the counter becomes 4, and the listener holding 3 leaves
    // the new question open.
    int thisOpening = ++opening;
    if (engine::Text* question = contentText.Get()) question->text = questionString;
    // Existing entries keep their ids, which the loop needs to take the old listeners off.
    addedListeners.resize(answerButtons.size());
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        engine::Button* button = answerButtons[i].Get();
        if (!button) continue;
        bool shown = i < answerStrings.size();
        button->GetGameObject().SetActive(shown);
        // A hidden button keeps its old listeners and their ids until an opening shows it again.
        if (!shown) continue;
        if (i < answerTexts.size()) {
            if (engine::Text* caption = answerTexts[i].Get()) caption->text = answerStrings[i];
        } else {
            engine::Log::Error("GenericPopup on \"" + engine::EscapeControl(GetName()) + "\": answer " +
                               std::to_string(i) + " has no caption label");
        }
        // Only the actions of earlier openings go; those wired in the scene stay.
        for (int id : addedListeners[i]) button->onClick.RemoveListener(id);
        addedListeners[i].clear();
        // An empty function is not added, so that answer only closes the popup.
        if (i < callbacks.size() && callbacks[i]) addedListeners[i].push_back(button->onClick.AddListener(callbacks[i]));
        // The action before may have unloaded the scene (Try again): the popup is held weakly.
        addedListeners[i].push_back(button->onClick.AddListener([self = engine::Ref<GenericPopup>(this), thisOpening] {
            // An action that opened a new question leaves it open.
            GenericPopup* popup = self.Get();
            if (popup && !popup->IsDestroying() && popup->opening == thisOpening) popup->Hide();
        }));
    }
    GetGameObject().SetActive(true);
}

bool GenericPopup::IsOpen() const { return GetGameObject().ActiveSelf(); }

void GenericPopup::Hide() { GetGameObject().SetActive(false); }

void GenericPopup::RegisterType() {
    engine::reflect::Component<GenericPopup>("GenericPopup")
        .Field("contentText", &GenericPopup::contentText)
        .Field("answerButtons", &GenericPopup::answerButtons)
        .Field("answerTexts", &GenericPopup::answerTexts);
}
