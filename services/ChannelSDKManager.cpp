/*
 * Connects the login front to the store SDK manager. Init adds that manager to this object and
 * starts it, and Login then hands it the callback kept by SetLoginCompleteFunc, so both must run
 * before Login for the caller to hear the outcome.
 */
#include "services/ChannelSDKManager.h"

#include <cassert>

#include "engine/reflect/Registry.h"
#include "services/AnalyticsManager.h"
#include "services/QELTSDKManager.h"

engine::Ref<ChannelSDKManager> ChannelSDKManager::Instance;
std::string ChannelSDKManager::uid;
std::string ChannelSDKManager::uName;
std::string ChannelSDKManager::uParam;
std::string ChannelSDKManager::uChannel = "TestChannel";
bool ChannelSDKManager::isPlovikView = false;

void ChannelSDKManager::Awake() {
    Instance = this;
    if (auto* button = LoginBtn.Get()) button->SetActive(false);
}

void ChannelSDKManager::Init() {
    GetGameObject().AddComponent<QELTSDKManager>();
    // Relies on AddComponent having run the new component's Awake, which is what sets Instance.
    QELTSDKManager::Instance->Init();
    uChannel = "qelt";
}

void ChannelSDKManager::SetLoginCompleteFunc(LoginCompleteFunc func) { CompleteFunc = std::move(func); }

void ChannelSDKManager::Login() {
    assert(QELTSDKManager::Instance && "ChannelSDKManager::Login needs Init first");
    // Passes a copy, so a repeated login reuses the same callback.
    if (auto* manager = QELTSDKManager::Instance.Get()) manager->Login(CompleteFunc);
    AnalyticsManager::SendEventInternal("channel_login");
}

void ChannelSDKManager::RegisterType() {
    engine::reflect::Component<ChannelSDKManager>("ChannelSDKManager").Field("LoginBtn", &ChannelSDKManager::LoginBtn);
    engine::reflect::Component<QELTSDKManager>("QELTSDKManager");
}
