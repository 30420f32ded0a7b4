#pragma once
// The store's login screen drawn with the engine's interface: a canvas over everything else with a panel,
// a title, the signed-in account, a nickname field and the buttons "Sign in", "Cancel" and "Switch account"
// (see StoreLoginView). Each opening builds it from its template document as a root of the active scene
// (with an event system when the scenes have none); closing destroys it.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "sdk/store/QeltLogin.h"
#include "sdk/store/StoreLoginView.h"

namespace sdk {

class StoreLoginScreen : public QeltLoginScreen {
public:
    static constexpr const char* DefaultTemplate = "sdk/LoginScreen";

    explicit StoreLoginScreen(std::string templateAddress = DefaultTemplate);

    // A template that cannot be built is logged and reported as a cancel.
    void Open(const std::string& signedInNick, std::function<void(const QeltLoginChoice&)> choose) override;
    void Close() override;

    // The view while the screen is open, or none.
    StoreLoginView* View() const;

private:
    std::string address;
    engine::Ref<engine::GameObject> root;
};

// Makes the engine-drawn screen the store SDK's login screen. The executable calls it once its window is
// open: without a window nobody could answer the screen, and the SDK reports a login without a screen as a
// failure instead.
void InstallStoreLoginScreen();

}  // namespace sdk
