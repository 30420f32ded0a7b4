#pragma once
// The start-up screen: carries the start-up road from launch to the game scene.
//
//   created   frame settings (60 frames per second, no vertical sync, the screen never sleeps)
//   started   channel login initialised, login-result handler registered, login routine started (the request
//             goes out at the end of the frame), "登录中..." shown, analytics started, "main_menu_open" sent
//   success   identity stored, hot-update loader added to this object, backend login started
//   failure   the channel manager's login button shown again; each press requests one more login
//   loaded    the entry point HotUpdateEntry.Start of the loaded code runs, then the catalogue scene "Game"
//             replaces the open scenes while its progress is shown as a percentage
//
// Failures of the loader, of the entry point and of the scene load are shown in the loading text with the
// advice to restart the game; nothing retries. The slider and the text label may be unset: displays skip them.
//
// A second login success while a loader is working (from the first success until the loader reports its failure
// or its completion) stores the identity and starts the backend login again, but adds no second loader. A
// success after the load has ended, however it ended, runs the whole road again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class MainMenuManager : public engine::Component {
public:
    // Settings holding the web addresses the screen uses.
    static constexpr const char* WebFilingSetting = "TILECARDS_WEB_FILING_URL";  // national website-filing lookup
    static constexpr const char* ProbeSetting = "TILECARDS_PROBE_URL";           // connectivity probe
    static constexpr const char* GameSceneAddress = "Game";

    const char* TypeName() const override { return "MainMenuManager"; }
    static void RegisterType();

    engine::Ref<engine::Slider> loadingSlider;  // progress of the loader and of the game-scene load
    engine::Ref<engine::Text> loadingText;      // status, progress and failure texts
    engine::Ref<engine::GameObject> ageIcon;       // shown on the screen; no code touches it
    engine::Ref<engine::GameObject> HealthAdvice;  // shown on the screen; no code touches it

    // Button operations wired in the scene.
    // Starts one more login routine (the retry after a failed login); nothing else is redone.
    void StartChannelLogin();
    // Opens the national website-filing lookup page (the setting WebFilingSetting) in the system browser.
    void LinkAppInfoClick();

protected:
    void Awake() override;
    void Start() override;

private:
    friend struct MainMenuManagerProbe;  // tests start the routines that nothing on the road starts

    void InitUmeng();
    void ActionFunc(bool isSheid);
    void EnterGame();
    // Runs the entry point of the loaded code. None when start-up may go on (the entry point ran, or it is
    // missing and a warning was logged); the message to show when the entry point cannot be called or raised.
    static std::optional<std::string> InvokeHotUpdateEntry();
    void CompleteFunc(bool result, const std::string& uid, const std::string& uname, const std::string& paramStr);
    engine::Routine IStartChannelLogin();
    engine::Routine CatalogSceneAsync(std::string sceneName);

    // The loader's callbacks.
    void ShowProgress(float fraction, const std::string& message);
    void ShowLoadError(const std::string& message);
    void OnLoaderComplete();

    // Routines that nothing on the road starts.
    // Checks for and applies catalogue updates, reads the labels of "labelconfig", sizes and downloads each
    // label with progress in megabytes, then runs completeFunc.
    engine::Routine PreloadResources(std::function<void()> completeFunc);
    // The engine's asynchronous scene load by name, with an eased progress display.
    engine::Routine LoadSceneAsync(std::string sceneName);
    // One second of timed progress, then the scene by name at once, at the end of a frame.
    engine::Routine LoadScene(std::string sceneName);
    // Fetches the probe address and logs the page or the error.
    engine::Routine GetGoogle();

    void SetSlider(float value);
    void SetText(const std::string& text);
    // "Update failed. Please restart the game.", a line break and `message`, in FailureFontSize.
    void ShowUpdateFailure(const std::string& message);

    static constexpr float FailureFontSize = 22.0f;
    std::optional<float> _progressFontSize;  // the label's own size, while a failure is shown smaller

    bool _loaderWorking = false;
};
