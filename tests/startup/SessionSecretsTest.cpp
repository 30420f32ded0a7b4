// A whole start-up session with known secret values set finds none of them in the log or in any file the
// program wrote (state, configuration and cache folders): keys, addresses with passwords or queries, and the
// backend's session ticket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/net/Browser.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/BackendService.h"
#include "sdk/backend/BackendTransport.h"
#include "services/GameStaticKey.h"
#include "startup/HotUpdateKey.h"
#include "startup/PrivacyPolicyManager.h"
#include "tests/startup/MainMenuManagerFixture.h"
#include "tests/support/Loopback.h"

namespace {

using engine::Settings;

// The in-process service where the game keeps it (its files are scanned too), with every session ticket it hands out and every ticket it is sent noted.
class TicketWatch : public sdk::BackendTransport {
public:
    explicit TicketWatch(std::shared_ptr<sdk::BackendService> service) : inner(std::move(service)) {}
    // Notes the ticket on the way out and any new ticket on the way back, then hands the request
    // and the reply on unchanged. The reply handler uses this object, so the watch must outlive
    // the calls it has passed on.
    void Call(const std::string& action, std::string request, const std::string& ticket, ReplyFunc done) override {
        // An empty ticket must stay out of the list: the scan searches for each entry, and an
        // empty string is found in every line.
        if (!ticket.empty()) tickets.push_back(ticket);
        inner.Call(action, std::move(request), ticket, [this, done](sdk::TransportReply reply) {
            // With exceptions switched off, a body that is not JSON gives a discarded value. It
            // fails the is_object test, so the reply passes through without a note.
            auto body = nlohmann::json::parse(reply.body, nullptr, false);
            if (body.is_object() && body.contains("data") && body["data"].is_object() &&
                body["data"].contains("sessionTicket"))
                tickets.push_back(body["data"]["sessionTicket"].get<std::string>());
            // The reply is moved only after its body has been parsed into a separate value.
            done(std::move(reply));
        });
    }
    void Get(const std::string& a, ReplyFunc done) override { inner.Get(a, std::move(done)); }
    void Put(const std::string& a, std::vector<std::uint8_t> b, ReplyFunc done) override {
        inner.Put(a, std::move(b), std::move(done));
    }
    // May hold the same ticket many times, which only repeats a search.
    std::vector<std::string> tickets;

private:
    sdk::InProcessTransport inner;
};

std::string ReadAll(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as
    // empty.
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SessionSecrets : public startup_test::StartupRoad {};

TEST_F(SessionSecrets, NoSecretReachesTheLogOrAnyFileTheProgramWrote) {
    const std::string key = "Kx7-secret-key-1", iv = "Iv9-secret-iv-22";  // the 16-character form
    const std::string remotePassword = "Remote-Pa55word", remoteQuery = "RemoteQuerySig";
    const std::string linkQuery = "LinkQueryToken", probeQuery = "ProbeQueryToken", privacyQuery = "PrivacyToken";
    const std::string gameId = "86420", analyticsKey = "c0ffee00c0ffee00c0ffee00";
    // The game id is only five digits and could turn up by chance inside a longer number, so it is
    // searched for in quotes, after an equals sign and after a colon, the forms a printed field
    // would take.
    std::vector<std::string> secrets{key, iv, remotePassword, remoteQuery, linkQuery, probeQuery, privacyQuery,
                                     analyticsKey, "\"" + gameId + "\"", "=" + gameId, ": " + gameId};
    // The key pair also in the hexadecimal form a careless line would print.
    for (const std::string& text : {key, iv}) {
        std::string hex;
        // Writes the high four bits and then the low four: 'K' is 0x4b and becomes "4b". The
        // unsigned type keeps the shift and the table index from going negative.
        for (unsigned char c : text) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        // The key is added before the iv, so the two hexadecimal forms are the last two entries.
        // The cipher setup below relies on that order, and the tickets may be appended only after
        // it.
        secrets.push_back(hex);
    }

    SignedInAtStore("Tess");
    Settings::Override(HotUpdateKeys::KeySetting, key);
    Settings::Override(HotUpdateKeys::IvSetting, iv);
    Settings::Override("QELT_GAME_ID", gameId);
    Settings::Override("UMENG_CLIENT_ID_ANDROID", analyticsKey);
    Settings::Override(MainMenuManager::WebFilingSetting, "https://filing.invalid/lookup?token=" + linkQuery);
    Settings::Override(MainMenuManager::ProbeSetting, "https://probe.invalid/?token=" + probeQuery);
    Settings::Override(PrivacyPolicyManager::LinkSetting, "https://privacy.invalid/policy?t=" + privacyQuery);
    GameStaticKey::Reload();
    // The command "true" exits successfully and does nothing, so links are followed and logged
    // without a browser window.
    engine::Browser::SetOpener("true");
    // The backend's files go under the state folder, which is one of the folders scanned at the
    // end.
    auto watch = std::make_shared<TicketWatch>(std::make_shared<sdk::BackendService>(sdk::BackendService::Options{
        engine::Paths::StateDir() + "/backend", engine::Paths::ContentDir() + "/backend/titledata.json",
        std::string(sdk::BackendService::InProcessBase)}));
    // Set before the scene opens, so the first login already goes through the watch.
    sdk::BackendClient::SetTransport(watch);

    // The payload enciphered with the 16-character pair; the catalogue also has an unreachable remote root.
    keyHex = secrets[secrets.size() - 2];
    // Both halves must be in place before WriteCatalogue, which enciphers the payload with them.
    ivHex = secrets.back();
    WriteCatalogue({&entries.runs});
    engine::Catalogue::Configure({catalogueRoot,
                                  "http://player:" + remotePassword + "@" +
                                      testsupport::ClosedLoopbackAddress().substr(7) + "/root?sig=" + remoteQuery,
                                  engine::Paths::CacheDir() + "/catalogue"});

    OpenStartScene();
    // The links and the probe, each named in the log on its way.
    Screen()->LinkAppInfoClick();
    // Runs as a routine beside the loading. Names under .invalid never resolve, so the request
    // ends in an error whose log line is then part of the scan.
    Screen()->StartRoutine(MainMenuManagerProbe::GetGoogle(*Screen()));
    if (auto* privacy = PrivacyPolicyManager::Instance.Get()) privacy->LinkClick();
    RunUntilReal([&] { return log->Contains("Error: "); }, 20);
    ASSERT_TRUE(RunUntilReal([&] { return GameSceneOpen(); })) << Text();
    ASSERT_FALSE(watch->tickets.empty()) << "the backend login took place";
    // Tickets exist only after the backend login, so they join the list here, just before the
    // scan.
    secrets.insert(secrets.end(), watch->tickets.begin(), watch->tickets.end());
    // This check and the next two prove that the secrets were really in use and that their log
    // lines were written. Without them a session that did nothing would also pass.
    EXPECT_TRUE(log->Contains("[EntryRuns] started")) << "the 16-character key deciphered the payload";
    EXPECT_TRUE(log->Contains("cannot be read")) << "the remote root was named in a warning";
    EXPECT_TRUE(log->Contains("Browser: opening https://filing.invalid/lookup"));

    std::vector<std::string> lines;
    // Collects all three levels, because a secret in an information line counts as much as one in
    // an error.
    for (auto level : {engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error})
        for (auto& line : log->Texts(level)) lines.push_back(line);
    for (const auto& secret : secrets)
        for (const auto& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;

    size_t files = 0;
    // The content folder is left out: it supplies the backend's title data and is not among the
    // places listed for the program's own output.
    for (const std::string& folder : {engine::Paths::StateDir(), engine::Paths::ConfigDir(), engine::Paths::CacheDir()}) {
        // A folder is created only when needed, and the directory iterator throws on a path that
        // does not exist.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            // Each file is read once and then searched for every secret, the hexadecimal forms and
            // the tickets included.
            const std::string text = ReadAll(entry.path());
            for (const auto& secret : secrets)
                EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << entry.path();
        }
    }
    // With no files at all the loop above would pass without having checked anything.
    EXPECT_GT(files, 0u) << "the analytics file at least";
}

}  // namespace
