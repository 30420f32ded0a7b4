#include "startup/MainMenuManager.h"

#include <algorithm>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Settings.h"
#include "engine/net/Browser.h"
#include "engine/reflect/Registry.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/AnalyticsManager.h"
#include "services/ChannelSDKManager.h"
#include "services/GameStaticKey.h"
#include "services/PlayFabStatic.h"
#include "startup/DriverDll.h"

namespace {

constexpr const char* LoggingInText = "登录中...";
constexpr const char* UpdateFailedText = "Update failed. Please restart the game.";
constexpr const char* SceneFailedText = "Scene loading failed. Please restart the game.";
constexpr const char* EntryMissingLine = "[HybridCLR] HotUpdateEntry.Start was not found; continuing with scene loading.";

// Without a line break find_first_of gives npos and the whole text is returned; "a\r\nb" gives
// "a".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

void MainMenuManager::RegisterType() {
    engine::reflect::Component<MainMenuManager>("MainMenuManager")
        .Field("loadingSlider", &MainMenuManager::loadingSlider)
        .Field("loadingText", &MainMenuManager::loadingText)
        .Field("ageIcon", &MainMenuManager::ageIcon)
        .Field("HealthAdvice", &MainMenuManager::HealthAdvice)
        .Method("StartChannelLogin", &MainMenuManager::StartChannelLogin)
        .Method("LinkAppInfoClick", &MainMenuManager::LinkAppInfoClick);
}

void MainMenuManager::SetSlider(float value) {
    if (auto* slider = loadingSlider.Get()) slider->SetValue(value);
}

void MainMenuManager::SetText(const std::string& text) {
    if (auto* label = loadingText.Get()) label->text = text;
}

void MainMenuManager::ShowUpdateFailure(const std::string& message) {
    // Messages can carry two digests: set smaller than the progress texts, they fit the label below the title.
    if (auto* label = loadingText.Get()) {
        // Saved only the first time: a second failure in a row would otherwise record the reduced
        // size as the label's own. With a size of 36 the label drops to 22; one of 18 stays at 18.
        if (!_progressFontSize) _progressFontSize = label->fontSize;
        label->fontSize = std::min(label->fontSize, FailureFontSize);
    }
    SetText(std::string(UpdateFailedText) + "\n" + message);
}

void MainMenuManager::Awake() {
    engine::Application::SetTargetFrameRate(60);
    engine::Application::SetVSyncCount(0);
    engine::Application::SetSleepTimeout(engine::Application::NeverSleep);
}

void MainMenuManager::Start() {
    ChannelSDKManager* channel = ChannelSDKManager::Instance.Get();
    // Leaving here skips everything below, including the analytics start and the "main_menu_open"
    // event.
    if (!channel) {
        engine::Log::Error("MainMenuManager: the scene has no ChannelSDKManager; the login cannot start");
        return;
    }
    channel->Init();
    engine::Ref<MainMenuManager> self(this);
    // The handler is set before the login routine starts, so the result of that request finds it
    // in place.
    channel->SetLoginCompleteFunc([self](bool result, const std::string& uid, const std::string& uname,
                                         const std::string& paramStr) {
        if (auto* screen = self.Get()) screen->CompleteFunc(result, uid, uname, paramStr);
    });
    StartRoutine(IStartChannelLogin());
    if (!loadingText) engine::Log::Error("MainMenuManager: loadingText is not set on " + GetName());
    SetText(LoggingInText);
    InitUmeng();
    AnalyticsManager::SendEventInternal("main_menu_open");
}

void MainMenuManager::InitUmeng() {
    GameStaticKey::Load();
    // Start calls this after channel->Init(), and uChannel is passed as it stands at that point.
    // The keys are loaded before the client id is read.
    sdk::AnalyticsSdk::Start(GameStaticKey::UMENG_CLIENT_ID_ANDROID, ChannelSDKManager::uChannel);
}

engine::Routine MainMenuManager::IStartChannelLogin() {
    co_await engine::EndOfFrame{};
    // The manager is looked up again after the wait, since it may have been destroyed since the
    // routine was started.
    if (auto* channel = ChannelSDKManager::Instance.Get())
        channel->Login();
    else
        engine::Log::Error("MainMenuManager: the ChannelSDKManager is gone; no login is requested");
}

// There is no check for a login already under way: two calls start two routines and so make two
// requests.
void MainMenuManager::StartChannelLogin() { StartRoutine(IStartChannelLogin()); }

void MainMenuManager::CompleteFunc(bool result, const std::string& uid, const std::string& uname,
                                   const std::string& paramStr) {
    if (result) {
        // The identity is stored before the loader is added and the backend login starts, so code
        // run by either sees the new values.
        ChannelSDKManager::uid = uid;
        ChannelSDKManager::uName = uname;
        ChannelSDKManager::uParam = paramStr;
        // Returns as soon as the loader is added, so the backend login starts without waiting for
        // the game code to load.
        ActionFunc(true);
        PlayFabStatic::Start(engine::SystemInfo::DeviceUniqueIdentifier(), nullptr);
        AnalyticsManager::SendEventInternal(std::string("channel_login_complete_") + "success");
    } else {
        // A failed login leaves the stored uid, uName and uParam as they were. The button is the
        // way to another attempt, and both the manager and its button may be absent.
        if (auto* channel = ChannelSDKManager::Instance.Get()) {
            if (auto* button = channel->LoginBtn.Get()) button->SetActive(true);
        }
        AnalyticsManager::SendEventInternal(std::string("channel_login_complete_") + "failed");
    }
}

// isSheid is only logged; the game is entered whatever its value.
void MainMenuManager::ActionFunc(bool isSheid) {
    engine::Log::Info(engine::Format("ActionFunc: {0}", isSheid));
    EnterGame();
}

void MainMenuManager::EnterGame() {
    if (_loaderWorking) {
        engine::Log::Info("MainMenuManager: the game code is already loading; no second load is started");
        return;
    }
    // Raised before the component is added, so a login success arriving during that call is
    // already turned away.
    _loaderWorking = true;
    auto* loader = GetGameObject().AddComponent<DriverDll>();
    engine::Ref<MainMenuManager> self(this);
    loader->ProgressFunc = [self](float fraction, const std::string& message) {
        if (auto* screen = self.Get()) screen->ShowProgress(fraction, message);
    };
    loader->ErrorFunc = [self](const std::string& message) {
        if (auto* screen = self.Get()) screen->ShowLoadError(message);
    };
    loader->CompleteFunc = [self] {
        if (auto* screen = self.Get()) screen->OnLoaderComplete();
    };
}

void MainMenuManager::ShowProgress(float fraction, const std::string& message) {
    // Undoes the smaller failure size when a new load reports progress: a label cut from 36 to 22
    // goes back to 36. Before any failure _progressFontSize is empty and the size is left alone.
    if (auto* label = loadingText.Get(); label && _progressFontSize) label->fontSize = *_progressFontSize;
    SetSlider(fraction);
    SetText(message);
}

void MainMenuManager::ShowLoadError(const std::string& message) {
    // Lowered so that the next login success can add a new loader.
    _loaderWorking = false;
    ShowUpdateFailure(message);
}

void MainMenuManager::OnLoaderComplete() {
    // The loader's work ends here, whatever follows: a later login success runs the road again.
    _loaderWorking = false;
    // A returned text means the entry point exists but could not be called or raised an error; the
    // game scene is then not loaded.
    if (auto failure = InvokeHotUpdateEntry()) {
        ShowUpdateFailure(*failure);
        return;
    }
    StartRoutine(CatalogSceneAsync(GameSceneAddress));
}

std::optional<std::string> MainMenuManager::InvokeHotUpdateEntry() {
    const auto& assembly = DriverDll::HotUpdateAssembly();
    std::optional<engine::ManagedType> type;
    if (assembly) type = assembly->FindType("HotUpdateEntry");
    if (!type) {
        engine::Log::Warning(EntryMissingLine);
        return std::nullopt;
    }
    auto found = type->FindPublicStaticMethod("Start");
    std::string failure;
    switch (found.lookup) {
        case engine::MethodLookup::Found: {
            engine::InvokeResult outcome = found.method->Invoke();
            if (outcome.ok) return std::nullopt;
            engine::Log::Error("[HybridCLR] HotUpdateEntry.Start raised an error: " + engine::OutsideText(outcome.report));
            return engine::OutsideText(FirstLine(outcome.report));
        }
        case engine::MethodLookup::Overloaded:
            failure = "HotUpdateEntry declares more than one public static Start.";
            break;
        case engine::MethodLookup::HasParameters:
            failure = "HotUpdateEntry.Start takes parameters; it must take none.";
            break;
        case engine::MethodLookup::NoSuchMethod:
        case engine::MethodLookup::NotPublic:
        case engine::MethodLookup::NotStatic:
            engine::Log::Warning(EntryMissingLine);
            return std::nullopt;
    }
    engine::Log::Error("[HybridCLR] HotUpdateEntry.Start cannot be called: " + failure);
    return failure;
}

// sceneName is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
engine::Routine MainMenuManager::CatalogSceneAsync(std::string sceneName) {
    // The handle is kept for the scene's lifetime and never released.
    auto handle = engine::Catalogue::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    while (!handle.IsDone()) {
        // Progress is scaled so that 0.9 already shows as full: 0.45 gives 0.5 and "50.00%", and
        // the clamp holds 0.95, which would give about 1.06, at 1.
        float p = std::clamp(handle.PercentComplete() / 0.9f, 0.0f, 1.0f);
        SetSlider(p);
        SetText(engine::Format("{0:F2}", p * 100.0f) + "%");
        co_await engine::NextFrame{};
    }
    // Read only after IsDone. Success needs no further text, as the new scene replaces the open
    // ones.
    if (handle.Status() != engine::OperationStatus::Succeeded) {
        engine::Log::Error("Failed to load Catalog scene: " + sceneName);
        SetText(SceneFailedText);
    }
}

void MainMenuManager::LinkAppInfoClick() {
    auto url = engine::Settings::Get(WebFilingSetting);
    if (!url) {
        engine::Log::Error(std::string("MainMenuManager: no website-filing lookup page is set (setting ") +
                           WebFilingSetting + ")");
        return;
    }
    engine::Browser::OpenURL(*url);
}
