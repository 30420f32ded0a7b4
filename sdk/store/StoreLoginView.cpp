/*
 * Turns button presses into a single call of the stored `choose` callback. A press only records
 * its kind in `requested`; LateUpdate then checks the nickname and either shows a message or
 * passes the choice on. `choose` doubles as the waiting state: it is set by Show and emptied by
 * Choose, Withdraw or OnDestroy, and presses are ignored while it is empty.
 */
#include "sdk/store/StoreLoginView.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace sdk {

namespace {

// Drops spaces at both ends and keeps those inside: "  Ann Lee " has its first letter at 2 and its
// last at 8, giving the 7 characters "Ann Lee". A string of spaces only gives an empty one.
std::string Trimmed(const std::string& s) {
    size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of(' ');
    return s.substr(begin, end - begin + 1);
}

}  // namespace

void StoreLoginView::RegisterType() {
    engine::reflect::Component<StoreLoginView>("StoreLoginView")
        .Field("nicknameField", &StoreLoginView::nicknameField)
        .Field("accountText", &StoreLoginView::accountText)
        .Field("messageText", &StoreLoginView::messageText)
        .Method("SignIn", &StoreLoginView::SignIn)
        .Method("Cancel", &StoreLoginView::Cancel)
        .Method("SwitchAccount", &StoreLoginView::SwitchAccount);
}

void StoreLoginView::Show(const std::string& signedInNick, std::function<void(const QeltLoginChoice&)> chooser) {
    choose = std::move(chooser);
    requested.reset();
    // Undoes the lock that Choose puts on the controls, in case the same view is shown again.
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = true;
    if (engine::Text* account = accountText.Get()) {
        account->richText = false;  // a nickname is shown as written
        account->text = signedInNick.empty() ? "Not signed in" : "Signed in as " + signedInNick;
    }
    if (engine::Text* message = messageText.Get()) message->text.clear();
    if (engine::InputField* field = nicknameField.Get()) {
        field->SetText("");
        field->Focus();
    }
}

void StoreLoginView::Withdraw() {
    choose = nullptr;
    requested.reset();
}

void StoreLoginView::SignIn() { Request(QeltLoginChoice::Kind::SignIn); }

void StoreLoginView::SwitchAccount() { Request(QeltLoginChoice::Kind::SwitchAccount); }

void StoreLoginView::Cancel() { Request(QeltLoginChoice::Kind::Cancel); }

void StoreLoginView::Request(QeltLoginChoice::Kind kind) {
    // Sign in followed by Cancel within one frame is therefore settled as a sign in.
    if (choose && !requested) requested = kind;  // the first press of a frame counts
}

void StoreLoginView::LateUpdate() {
    if (!requested) return;
    QeltLoginChoice::Kind kind = *requested;
    // Cleared before the nickname is checked, so that after a refusal the next press is accepted.
    requested.reset();
    if (!choose) return;
    // Cancel is settled before the nickname is looked at, so it works with an empty or invalid
    // field.
    if (kind == QeltLoginChoice::Kind::Cancel) return Choose({kind, {}});
    engine::InputField* field = nicknameField.Get();
    // A missing field counts as an empty nickname and is refused like one.
    std::string nick = field ? Trimmed(field->GetText()) : std::string();
    if (!QeltLogin::IsValidNickname(nick)) {
        if (engine::Text* message = messageText.Get()) message->text = "Please enter a nickname.";
        if (field) field->Focus();
        return;
    }
    Choose({kind, nick});
}

void StoreLoginView::Choose(const QeltLoginChoice& choice) {
    // The callback is moved out and the member emptied before the call, so that OnDestroy cannot
    // report a second choice. The call comes last because it may lead to this view being
    // destroyed.
    auto chooser = std::move(choose);
    choose = nullptr;
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = false;
    if (engine::InputField* field = nicknameField.Get()) field->Unfocus();
    chooser(choice);
}

void StoreLoginView::OnDestroy() {
    // Empty after a choice or a Withdraw, so only a screen that was still waiting reports the
    // cancel.
    if (!choose) return;
    auto chooser = std::move(choose);
    choose = nullptr;
    chooser({QeltLoginChoice::Kind::Cancel, {}});
}

}  // namespace sdk
