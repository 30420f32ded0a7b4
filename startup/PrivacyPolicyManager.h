#pragma once
// The privacy-consent panel. Show(callback) opens the panel until the player has accepted the policy once;
// from then on (the preference "PrivacyPolicy" is present, whatever its value) Show runs the callback at once.
// Nothing on the start-up road calls Show: it is there for code running in the same process.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PrivacyPolicyManager : public engine::Component {
public:
    static constexpr const char* PreferenceKey = "PrivacyPolicy";
    // The setting that holds the policy's web address; when present it replaces the authored m_linkUrl.
    static constexpr const char* LinkSetting = "TILECARDS_PRIVACY_POLICY_URL";

    const char* TypeName() const override { return "PrivacyPolicyManager"; }
    static void RegisterType();

    // Root of the panel, shown and hidden as a whole. Set in the scene.
    engine::Ref<engine::GameObject> m_Root;
    // Web address of the privacy policy.
    std::string m_linkUrl;

    // The panel created last; none before (and once it is destroyed).
    static engine::Ref<PrivacyPolicyManager> Instance;

    // Whether m_Root is active in the hierarchy / activates or deactivates it.
    bool Enable() const;
    void SetEnable(bool value);

    // Keeps completeFunc (also when empty) as the one to run on acceptance. Without stored consent the panel is
    // shown; with it, completeFunc runs inside this call and the panel is left alone.
    void Show(std::function<void()> completeFunc);
    // The accept button: hides the panel, stores and saves the consent, then runs the kept callback. The consent
    // is saved first so that a callback which loads a scene, quits or fails cannot lose it.
    void AccpetClick();
    // The policy link button: opens m_linkUrl in the system browser.
    void LinkClick();

protected:
    void Awake() override;

private:
    bool HasRoot(const char* operation) const;

    std::function<void()> m_completeFunc;
};
