/*
 * Asks for privacy consent once and runs a callback when it is given. Show keeps the callback and
 * either opens the panel or, with consent stored, runs it at once; AccpetClick stores the consent
 * and runs the same kept callback. Other code reaches the panel through Instance, which Awake
 * sets.
 */
#include "startup/PrivacyPolicyManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Settings.h"
#include "engine/net/Browser.h"
#include "engine/reflect/Registry.h"

engine::Ref<PrivacyPolicyManager> PrivacyPolicyManager::Instance;

void PrivacyPolicyManager::RegisterType() {
    engine::reflect::Component<PrivacyPolicyManager>("PrivacyPolicyManager")
        .Field("m_Root", &PrivacyPolicyManager::m_Root)
        .Field("m_linkUrl", &PrivacyPolicyManager::m_linkUrl)
        .Method("AccpetClick", &PrivacyPolicyManager::AccpetClick)
        .Method("LinkClick", &PrivacyPolicyManager::LinkClick);
}

void PrivacyPolicyManager::Awake() {
    Instance = this;
    // Without the setting, the link authored in the scene stays in force.
    if (auto link = engine::Settings::Get(LinkSetting)) m_linkUrl = *link;
}

// operation names the caller in the log, so one message serves several methods.
bool PrivacyPolicyManager::HasRoot(const char* operation) const {
    if (m_Root) return true;
    engine::Log::Error(std::string("PrivacyPolicyManager.") + operation + ": the panel root m_Root is not set on " +
                       GetName());
    return false;
}

// A missing root reads as not enabled and, unlike in SetEnable, is not logged.
bool PrivacyPolicyManager::Enable() const { return m_Root && m_Root->ActiveInHierarchy(); }

void PrivacyPolicyManager::SetEnable(bool value) {
    if (HasRoot("Enable")) m_Root->SetActive(value);
}

void PrivacyPolicyManager::Show(std::function<void()> completeFunc) {
    // Kept before the consent test, because AccpetClick needs it later when the panel opens.
    m_completeFunc = std::move(completeFunc);
    if (!engine::PlayerPrefs::HasKey(PreferenceKey)) {
        if (HasRoot("Show")) m_Root->SetActive(true);
        return;
    }
    if (m_completeFunc) {
        auto callback = m_completeFunc;  // the callback may call Show and replace the kept one
        callback();
    }
}

void PrivacyPolicyManager::AccpetClick() {
    // A missing root is logged, but the consent is still saved and the callback still runs.
    if (HasRoot("AccpetClick")) m_Root->SetActive(false);
    engine::PlayerPrefs::SetInt(PreferenceKey, 1);
    engine::PlayerPrefs::Save();
    // The callback is not cleared after running, so a further call runs it again.
    if (m_completeFunc) {
        auto callback = m_completeFunc;  // the callback may call Show and replace the kept one
        callback();
    }
}

void PrivacyPolicyManager::LinkClick() {
    if (m_linkUrl.empty()) {
        engine::Log::Error(std::string("PrivacyPolicyManager: no privacy-policy link is set (setting ") + LinkSetting +
                           ")");
        return;
    }
    engine::Browser::OpenURL(m_linkUrl);
}
