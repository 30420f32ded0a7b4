/*
 * Builds the login screen from its template on each opening and destroys it on closing. Open hands
 * the callback to the StoreLoginView on the built root, which reports the player's choice; Close
 * withdraws the callback before destroying the object, so that closing does not count as a choice.
 */
#include "sdk/store/StoreLoginScreen.h"

#include "engine/core/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/ui/EventSystem.h"

namespace sdk {

StoreLoginScreen::StoreLoginScreen(std::string templateAddress) : address(std::move(templateAddress)) {}

void StoreLoginScreen::Open(const std::string& signedInNick, std::function<void(const QeltLoginChoice&)> choose) {
    // An earlier screen that is still up is removed first, without an answer to its callback.
    Close();
    std::string error;
    auto tmpl = engine::Assets::Load<engine::Template>(address, &error);
    engine::GameObject* built = tmpl ? engine::Instantiate(*tmpl) : nullptr;
    StoreLoginView* view = built ? built->GetComponent<StoreLoginView>() : nullptr;
    if (!view || !view->nicknameField) {
        engine::Log::Error("Store SDK: the login screen \"" + address + "\" cannot be shown: " +
                           (!tmpl    ? error
                            : built ? "its root has no StoreLoginView with a nickname field"
                                    : "its template cannot be built"));
        if (built) engine::Destroy(built);
        // Runs inside Open, so the callback must cope with an immediate answer; QeltLogin's does,
        // by posting it. `root` is still empty here, and the Close that follows finds nothing to
        // do.
        choose({QeltLoginChoice::Kind::Cancel, {}});
        return;
    }
    root = engine::Ref<engine::GameObject>(built);
    // Added to the screen's own object, so it goes away together with the screen.
    if (!engine::EventSystem::Current()) built->AddComponent<engine::EventSystem>();
    view->Show(signedInNick, std::move(choose));
}

void StoreLoginScreen::Close() {
    engine::GameObject* built = root.Get();
    root.Reset();
    if (!built) return;
    // Without this, the view's OnDestroy would still hold the callback and report a cancel.
    if (StoreLoginView* view = built->GetComponent<StoreLoginView>()) view->Withdraw();
    engine::Destroy(built);
}

StoreLoginView* StoreLoginScreen::View() const {
    engine::GameObject* built = root.Get();
    return built && !built->IsDestroying() ? built->GetComponent<StoreLoginView>() : nullptr;
}

void InstallStoreLoginScreen() { QeltLogin::SetLoginScreen(std::make_shared<StoreLoginScreen>()); }

}  // namespace sdk
