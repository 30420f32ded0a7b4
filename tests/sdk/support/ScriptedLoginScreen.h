#pragma once
// A store login screen driven by the test: it records each opening and makes the choice it is told to,
// either as soon as it opens or when the test calls Choose.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/store/QeltLogin.h"

namespace testsupport {

class ScriptedLoginScreen : public sdk::QeltLoginScreen {
public:
    void Open(const std::string& signedInNick, std::function<void(const sdk::QeltLoginChoice&)> choose) override {
        openedWith.push_back(signedInNick);
        pending = std::move(choose);
        open = true;
        if (script) Choose(*script);
    }
    void Close() override { open = false; }

    // Reports `choice` as the player's; false when the screen is not waiting for one.
    bool Choose(const sdk::QeltLoginChoice& choice) {
        if (!pending) return false;
        auto choose = std::move(pending);
        pending = nullptr;
        choose(choice);
        return true;
    }

    std::optional<sdk::QeltLoginChoice> script;  // chosen inside Open when set
    std::vector<std::string> openedWith;
    bool open = false;

private:
    std::function<void(const sdk::QeltLoginChoice&)> pending;
};

inline sdk::QeltLoginChoice SignInAs(std::string nick) { return {sdk::QeltLoginChoice::Kind::SignIn, std::move(nick)}; }
inline sdk::QeltLoginChoice SwitchTo(std::string nick) {
    return {sdk::QeltLoginChoice::Kind::SwitchAccount, std::move(nick)};
}
inline sdk::QeltLoginChoice Cancel() { return {sdk::QeltLoginChoice::Kind::Cancel, {}}; }

}  // namespace testsupport
