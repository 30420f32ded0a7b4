#pragma once
// The game-backend service: its rules, written once, behind a JSON request and answer. The in-process
// transport calls it directly; a server (the tests' loopback one) puts it behind HTTP.
//
// Calls (action, then the request's JSON object):
//   login-custom-id        {customId, createAccount}  -> {playFabId, sessionTicket, newlyCreated,
//                                                          entityToken: {entity: {id, type}}}
//   get-title-data         {}                          -> {data: {key: value}}
//   update-user-data       {data: {key: value}}        -> {dataVersion}
//   get-user-data          {playFabId}                 -> {dataVersion[, data: {key: {value, lastUpdated,
//                                                          permission}}]}  (no data: nothing ever stored)
//   write-player-event     {eventName, body: {...}}    -> {eventId}
//   get-files              {entity: {id, type}}        -> {entity, files: {name: {fileName, size,
//                                                          lastModified, downloadUrl}}}
//   initiate-file-uploads  {entity, fileNames: [...]}  -> {entity, uploadDetails: [{fileName, uploadUrl}]}
//   finalize-file-uploads  {entity, fileNames: [...]}  -> {entity, files: {...as get-files}}
//   abort-file-uploads     {entity, fileNames: [...]}  -> {entity}
// A success answers {"data": {...}} with status 200; a refusal {"error": {code, name, message}} with a
// 4xx or 5xx status. Every call but the login needs the session ticket of a login and touches only that
// player's data (a player id or entity of anyone else is refused). Download and upload addresses are
// plain addresses under the content base, each carrying its own token in the query, and need no session.
//
// Stored under the data folder: accounts.json (accounts by a digest of the custom id: no custom id is
// stored), players/<id>/userdata.json, players/<id>/events.jsonl (one JSON line per player event) and
// files/<entity id>/<file name>. Session tickets and transfer tokens live in memory only, as digests.
// Safe to call from several threads.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace sdk {

struct BackendServiceState;

struct ServiceAnswer {
    int status = 200;
    std::string body;  // JSON text for calls; the file's bytes for a successful download
};

// Codes of the service's refusals; the name of each is given in the answer.
namespace BackendErrorCode {
constexpr int InvalidRequest = 1000;
constexpr int NotLoggedIn = 1001;
constexpr int SessionInvalid = 1002;
constexpr int AccessDenied = 1003;
constexpr int AccountNotFound = 1004;
constexpr int UnknownAction = 1005;
constexpr int TitleDataUnavailable = 1006;
constexpr int StorageFailed = 1007;
constexpr int FileNotFound = 1008;
constexpr int NoPendingUpload = 1009;
constexpr int UploadIncomplete = 1010;
constexpr int InvalidAddress = 1011;
constexpr int FileOperationPending = 1350;  // an upload is already pending for this entity
// Raised by clients, not by the service:
constexpr int ConnectionFailed = 2;
constexpr int BadAnswer = 3;
}  // namespace BackendErrorCode

class BackendService {
public:
    struct Options {
        std::string dataDir;        // where accounts, user data, events and files are kept
        std::string titleDataPath;  // JSON object of texts; a missing document is empty title data
        std::string contentBase;    // start of the download and upload addresses, without a final "/"
    };

    explicit BackendService(Options options);
    ~BackendService();

    // The service of this process: data in the state folder, title data from the content document
    // backend/titledata.json, content addresses under InProcessBase.
    static std::shared_ptr<BackendService> CreateDefault();
    static constexpr std::string_view InProcessBase = "http://backend.invalid";

    const Options& GetOptions() const { return options; }

    // `sessionTicket` is empty when the caller has none.
    ServiceAnswer Call(std::string_view action, std::string_view request, std::string_view sessionTicket);
    // `target` is the address after the content base: path and query.
    ServiceAnswer GetContent(std::string_view target);
    ServiceAnswer PutContent(std::string_view target, std::string_view bytes);

    // Whether `address` starts with this service's content base.
    bool ServesAddress(std::string_view address) const;

private:
    Options options;
    std::mutex mutex;
    std::unique_ptr<BackendServiceState> state;
};

}  // namespace sdk
