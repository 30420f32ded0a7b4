/*
 * Tests the consent panel and the preference that outlives it. Show opens the panel and keeps a
 * callback, or calls it at once when the PrivacyPolicy key is already stored; AccpetClick stores
 * the consent, hides the panel and runs the kept callback. Consent belongs to the preferences and
 * not to a panel, so it reaches other panels and, once saved, later runs. The fixture builds
 * panels by hand and imitates a restart, and the link test puts a shell script in the browser's
 * place.
 */
#include "startup/PrivacyPolicyManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Preferences.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/net/Browser.h"
#include "tests/support/EngineFixture.h"

using engine::GameObject;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

class PrivacyConsent : public testsupport::EngineTest {
protected:
    // A panel whose root starts hidden, as the scene authors it.
    PrivacyPolicyManager* MakePanel() {
        auto* holder = GameObject::Create("Privacy");
        // The panel's root is a child of the object that carries the component, so hiding the root
        // leaves the component's own object active.
        auto* root = GameObject::Create("Panel", &holder->GetTransform());
        root->SetActive(false);
        auto* panel = holder->AddComponent<PrivacyPolicyManager>();
        panel->m_Root = root;
        return panel;
    }
    // The process ends and a new one starts on the same preference file.
    void Restart() {
        engine::Engine::Reset();
        // Replaces the values in memory with those in the file, so a test must call Save before
        // Restart for a value to survive.
        PlayerPrefs::Reload();
    }
};

}  // namespace

TEST_F(PrivacyConsent, AcceptanceHidesThePanelAndIsSavedBeforeTheCallbackRuns) {
    auto* panel = MakePanel();
    int calls = 0;
    bool savedWhenCalled = false;
    panel->Show([&] {
        ++calls;
        PlayerPrefs::Reload();  // read what is on disk, not what is in memory
        savedWhenCalled = PlayerPrefs::GetInt("PrivacyPolicy", 0) == 1;
    });
    EXPECT_TRUE(panel->Enable());
    EXPECT_EQ(calls, 0) << "the callback waits for acceptance";

    panel->AccpetClick();
    EXPECT_FALSE(panel->Enable());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(savedWhenCalled);

    // The callback is not dropped after its first use, so a second press takes calls from 1 to 2
    // while the stored value stays 1.
    panel->AccpetClick();
    EXPECT_EQ(calls, 2) << "the kept callback runs on every press";
    EXPECT_EQ(PlayerPrefs::GetInt("PrivacyPolicy"), 1);
}

TEST_F(PrivacyConsent, StoredConsentRunsTheCallbackAtOnceAfterARestart) {
    struct Case {
        const char* name;
        // The presence of the key decides, not its value: a stored 0 counts as consent too.
        int stored;  // written by an earlier run
    } cases[] = {{"accepted", 1}, {"any stored value counts", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt("PrivacyPolicy", c.stored);
        ASSERT_TRUE(PlayerPrefs::Save());
        Restart();

        auto* panel = MakePanel();
        int calls = 0;
        panel->Show([&] { ++calls; });
        EXPECT_EQ(calls, 1) << "inside Show";
        EXPECT_FALSE(panel->Enable()) << "the panel is not shown";
        // A null callback is allowed. With consent stored there is nothing to run, so calls stays
        // at 1.
        panel->Show(nullptr);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(panel->Enable());
        // Removed from memory and then from the file, so the next case depends only on the value
        // it stores itself.
        PlayerPrefs::DeleteKey("PrivacyPolicy");
        PlayerPrefs::Save();
    }
}

TEST_F(PrivacyConsent, OnlyTheLatestShowIsAnsweredOnAcceptance) {
    auto* panel = MakePanel();
    std::vector<std::string> calls;
    panel->Show([&] { calls.push_back("first"); });
    // Replaces the first callback instead of joining it, so one acceptance gives one answer.
    panel->Show([&] { calls.push_back("second"); });
    panel->AccpetClick();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    // A different panel, yet it sees the consent that the first one stored.
    auto* other = MakePanel();
    other->Show(nullptr);
    EXPECT_FALSE(other->Enable()) << "consent is already stored";
    other->AccpetClick();  // no callback kept: nothing to run
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PrivacyConsent, ACallbackThatShowsAgainKeepsRunningOnItsOwnState) {
    // The callback replaces itself by calling Show, then goes on using what it captured.
    auto* panel = MakePanel();
    std::vector<std::string> seen;
    // 64 characters are too many for the usual inline string buffer. If Show destroyed the running
    // callback while replacing it, the later read of name would touch freed memory.
    std::string name(64, 'n');  // held on the heap by the callback
    // name is captured by copy and so lives inside the callback; the rest is captured by reference
    // and outlives it.
    auto reentrant = [&, name] {
        panel->Show([&] { seen.push_back("later"); });
        seen.push_back(name);
    };
    panel->Show(reentrant);
    panel->AccpetClick();    // runs on acceptance; consent is stored, so its own Show answers at once
    panel->Show(reentrant);  // runs inside Show
    // Each run calls the inner Show first, which answers at once with "later", and then adds name.
    // Two runs give four entries in this order.
    EXPECT_EQ(seen, (std::vector<std::string>{"later", name, "later", name}));
}

TEST_F(PrivacyConsent, EnableFollowsTheRootAndItsParents) {
    auto* panel = MakePanel();
    panel->SetEnable(true);
    EXPECT_TRUE(panel->Enable());
    // Only the parent is switched off. Enable reports whether the root is really active in the
    // tree, while the root's own flag stays true.
    panel->GetGameObject().SetActive(false);
    EXPECT_FALSE(panel->Enable()) << "a parent of the root is inactive";
    EXPECT_TRUE(panel->m_Root->ActiveSelf());
    panel->GetGameObject().SetActive(true);
    panel->SetEnable(false);
    EXPECT_FALSE(panel->m_Root->ActiveSelf());
}

TEST_F(PrivacyConsent, InstanceIsTheLastPanelCreatedAndReadsNoneOnceDestroyed) {
    auto* first = MakePanel();
    EXPECT_EQ(PrivacyPolicyManager::Instance.Get(), first);
    auto* second = MakePanel();
    EXPECT_EQ(PrivacyPolicyManager::Instance.Get(), second);
    engine::Destroy(&second->GetGameObject());
    // Destruction is complete only after a frame has run. The first panel still exists, but
    // Instance does not fall back to it.
    Frames(1);
    EXPECT_FALSE(PrivacyPolicyManager::Instance);
}

TEST_F(PrivacyConsent, AMissingRootIsALoggedErrorAndConsentIsStillKept) {
    auto* holder = GameObject::Create("Privacy");
    // m_Root is left unset on purpose. Show logs the error but still keeps the callback, so
    // acceptance can be given and stored without anything to display.
    auto* panel = holder->AddComponent<PrivacyPolicyManager>();
    int calls = 0;
    panel->Show([&] { ++calls; });
    EXPECT_EQ(log->Count(LogLevel::Error, "m_Root is not set"), 1u);
    EXPECT_FALSE(panel->Enable());
    panel->AccpetClick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("PrivacyPolicy"));
}

TEST_F(PrivacyConsent, TheLinkComesFromItsSettingAndOpensInTheBrowser) {
    std::string script = tempDir + "/opener.sh", record = tempDir + "/opened.txt";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << "'\n";
    ::chmod(script.c_str(), 0755);
    engine::Browser::SetOpener(script);

    auto* unset = MakePanel();
    // This panel was made while the setting was absent, so the click logs an error that names the
    // setting.
    unset->LinkClick();
    EXPECT_EQ(log->Count(LogLevel::Error, "no privacy-policy link is set (setting TILECARDS_PRIVACY_POLICY_URL)"), 1u);

    engine::Settings::Override("TILECARDS_PRIVACY_POLICY_URL", "https://example.com/privacy?lang=zh");
    // Made after the override: m_linkUrl already holds the setting's value when the panel has just
    // been created.
    auto* panel = MakePanel();
    EXPECT_EQ(panel->m_linkUrl, "https://example.com/privacy?lang=zh");
    panel->LinkClick();
    // The script runs as its own process, so its output is read only after it has exited, or after
    // about four seconds of polling.
    for (int i = 0; i < 2000 && engine::Browser::RunningCount() > 0; ++i) {
        engine::Browser::Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::stringstream opened;
    opened << std::ifstream(record).rdbuf();
    // The script prints one line for each argument, so a single line shows that the address, with
    // its query, arrived as one argument.
    EXPECT_EQ(opened.str(), "https://example.com/privacy?lang=zh\n");
    // Restores the process-wide opener for the tests that follow.
    engine::Browser::SetOpener("xdg-open");
}
