#pragma once
// The store SDK manager: added at run time by the channel manager to its own object. It initialises the
// store SDK and turns the SDK's listener callbacks into one LoginCompleteFunc outcome. The store SDK
// delivers its callbacks on the main loop, so the outcome reaches the caller there.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/store/QeltLogin.h"
#include "services/LoginCompleteFunc.h"

class QELTSDKManager : public engine::Component {
public:
    static engine::Ref<QELTSDKManager> Instance;

    // Starts the store SDK with the store's game identifier in landscape; the outcome is only logged.
    void Init();
    // The callback replaces the previous one (also when empty). With a user already signed in it runs at
    // once, inside this call; otherwise the store's login screen opens and the outcome arrives later.
    void Login(LoginCompleteFunc completeFunc);
    // Asks the store SDK for the signed-in user and discards the answer.
    void GetUser();

    // Each writes its log line, then passes the outcome to the manager's callback when that is set.
    // User ids, nicknames and messages come from the store and are logged with control characters escaped.
    class QeltUserListenerProxy : public sdk::QeltUserListener {
    public:
        explicit QeltUserListenerProxy(QELTSDKManager* manager) : instance(manager) {}
        void OnLoginSucceed(const sdk::QeltUser& user) override;
        void OnLoginFailed(int code, const std::string& message) override;
        void OnSwitchUser(const sdk::QeltUser& user) override;

    private:
        engine::Ref<QELTSDKManager> instance;
    };

    class QeltInitListenerProxy : public sdk::QeltV2InitListener {
    public:
        explicit QeltInitListenerProxy(QELTSDKManager* manager) : instance(manager) {}
        void OnSucceed() override;
        void OnFailed(int code, const std::string& message) override;

    private:
        engine::Ref<QELTSDKManager> instance;
    };

    const char* TypeName() const override { return "QELTSDKManager"; }

protected:
    void Awake() override;

private:
    void Complete(bool result, const std::string& uid, const std::string& uname, const std::string& paramStr);

    LoginCompleteFunc completeFunc;
};
