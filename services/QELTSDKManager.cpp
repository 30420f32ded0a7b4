#include "services/QELTSDKManager.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "services/GameStaticKey.h"

engine::Ref<QELTSDKManager> QELTSDKManager::Instance;

void QELTSDKManager::Awake() {
    Instance = this;
    sdk::QeltLogin::SetUserListener(std::make_shared<QeltUserListenerProxy>(this));
}

void QELTSDKManager::Init() {
    // Must come before the SDK's Init, because it fills QELT_GAME_ID; it returns at once when the
    // keys were already read.
    GameStaticKey::Load();
    sdk::QeltLogin::Init(GameStaticKey::QELT_GAME_ID, sdk::QeltContext::SCREEN_LANDSCAPE,
                         std::make_shared<QeltInitListenerProxy>(this));
}

void QELTSDKManager::Login(LoginCompleteFunc func) {
    // Kept before the store is asked, so a listener call during Login already finds the new
    // callback.
    completeFunc = std::move(func);
    std::optional<sdk::QeltUser> user = sdk::QeltLogin::GetUser();
    if (!user) {
        sdk::QeltLogin::Login();
        return;
    }
    if (completeFunc) {
        auto callback = completeFunc;  // the callback may log in again and replace the kept one
        callback(true, user->userId, user->nick, user->accessToken);
    }
}

void QELTSDKManager::GetUser() { (void)sdk::QeltLogin::GetUser(); }

// The callback stays set after it has run, so a later account switch reaches it as well, with
// false.
void QELTSDKManager::Complete(bool result, const std::string& uid, const std::string& uname, const std::string& paramStr) {
    if (completeFunc) {
        auto callback = completeFunc;  // the callback may log in again and replace the kept one
        callback(result, uid, uname, paramStr);
    }
}

void QELTSDKManager::QeltUserListenerProxy::OnLoginSucceed(const sdk::QeltUser& user) {
    engine::Log::Info("QELT OnLoginSucceed user:" + engine::OutsideText(user.userId));
    if (auto* manager = instance.Get()) manager->Complete(true, user.userId, user.nick, user.accessToken);
}

void QELTSDKManager::QeltUserListenerProxy::OnLoginFailed(int code, const std::string& message) {
    engine::Log::Info("QELT OnLoginFailed code:" + std::to_string(code) + " -message:" + engine::OutsideText(message));
    if (auto* manager = instance.Get()) manager->Complete(false, "", "", "");
}

void QELTSDKManager::QeltUserListenerProxy::OnSwitchUser(const sdk::QeltUser& user) {
    engine::Log::Info("QELT OnSwitchUser user:" + engine::OutsideText(user.nick));
    if (auto* manager = instance.Get()) manager->Complete(false, "", "", "");
}

void QELTSDKManager::QeltInitListenerProxy::OnSucceed() { engine::Log::Info("QELT Init OnSucceed"); }

void QELTSDKManager::QeltInitListenerProxy::OnFailed(int, const std::string& message) {
    engine::Log::Info("QELT Init OnFailed message: " + engine::OutsideText(message));
}
