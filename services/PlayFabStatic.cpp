#include "services/PlayFabStatic.h"

#include "engine/core/DeviceInfo.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "services/ChannelSDKManager.h"

std::optional<std::map<std::string, sdk::UserDataRecord>> PlayFabStatic::userDataDic;
std::optional<std::map<std::string, std::string>> PlayFabStatic::titleDataDic;
std::string PlayFabStatic::playFabId;
std::function<void(bool)> PlayFabStatic::ActionFunc;
std::string PlayFabStatic::entityId;
std::string PlayFabStatic::entityType;
std::string PlayFabStatic::entityToken;

namespace {

// The title data key whose value ReviewVersionCheck compares with the application version.
constexpr const char* ReviewVersionKey = "quorbeliosreview_ver";

// A map that, like the body of a player event, refuses a key it already holds.
void AddUnique(sdk::EventBody& body, const std::string& key, const std::string& value) {
    // SendEvent adds seven entries at most, so a linear search is enough, and appending keeps them
    // in the order they were added.
    for (const auto& entry : body) {
        if (entry.first == key) throw std::invalid_argument("an item with the same key has already been added: " + key);
    }
    body.emplace_back(key, value);
}

}  // namespace

void PlayFabStatic::Start(const std::string& CustomIdValue, std::function<void(bool)> _actionFunc) {
    // Kept before the request goes out, so that an answer arriving at once still finds it.
    ActionFunc = std::move(_actionFunc);
    sdk::BackendClient::LoginWithCustomId(CustomIdValue, true, OnLoginSuccess, OnLoginFailure);
}

void PlayFabStatic::OnLoginSuccess(const sdk::LoginResult& result) {
    playFabId = result.playFabId;
    engine::Log::Info("Hello PlayFab\xEF\xBC\x81 " + engine::OutsideText(playFabId));
    GetTitleData(ReviewVersionCheck);
    if (result.entity) {
        entityId = result.entity->id;
        entityType = result.entity->type;
    } else {
        // Never keep an earlier player's entity: file operations would reach the wrong files.
        entityId.clear();
        entityType.clear();
        engine::Log::Warning("The backend login gave no entity key; file transfers cannot be made");
    }
}

void PlayFabStatic::OnLoginFailure(const sdk::BackendError& error) {
    engine::Log::Error(error.Report());
    if (ActionFunc) {
        auto action = ActionFunc;  // the action may call Start and replace the kept one
        action(false);
    }
}

void PlayFabStatic::ReviewVersionCheck() {
    std::string v = GetTitleData(ReviewVersionKey);
    engine::Log::Info("iosreview_ver\xEF\xBC\x9A +" + engine::OutsideText(v));
    if (engine::ApplicationInfo::Platform() == "Android") return;
    if (ActionFunc) {
        auto action = ActionFunc;  // the action may call Start and replace the kept one
        action(!v.empty() && v == engine::ApplicationInfo::Version());
    }
}

void PlayFabStatic::GetTitleData(std::function<void()> completeFunc) {
    // Each lambda holds its own copy of completeFunc, because the answer can arrive after this
    // call has returned.
    sdk::BackendClient::GetTitleData(
        [completeFunc](const sdk::TitleDataResult& result) {
            titleDataDic = result.data;
            if (completeFunc) completeFunc();
        },
        [completeFunc](const sdk::BackendError& error) {
            engine::Log::Error("GetTitleData == " + error.Report());
            if (completeFunc) completeFunc();
        });
}

std::string PlayFabStatic::GetTitleData(const std::string& key) {
    // Title data not loaded, an absent key and an empty value all look the same to the caller.
    if (!titleDataDic) return "";
    auto it = titleDataDic->find(key);
    return it == titleDataDic->end() ? "" : it->second;
}

void PlayFabStatic::SetUserData(const std::map<std::string, std::string>& dataDic, std::function<void(bool)> completeFunc) {
    // An empty player id means that no login has succeeded yet.
    if (playFabId.empty()) {
        if (completeFunc) completeFunc(false);
        return;
    }
    sdk::BackendClient::UpdateUserData(
        dataDic,
        [completeFunc](const sdk::UpdateUserDataResult&) {
            if (completeFunc) completeFunc(true);
            engine::Log::Info("Successfully updated user data");
        },
        [completeFunc](const sdk::BackendError& error) {
            if (completeFunc) completeFunc(false);
            engine::Log::Info("Setting user data failed");
            engine::Log::Info(error.Report());
        });
}

void PlayFabStatic::GetUserData(std::function<void(bool)> completeFunc) {
    sdk::BackendClient::GetUserData(
        playFabId,
        [completeFunc](const sdk::UserDataResult& result) {
            engine::Log::Info("Got user data:");
            if (result.data) {
                // Stored before the callback runs, so the callback can already read the new
                // userDataDic. An answer without data, or an error, gives false and leaves the
                // earlier map in place.
                userDataDic = *result.data;
                if (completeFunc) completeFunc(true);
                engine::Log::Info("result.Data.Count: " + std::to_string(result.data->size()));
            } else {
                engine::Log::Info("No Ancestor");
                if (completeFunc) completeFunc(false);
            }
        },
        [completeFunc](const sdk::BackendError& error) {
            if (completeFunc) completeFunc(false);
            engine::Log::Info("Got error retrieving user data:");
            engine::Log::Info(error.Report());
        });
}

void PlayFabStatic::SendEvent(const std::string& eventName, const std::string& state, const std::string& parma) {
    try {
        sdk::EventBody body;
        AddUnique(body, state, parma);
        AddUnique(body, "version", engine::ApplicationInfo::Version());
        AddUnique(body, "username", ChannelSDKManager::uName);
        AddUnique(body, "openid", ChannelSDKManager::uid);
        AddUnique(body, "channel", ChannelSDKManager::uChannel);
        AddUnique(body, "playfabid", playFabId);
        AddUnique(body, "dev", engine::SystemInfo::DeviceModel() + "|" + engine::SystemInfo::DeviceName() + "|" +
                                   engine::SystemInfo::OperatingSystem());
        SendCustomEvent(eventName, body);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("WritePlayerEvent error:") + engine::OutsideText(e.what()));
    }
}

void PlayFabStatic::SendCustomEvent(const std::string& eventName, const sdk::EventBody& eventData) {
    sdk::BackendClient::WritePlayerEvent(
        eventName, eventData, [](const sdk::WriteEventResult&) { engine::Log::Info("Event logged successfully"); },
        [](const sdk::BackendError& error) {
            engine::Log::Error("Error logging event: " + engine::OutsideText(error.message));
        });
}
