#pragma once
// The game backend's client library: typed calls of the service (see BackendService.h), results and
// errors delivered to the given callbacks on the main loop, never inside the call. The library keeps the
// session of the last successful login in memory and sends it with every later call; it never logs it.
//
// The transport is chosen at the first call: over HTTP when the setting TILECARDS_BACKEND_ADDRESS is set
// (it must pass CheckServiceAddress; otherwise every call fails and the setting is named in the log),
// else the in-process service. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

class BackendTransport;

struct BackendError {
    int httpStatus = 0;  // 0 when the service was not reached
    int code = 0;        // see BackendErrorCode
    std::string name;    // the code's name, such as "FileOperationPending"
    std::string message;
    // One line naming the code, the status and the message; never holds a ticket or an id.
    std::string Report() const;
};

struct EntityKey {
    std::string id;
    std::string type;
};

struct LoginResult {
    std::string playFabId;
    bool newlyCreated = false;
    std::optional<EntityKey> entity;  // the entity key of the login's entity token
};

struct TitleDataResult {
    std::map<std::string, std::string> data;
};

struct UserDataRecord {
    std::string value;
    std::string lastUpdated;
    std::string permission;
};

struct UserDataResult {
    std::optional<std::map<std::string, UserDataRecord>> data;  // none: the player has no user data
    long long dataVersion = 0;
};

struct UpdateUserDataResult {
    long long dataVersion = 0;
};

struct WriteEventResult {
    std::string eventId;
};

struct FileMetadata {
    std::string fileName;
    std::string downloadUrl;
    std::uint64_t size = 0;
};

struct GetFilesResult {
    std::map<std::string, FileMetadata> metadata;  // by file name
};

struct UploadDetails {
    std::string fileName;
    std::string uploadUrl;
};

struct InitiateUploadsResult {
    std::vector<UploadDetails> uploadDetails;
};

struct AbortUploadsResult {};

// A player event's body: keys and text values in the order they are sent.
using EventBody = std::vector<std::pair<std::string, std::string>>;

class BackendClient {
public:
    template <class Result>
    using Success = std::function<void(const Result&)>;
    using Failure = std::function<void(const BackendError&)>;
    using Bytes = std::vector<std::uint8_t>;

    static void LoginWithCustomId(const std::string& customId, bool createAccount, Success<LoginResult> success,
                                  Failure failure);
    static void GetTitleData(Success<TitleDataResult> success, Failure failure);
    static void UpdateUserData(const std::map<std::string, std::string>& data, Success<UpdateUserDataResult> success,
                               Failure failure);
    static void GetUserData(const std::string& playFabId, Success<UserDataResult> success, Failure failure);
    static void WritePlayerEvent(const std::string& eventName, const EventBody& body, Success<WriteEventResult> success,
                                 Failure failure);

    static void GetFiles(const EntityKey& entity, Success<GetFilesResult> success, Failure failure);
    static void InitiateFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                    Success<InitiateUploadsResult> success, Failure failure);
    static void FinalizeFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                    Success<GetFilesResult> success, Failure failure);
    static void AbortFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                 Success<AbortUploadsResult> success, Failure failure);

    // Plain GET and PUT of a download or upload address; a failure is one text.
    static void SimpleGet(const std::string& address, std::function<void(const Bytes&)> success,
                          std::function<void(const std::string&)> failure);
    static void SimplePut(const std::string& address, Bytes bytes, std::function<void(const Bytes&)> success,
                          std::function<void(const std::string&)> failure);

    static bool IsLoggedIn();

    // Tests and tools: use `transport` from now on, and forget the session.
    static void SetTransport(std::shared_ptr<BackendTransport> transport);
    // Forgets the transport (chosen again at the next call) and the session.
    static void Reset();
};

}  // namespace sdk
