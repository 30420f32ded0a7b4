#pragma once
// The system's use of the game backend: custom-id login, the player id, title data with the review-version
// check, user data, player events with the standard body, and the entity-file transfer chain. Every
// operation returns at once; outcomes arrive on the main loop through the given callbacks. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "sdk/backend/BackendClient.h"

class PlayFabStatic {
public:
    PlayFabStatic() = default;

    // The player's user data from the last successful GetUserData that returned data; none before.
    static std::optional<std::map<std::string, sdk::UserDataRecord>> userDataDic;

    // The backend player id; empty before the first successful login.
    static const std::string& PlayFabID() { return playFabId; }

    // Logs in with the custom id, creating the account when it is new. On success the player id is kept,
    // title data is loaded and checked against the application version (see the .cpp); on failure the
    // error is logged and the action gets false. The action is kept before the request goes out.
    static void Start(const std::string& CustomIdValue, std::function<void(bool)> _actionFunc);

    // Loads all title data; `completeFunc` runs once, on success and on failure alike.
    static void GetTitleData(std::function<void()> completeFunc);
    // The value of `key` in the loaded title data, or "".
    static std::string GetTitleData(const std::string& key);

    // Before a login: false at once, nothing sent.
    static void SetUserData(const std::map<std::string, std::string>& dataDic, std::function<void(bool)> completeFunc);
    static void GetUserData(std::function<void(bool)> completeFunc);

    // Writes the player event `eventName` with the body {state: parma, "version", "username", "openid",
    // "channel", "playfabid", "dev"} in that order. A `state` equal to one of the fixed keys cannot be
    // put in the body: a warning is logged and nothing is sent.
    static void SendEvent(const std::string& eventName, const std::string& state, const std::string& parma);

    // Interface for other code; both do nothing.
    static void UploadFile_Data(const std::string& fileName, const std::string& localfilePath,
                                std::function<void(bool)> completeFunc);
    static void DownloadFile_Data(engine::Component* parent, const std::string& fileName, const std::string& localfilePath,
                                  std::function<void(bool)> completeFunc);

    // Raised when a file transfer is asked to start while another is in flight.
    class FileOperationRefused : public std::runtime_error {
    public:
        FileOperationRefused();
    };

private:
    friend struct PlayFabStaticProbe;  // tests reach the private state and the transfer chain

    static std::optional<std::map<std::string, std::string>> titleDataDic;
    static std::string playFabId;
    static std::function<void(bool)> ActionFunc;
    static std::string entityId;
    static std::string entityType;
    static std::string entityToken;

    static int GlobalFileLock;
    static std::optional<std::string> ActiveFileName;
    static std::optional<std::vector<std::uint8_t>> upLoadData;
    static std::optional<std::vector<std::uint8_t>> downLoadData;

    static void OnLoginSuccess(const sdk::LoginResult& result);
    static void OnLoginFailure(const sdk::BackendError& error);
    static void ReviewVersionCheck();
    static void SendCustomEvent(const std::string& eventName, const sdk::EventBody& eventData);

    // The transfer chain: a download and a three-step upload, counted in GlobalFileLock.
    static void LoadFiles(const std::string& fileName);
    static void UploadFile(const std::string& fileName);
    static sdk::EntityKey Entity();
    static void OnSharedFailure(const sdk::BackendError& error);
    static void OnGetFiles(const sdk::GetFilesResult& result);
    static void OnInitiateUpload(const sdk::InitiateUploadsResult& result);
    static void OnInitiateFailed(const sdk::BackendError& error);
    static void OnPutDone(const std::vector<std::uint8_t>& response);
    static void OnFinalized(const sdk::GetFilesResult& result);
    static void OnAborted(const sdk::AbortUploadsResult& result);
};
