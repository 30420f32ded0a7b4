/*
 * Answers backend calls with JSON and keeps the results in files and in one shared state object.
 * Call parses the request, handles a login at once, and otherwise turns the ticket into a session
 * before handing over to one function per action. Helpers report a refusal by throwing Failure,
 * which the public entry points turn into an error answer. A file upload runs in order: initiate
 * hands out addresses, PutContent collects bytes in memory, and finalize writes them to disk or
 * abort drops them. The public calls that touch the state hold one mutex throughout, so the
 * helpers take no lock themselves.
 */
#include "sdk/backend/BackendService.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "sdk/Tokens.h"

namespace sdk {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace Code = BackendErrorCode;

// Counted from the moment an address is issued; using an address does not extend it.
constexpr auto TransferLifetime = std::chrono::minutes(15);
// Sent out in entity keys and compared again by RequireOwnEntity, so a client can return the key
// from its login unchanged.
constexpr const char* EntityType = "title_player_account";

// Thrown by the helpers and caught in Call, GetContent and PutContent. It does not derive from
// std::exception, so a handler for that type alone would let it through.
struct Failure {
    int status;
    int code;
    std::string name;
    std::string message;
};

// Being noreturn, it lets callers test an iterator or a value, refuse, and use it on the next line
// without an else branch.
[[noreturn]] void Refuse(int status, int code, std::string name, std::string message) {
    throw Failure{status, code, std::move(name), std::move(message)};
}
[[noreturn]] void Invalid(std::string message) {
    Refuse(400, Code::InvalidRequest, "InvalidRequest", std::move(message));
}
[[noreturn]] void StorageFailed(std::string message) {
    Refuse(500, Code::StorageFailed, "StorageFailed", std::move(message));
}

ServiceAnswer Answer(int status, const Json& body) { return {status, body.dump()}; }

// The nested braces become JSON objects because each inner list is a pair that starts with a text:
// {"error": {"code": ..., "name": ..., "message": ...}}.
ServiceAnswer ErrorAnswer(const Failure& f) {
    return Answer(f.status, Json{{"error", {{"code", f.code}, {"name", f.name}, {"message", f.message}}}});
}

// The ids made here also serve as folder names under players and files, so a new format must
// remain usable as a single path component.
std::string NewId() {
    std::string id = RandomHex(8);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

// gmtime_r yields UTC, which is what the final Z states. With a four-digit year the text takes 20
// characters plus the terminator, well within the buffer.
std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// Parses a request, refusing repeated keys in any object (a plain parser would keep only the last one).
Json ParseRequest(std::string_view text) {
    std::string error;
    auto parsed = engine::ParseJson<Json>(text, "the request", error, {.refuseRepeatedKeys = true});
    if (!parsed) Invalid(error);
    Json request = std::move(*parsed);
    if (!request.is_object()) Invalid("the request is not a JSON object");
    return request;
}

// The length is counted in bytes, so a letter that takes two bytes in UTF-8 uses up two of
// maxLength. A missing field, a wrong type and an empty text are all refused as InvalidRequest.
std::string RequiredText(const Json& request, const char* field, size_t maxLength) {
    auto it = request.find(field);
    if (it == request.end() || !it->is_string()) Invalid(std::string("\"") + field + "\" must be a text");
    std::string value = it->get<std::string>();
    if (value.empty() || value.size() > maxLength) {
        Invalid(std::string("\"") + field + "\" must have 1 to " + std::to_string(maxLength) + " characters");
    }
    return value;
}

// An accepted name is joined to a folder path, so it must stay one plain component. "save-1.dat"
// passes; "a/b" fails at the slash, and ".." fails because the first character must be a letter or
// digit. The casts to unsigned char are needed because std::isalnum is undefined for negative
// values.
bool ValidFileName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    if (!std::isalnum(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

std::vector<std::string> FileNames(const Json& request) {
    auto it = request.find("fileNames");
    if (it == request.end() || !it->is_array() || it->empty()) Invalid("\"fileNames\" must be a list of names");
    std::vector<std::string> names;
    for (const auto& n : *it) {
        if (!n.is_string() || !ValidFileName(n.get<std::string>())) {
            Invalid("a file name must have 1 to 100 letters, digits, '.', '_' or '-', starting with a letter or digit");
        }
        // A repeated name would get two upload addresses that both fill the same entry of
        // PendingUpload::contents.
        if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end()) Invalid("a file name is repeated");
        names.push_back(n.get<std::string>());
    }
    return names;
}

// A JSON object stored in a file; missing means empty. A damaged file is refused, never overwritten.
Json LoadObject(const fs::path& path) {
    std::string text;
    if (!fs::exists(path)) return Json::object();
    if (!engine::ReadFile(path.string(), text)) StorageFailed("cannot read " + path.filename().string());
    // With exceptions turned off, a parse error gives a discarded value, which the next line
    // reports as damage.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) StorageFailed(path.filename().string() + " is damaged");
    return value;
}

void StoreObject(const fs::path& path, const Json& value) {
    std::string error;
    if (!engine::WriteFileAtomic(path.string(), value.dump(2) + "\n", &error)) StorageFailed(error);
}

}  // namespace

// Everything the service remembers between calls, guarded by BackendService's mutex. The maps are
// not written to disk: a new service object starts without sessions, so tickets from an earlier
// one are refused and players must log in again, while accounts and stored files remain.
struct BackendServiceState {
    struct Session {
        std::string playerId;
        std::string entityId;
    };
    // One issued download or upload address. The token itself is not kept, only its digest, so the
    // address cannot be rebuilt from this record.
    struct Transfer {
        bool upload = false;
        std::string entityId;
        std::string fileName;
        std::string tokenDigest;
        // Measured on the steady clock, so changing the system time neither lengthens nor shortens
        // an address's life.
        Clock::time_point expires;
    };
    struct PendingUpload {
        std::map<std::string, std::optional<std::string>> contents;  // by file name; none until put
        // The keys of this upload's entries in transfers, kept so that ClosePending can withdraw
        // its addresses.
        std::vector<std::string> handles;
    };

    std::map<std::string, Session> sessions;        // by digest of the ticket
    std::map<std::string, Transfer> transfers;      // by the handle in the address
    std::map<std::string, PendingUpload> pending;   // by entity id

    fs::path dataDir;
    fs::path AccountsPath() const { return dataDir / "accounts.json"; }
    fs::path PlayerDir(const std::string& id) const { return dataDir / "players" / id; }
    fs::path FilesDir(const std::string& entityId) const { return dataDir / "files" / entityId; }

    // Every download listing adds transfers, and this removes the expired ones at the start of
    // each Call. Upload entries stay until ClosePending removes them with their pending upload;
    // FindTransfer checks expiry itself, so an expired upload address is refused even while its
    // entry remains.
    void Prune() {
        auto now = Clock::now();
        std::erase_if(transfers, [&](const auto& t) { return t.second.expires < now && !t.second.upload; });
    }
};

namespace {

using State = BackendServiceState;

// The handle finds the transfer and the token proves the right to use it. The plain token leaves
// only inside the returned address. Uploads also ask for the handle through handleOut, to record
// it in their PendingUpload.
std::string IssueAddress(State& s, const std::string& base, bool upload, const std::string& entityId,
                         const std::string& fileName, std::string* handleOut = nullptr) {
    std::string handle = RandomHex(16);
    std::string token = RandomHex(32);
    s.transfers[handle] = {upload, entityId, fileName, Sha256Hex(token), Clock::now() + TransferLifetime};
    if (handleOut) *handleOut = handle;
    return base + "/content/" + handle + "?token=" + token;
}

// Separates a caller without a ticket (NotLoggedIn) from one whose ticket is unknown
// (SessionInvalid). The lookup goes by digest because the map holds no plain tickets. The returned
// reference points into s.sessions.
const State::Session& RequireSession(State& s, std::string_view ticket) {
    if (ticket.empty()) Refuse(401, Code::NotLoggedIn, "NotLoggedIn", "this call needs a login first");
    auto it = s.sessions.find(Sha256Hex(ticket));
    if (it == s.sessions.end()) Refuse(401, Code::SessionInvalid, "SessionInvalid", "the session ticket is not valid");
    return it->second;
}

void RequireOwnEntity(const Json& request, const State::Session& session) {
    auto it = request.find("entity");
    // The contains checks must come before the lookups: request is const, and the const operator[]
    // of nlohmann::json must not be used with a missing key.
    if (it == request.end() || !it->is_object() || !it->contains("id") || !(*it)["id"].is_string() ||
        !it->contains("type") || !(*it)["type"].is_string()) {
        Invalid("\"entity\" must hold the texts \"id\" and \"type\"");
    }
    if ((*it)["id"] != session.entityId || (*it)["type"] != EntityType) {
        Refuse(403, Code::AccessDenied, "AccessDenied", "the entity is not the signed-in player's");
    }
}

Json EntityJson(const std::string& id) { return Json{{"id", id}, {"type", EntityType}}; }

Json Login(State& s, const Json& request) {
    std::string customId = RequiredText(request, "customId", 100);
    auto create = request.find("createAccount");
    // A missing or non-boolean createAccount counts as false, so an account is created only on an
    // explicit true.
    bool createAccount = create != request.end() && create->is_boolean() && create->get<bool>();

    // The "custom-id:" prefix is part of the key of every stored account; changing it would make
    // existing accounts impossible to find.
    std::string digest = Sha256Hex("custom-id:" + customId);
    Json accounts = LoadObject(s.AccountsPath());
    bool newlyCreated = false;
    if (!accounts.contains(digest)) {
        if (!createAccount) Refuse(404, Code::AccountNotFound, "AccountNotFound", "no account has this custom id");
        accounts[digest] = {{"playerId", NewId()}, {"entityId", NewId()}, {"created", NowText()}};
        // The account is saved before a session exists. If saving fails, the throw ends the login
        // and no ticket is issued for an account that is not on disk.
        StoreObject(s.AccountsPath(), accounts);
        newlyCreated = true;
    }
    const Json& account = accounts[digest];
    // The file may be valid JSON and still hold an incomplete record, so both ids are checked
    // before a session is built from them.
    if (!account.is_object() || !account.contains("playerId") || !account["playerId"].is_string() ||
        !account.contains("entityId") || !account["entityId"].is_string()) {
        StorageFailed("accounts.json holds a damaged account");
    }
    std::string ticket = RandomHex(32);
    // The ticket goes to the client in plain form and is remembered only by digest. Each login
    // adds a session, so earlier tickets of the same player keep working.
    s.sessions[Sha256Hex(ticket)] = {account["playerId"].get<std::string>(), account["entityId"].get<std::string>()};
    return Json{{"playFabId", account["playerId"]},
                {"sessionTicket", ticket},
                {"newlyCreated", newlyCreated},
                {"entityToken", {{"entity", EntityJson(account["entityId"].get<std::string>())}}}};
}

// Reads the document anew on each call, so an edited file takes effect without a restart. One
// value that is not a text fails the whole call rather than being left out.
Json TitleData(const std::string& path) {
    Json data = Json::object();
    if (path.empty() || !fs::exists(path)) return Json{{"data", data}};
    auto unavailable = [&](const std::string& what) {
        Refuse(500, Code::TitleDataUnavailable, "TitleDataUnavailable", "title data " + path + ": " + what);
    };
    std::string text;
    if (!engine::ReadFile(path, text)) unavailable("cannot be read");
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) unavailable("is not a JSON object");
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) unavailable("the value of \"" + key + "\" is not a text");
        data[key] = value;
    }
    return Json{{"data", data}};
}

// Merges the given keys into the stored ones: keys the request does not name keep their value and
// time. All entries are checked before the file is loaded, so a refused request changes nothing.
Json UpdateUserData(State& s, const State::Session& session, const Json& request) {
    auto it = request.find("data");
    if (it == request.end() || !it->is_object()) Invalid("\"data\" must be an object of texts");
    for (auto& [key, value] : it->items()) {
        if (key.empty()) Invalid("a user data key is empty");
        if (!value.is_string()) Invalid("the user data value of \"" + key + "\" is not a text");
    }
    fs::path path = s.PlayerDir(session.playerId) / "userdata.json";
    Json stored = LoadObject(path);
    if (!stored.contains("data")) stored["data"] = Json::object();
    std::string now = NowText();
    for (auto& [key, value] : it->items()) {
        stored["data"][key] = {{"value", value}, {"lastUpdated", now}, {"permission", "Private"}};
    }
    // The version counts updates, not keys: the first update stores 1 and the next 2, however many
    // keys each holds, even none.
    stored["dataVersion"] = stored.value("dataVersion", 0) + 1;
    StoreObject(path, stored);
    return Json{{"dataVersion", stored["dataVersion"]}};
}

Json GetUserData(State& s, const State::Session& session, const Json& request) {
    auto id = request.find("playFabId");
    // A missing, null or empty id means the signed-in player; any other id must equal the
    // session's.
    if (id != request.end() && !id->is_null()) {
        if (!id->is_string()) Invalid("\"playFabId\" must be a text");
        if (!id->get<std::string>().empty() && id->get<std::string>() != session.playerId) {
            Refuse(403, Code::AccessDenied, "AccessDenied", "the user data of another player cannot be read");
        }
    }
    Json stored = LoadObject(s.PlayerDir(session.playerId) / "userdata.json");
    Json answer{{"dataVersion", stored.value("dataVersion", 0)}};
    // The field is left out until the first update. After an update with no keys it is present as
    // an empty object, so clients can tell the two cases apart.
    if (stored.contains("data")) answer["data"] = stored["data"];
    return answer;
}

Json WritePlayerEvent(State& s, const State::Session& session, const Json& request) {
    std::string name = RequiredText(request, "eventName", 64);
    Json body = request.contains("body") ? request["body"] : Json::object();
    if (!body.is_object()) Invalid("\"body\" must be an object");
    std::string eventId = RandomHex(8);
    // dump() without an indent escapes line breaks inside texts, so an event stays on one line
    // whatever its body holds.
    Json line{{"eventId", eventId}, {"time", NowText()}, {"eventName", name}, {"body", body}};
    fs::path path = s.PlayerDir(session.playerId) / "events.jsonl";
    std::error_code ec;
    // The error code is not examined here: if the folder could not be made, the stream fails to
    // open and the check after the flush reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line.dump() << '\n';
    // Written data may still sit in the stream's buffer, so the flush has to come before the check
    // for a failed write to show.
    out.flush();
    if (!out) StorageFailed("cannot append to events.jsonl");
    return Json{{"eventId", eventId}};
}

// Lists what is on disk and issues a fresh download address for each file, so listing twice gives
// two sets of addresses, each with its own expiry. An entity without a folder gets an empty list.
Json FileList(State& s, const std::string& base, const std::string& entityId) {
    Json files = Json::object();
    std::error_code ec;
    fs::path dir = s.FilesDir(entityId);
    if (fs::is_directory(dir, ec)) {
        std::vector<fs::directory_entry> entries(fs::directory_iterator(dir, ec), fs::directory_iterator());
        // Directory order is unspecified and ordered_json keeps insertion order, so sorting makes
        // the answer's order repeatable.
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(ec) || !ValidFileName(name)) continue;
            files[name] = {{"fileName", name},
                           {"size", entry.file_size(ec)},
                           {"downloadUrl", IssueAddress(s, base, false, entityId, name)}};
        }
    }
    return Json{{"entity", EntityJson(entityId)}, {"files", files}};
}

Json InitiateUploads(State& s, const std::string& base, const std::string& entityId, const Json& request) {
    std::vector<std::string> names = FileNames(request);
    // An entity has at most one pending upload. The check comes before any address is issued, so a
    // refusal leaves no stray transfers. A pending upload whose addresses have expired still
    // blocks a new one until it is finalized or aborted.
    if (s.pending.contains(entityId)) {
        Refuse(409, Code::FileOperationPending, "FileOperationPending",
               "an upload is already pending for this entity; finalize or abort it first");
    }
    State::PendingUpload upload;
    Json details = Json::array();
    for (const auto& name : names) {
        std::string handle;
        std::string address = IssueAddress(s, base, true, entityId, name, &handle);
        // nullopt marks a file that has not been put yet, as opposed to one put with zero bytes.
        upload.contents[name] = std::nullopt;
        upload.handles.push_back(handle);
        details.push_back({{"fileName", name}, {"uploadUrl", address}});
    }
    s.pending[entityId] = std::move(upload);
    return Json{{"entity", EntityJson(entityId)}, {"uploadDetails", details}};
}

// Needs an existing pending upload, because the iterator is used unchecked; both callers run
// RequirePending first. Once the handles are erased, a late put to one of these addresses is
// answered with InvalidAddress.
void ClosePending(State& s, const std::string& entityId) {
    auto it = s.pending.find(entityId);
    for (const auto& handle : it->second.handles) s.transfers.erase(handle);
    s.pending.erase(it);
}

// The returned reference is valid only until ClosePending erases the entry.
State::PendingUpload& RequirePending(State& s, const std::string& entityId) {
    auto it = s.pending.find(entityId);
    if (it == s.pending.end()) Refuse(409, Code::NoPendingUpload, "NoPendingUpload", "no upload is pending");
    return it->second;
}

Json FinalizeUploads(State& s, const std::string& base, const std::string& entityId, const Json& request) {
    std::vector<std::string> names = FileNames(request);
    auto& upload = RequirePending(s, entityId);
    // All names are checked before the first write, so an unknown or incomplete file refuses the
    // call with the disk unchanged.
    for (const auto& name : names) {
        auto it = upload.contents.find(name);
        if (it == upload.contents.end()) Invalid("\"" + name + "\" is not part of the pending upload");
        if (!it->second) Refuse(409, Code::UploadIncomplete, "UploadIncomplete", "\"" + name + "\" has not been uploaded");
    }
    // If a write fails here, files written earlier in the loop stay replaced, but the pending
    // upload is kept, so the client can finalize again.
    for (const auto& name : names) {
        std::string error;
        if (!engine::WriteFileAtomic((s.FilesDir(entityId) / name).string(), *upload.contents[name], &error)) {
            StorageFailed(error);
        }
    }
    // Closes the whole upload, including files the request left out: after initiating a.txt and
    // b.txt, finalizing only a.txt discards the bytes of b.txt.
    ClosePending(s, entityId);
    return FileList(s, base, entityId);
}

Json AbortUploads(State& s, const std::string& entityId, const Json& request) {
    // Called only to refuse a malformed list. The names do not select anything: the entity's whole
    // pending upload is dropped.
    FileNames(request);
    RequirePending(s, entityId);
    ClosePending(s, entityId);
    return Json{{"entity", EntityJson(entityId)}};
}

// The transfer that `target` ("/content/<handle>?token=<token>") names, with its token checked.
State::Transfer& FindTransfer(State& s, std::string_view target, bool upload) {
    // All failures give the same answer, so a caller cannot learn whether the handle, the token,
    // the direction or the age was wrong.
    auto bad = [] { Refuse(404, Code::InvalidAddress, "InvalidAddress", "the address is not valid or has expired"); };
    constexpr std::string_view prefix = "/content/";
    size_t query = target.find('?');
    if (target.substr(0, prefix.size()) != prefix || query == std::string_view::npos) bad();
    // For "/content/ab12?token=cd34" the prefix is 9 characters and the '?' is at 13, so the
    // handle is the 4 characters "ab12" and the token is what follows "token=", "cd34".
    std::string handle(target.substr(prefix.size(), query - prefix.size()));
    std::string_view params = target.substr(query + 1);
    if (params.substr(0, 6) != "token=") bad();
    auto it = s.transfers.find(handle);
    // The direction must match too, so a download address cannot be used to put a file, nor an
    // upload address to read one.
    if (it == s.transfers.end() || it->second.upload != upload || it->second.expires < Clock::now() ||
        it->second.tokenDigest != Sha256Hex(params.substr(6))) {
        bad();
    }
    return it->second;
}

}  // namespace

BackendService::BackendService(Options o) : options(std::move(o)), state(std::make_unique<BackendServiceState>()) {
    state->dataDir = options.dataDir;
}

BackendService::~BackendService() = default;

std::shared_ptr<BackendService> BackendService::CreateDefault() {
    return std::make_shared<BackendService>(Options{engine::Paths::StateDir() + "/backend",
                                                    engine::Paths::ContentDir() + "/backend/titledata.json",
                                                    std::string(InProcessBase)});
}

// The character after the base must be "/", so an address whose host name merely begins with the
// base is not taken for this service's own. The first comparison also protects the second substr,
// which would throw for an address shorter than the base.
bool BackendService::ServesAddress(std::string_view address) const {
    return address.substr(0, options.contentBase.size()) == options.contentBase &&
           address.substr(options.contentBase.size(), 1) == "/";
}

// The order of checks decides which error a caller sees: a malformed request first, then an
// unknown action, then a missing or unknown ticket.
ServiceAnswer BackendService::Call(std::string_view action, std::string_view requestText, std::string_view ticket) {
    std::lock_guard lock(mutex);
    State& s = *state;
    s.Prune();
    try {
        Json request = ParseRequest(requestText);
        if (action == "login-custom-id") return Answer(200, Json{{"data", Login(s, request)}});
        // The last else branch below takes every remaining name as a file action, so unknown names
        // must be stopped here. A new action needs an entry in this set as well as its own branch.
        static const std::set<std::string_view> known{
            "get-title-data", "update-user-data", "get-user-data", "write-player-event", "get-files",
            "initiate-file-uploads", "finalize-file-uploads", "abort-file-uploads"};
        if (!known.contains(action)) {
            Refuse(404, Code::UnknownAction, "UnknownAction", "the service has no call \"" + std::string(action) + "\"");
        }
        const BackendServiceState::Session session = RequireSession(s, ticket);
        Json data;
        if (action == "get-title-data") {
            data = TitleData(options.titleDataPath);
        } else if (action == "update-user-data") {
            data = UpdateUserData(s, session, request);
        } else if (action == "get-user-data") {
            data = GetUserData(s, session, request);
        } else if (action == "write-player-event") {
            data = WritePlayerEvent(s, session, request);
        } else {
            // Checked once for all four file actions. They then use the session's entity id rather
            // than the request's.
            RequireOwnEntity(request, session);
            if (action == "get-files") data = FileList(s, options.contentBase, session.entityId);
            if (action == "initiate-file-uploads") data = InitiateUploads(s, options.contentBase, session.entityId, request);
            if (action == "finalize-file-uploads") data = FinalizeUploads(s, options.contentBase, session.entityId, request);
            if (action == "abort-file-uploads") data = AbortUploads(s, session.entityId, request);
        }
        return Answer(200, Json{{"data", data}});
    } catch (const Failure& f) {
        return ErrorAnswer(f);
    } catch (const std::exception& e) {
        // Turns errors thrown by the JSON and filesystem libraries into a 500 answer, for example
        // when a stored dataVersion is not a number.
        return ErrorAnswer({500, Code::StorageFailed, "StorageFailed", e.what()});
    }
}

ServiceAnswer BackendService::GetContent(std::string_view target) {
    std::lock_guard lock(mutex);
    try {
        // No ticket is asked for: the token in the address is the permission, and the transfer
        // says whose file it is.
        const BackendServiceState::Transfer& t = FindTransfer(*state, target, false);
        fs::path path = state->FilesDir(t.entityId) / t.fileName;
        std::string bytes;
        // The address names a file, not a saved copy, so a download returns the contents at that
        // moment, including a version finalized after the address was issued.
        if (!fs::exists(path) || !engine::ReadFile(path.string(), bytes)) {
            Refuse(404, Code::FileNotFound, "FileNotFound", "the file no longer exists");
        }
        return {200, bytes};
    } catch (const Failure& f) {
        return ErrorAnswer(f);
    }
}

ServiceAnswer BackendService::PutContent(std::string_view target, std::string_view bytes) {
    std::lock_guard lock(mutex);
    try {
        const BackendServiceState::Transfer& t = FindTransfer(*state, target, true);
        auto& upload = RequirePending(*state, t.entityId);
        // Putting to the same address again replaces the earlier bytes. They stay in memory, and
        // listings and downloads show the old file until FinalizeUploads writes the new one.
        upload.contents[t.fileName] = std::string(bytes);
        return Answer(200, Json::object());
    } catch (const Failure& f) {
        return ErrorAnswer(f);
    }
}

}  // namespace sdk
