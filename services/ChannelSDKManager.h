#pragma once
// The channel manager: the login front of the start-up scene. It adds and initialises the store SDK
// manager, forwards login requests with the caller's completion callback, sends the analytics event of
// each attempt, and holds the player's channel identity.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "services/LoginCompleteFunc.h"

class ChannelSDKManager : public engine::Component {
public:
    static engine::Ref<ChannelSDKManager> Instance;
    // The signed-in player: written by the start-up screen after a successful login, never cleared.
    static std::string uid;
    static std::string uName;
    static std::string uParam;  // the store's access token: kept in memory only, never logged or sent
    static std::string uChannel;  // "TestChannel" until Init, then "qelt"
    static bool isPlovikView;

    engine::Ref<engine::GameObject> LoginBtn;  // the retry-login button; may be unset

    // Adds one more store SDK manager to this object, initialises it and sets the channel name. Does not
    // wait for the store SDK's answer.
    void Init();
    void SetLoginCompleteFunc(LoginCompleteFunc func);
    // Asks the store SDK manager to log in, then sends "channel_login". Only after Init.
    void Login();

    static bool IsGlobalChannel() { return false; }

    static void RegisterType();
    const char* TypeName() const override { return "ChannelSDKManager"; }

protected:
    // Publishes Instance and hides the login button.
    void Awake() override;

private:
    LoginCompleteFunc CompleteFunc;
};
