#pragma once
// The component on the root of the store's login screen (the template document "sdk/LoginScreen"): it holds
// the screen's parts and turns the player's button presses into the one choice the screen reports.
//
// "Sign in" (also enter in the nickname field) and "Switch account" need a valid nickname
// (QeltLogin::IsValidNickname, after the blanks around it are dropped); without one the screen stays open
// and `messageText` says so. "Cancel" always chooses. A press is settled late in its frame, so that text typed
// in the same frame counts. After the choice the screen takes no more input.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "sdk/store/QeltLogin.h"

namespace sdk {

class StoreLoginView : public engine::Component {
public:
    const char* TypeName() const override { return "StoreLoginView"; }
    static void RegisterType();

    engine::Ref<engine::InputField> nicknameField;
    engine::Ref<engine::Text> accountText;  // who is signed in now
    engine::Ref<engine::Text> messageText;  // why a choice was refused

    // Shows the signed-in account (or none), clears the field and the message and focuses the field. The
    // choice goes to `choose`, at most once.
    void Show(const std::string& signedInNick, std::function<void(const QeltLoginChoice&)> choose);
    // Forgets the pending choice without making one.
    void Withdraw();
    bool IsWaiting() const { return static_cast<bool>(choose); }

    // Wired to the buttons and to the field's submit.
    void SignIn();
    void Cancel();
    void SwitchAccount();

protected:
    void LateUpdate() override;
    // A screen that goes away unanswered (its scene was unloaded) reports a cancel.
    void OnDestroy() override;

private:
    void Request(QeltLoginChoice::Kind kind);
    void Choose(const QeltLoginChoice& choice);

    std::function<void(const QeltLoginChoice&)> choose;
    std::optional<QeltLoginChoice::Kind> requested;  // pressed this frame, settled in LateUpdate
};

}  // namespace sdk
