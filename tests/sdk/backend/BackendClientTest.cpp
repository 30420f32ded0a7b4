/*
 * Drives the backend client against a real service and checks both the answers and what lands in
 * the data folder. A call returns at once and reports later through a success or failure callback,
 * so a test hands over an Outcome, runs frames until it has arrived and then inspects it. Login
 * sets the session that the following calls use, and logging in again switches the player. The
 * whole suite runs twice, once with the service in the process and once over HTTP.
 */
#include "sdk/backend/BackendClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "tests/sdk/support/BackendFixture.h"

namespace {

using sdk::BackendClient;
using sdk::BackendError;
using testsupport::BackendRoute;
namespace Code = sdk::BackendErrorCode;

// The outcome of one call: a result or an error, once it has arrived.
template <class R>
struct Outcome {
    // Both stay empty until the answer comes, and one of them is filled then. The callbacks hold a
    // pointer to this object, so it must not be moved or destroyed while a call is pending.
    std::optional<R> result;
    std::optional<BackendError> error;
    bool Arrived() const { return result || error; }
    BackendClient::Success<R> OnSuccess() {
        return [this](const R& r) { result = r; };
    }
    BackendClient::Failure OnFailure() {
        return [this](const BackendError& e) { error = e; };
    }
};

class BackendClientTest : public testsupport::BackendTest {
protected:
    // EXPECT is used instead of ASSERT because a method that returns a value cannot contain
    // ASSERT. A failed login therefore marks the test as failed and returns an empty result.
    sdk::LoginResult Login(const std::string& customId) {
        Outcome<sdk::LoginResult> login;
        BackendClient::LoginWithCustomId(customId, true, login.OnSuccess(), login.OnFailure());
        EXPECT_TRUE(FramesUntil([&] { return login.Arrived(); }));
        EXPECT_TRUE(login.result) << (login.error ? login.error->Report() : "");
        return login.result.value_or(sdk::LoginResult{});
    }

    template <class R>
    void Await(Outcome<R>& outcome) {
        // A timeout here ends only this method, not the test, so callers still assert on the
        // result or error before reading it.
        ASSERT_TRUE(FramesUntil([&] { return outcome.Arrived(); }));
    }

    // Every file under the service's data folder, as one text.
    std::string AllStoredText() {
        std::string all;
        for (auto& entry : std::filesystem::recursive_directory_iterator(options.dataDir)) {
            if (!entry.is_regular_file()) continue;
            std::string text;
            engine::ReadFile(entry.path().string(), text);
            all += text;
        }
        return all;
    }
};

TEST_P(BackendClientTest, CustomIdLoginCreatesTheAccountOnceAndStoresNoCustomId) {
    Outcome<sdk::LoginResult> first;
    BackendClient::LoginWithCustomId("device-0001", true, first.OnSuccess(), first.OnFailure());
    EXPECT_FALSE(first.Arrived()) << "the answer must not arrive inside the call";
    Await(first);
    ASSERT_TRUE(first.result);
    EXPECT_TRUE(first.result->newlyCreated);
    EXPECT_FALSE(first.result->playFabId.empty());
    ASSERT_TRUE(first.result->entity);
    EXPECT_EQ(first.result->entity->type, "title_player_account");

    // Same id with creation allowed: the existing account comes back, with the same player and
    // entity.
    sdk::LoginResult again = Login("device-0001");
    EXPECT_FALSE(again.newlyCreated);
    EXPECT_EQ(again.playFabId, first.result->playFabId);
    EXPECT_EQ(again.entity->id, first.result->entity->id);
    EXPECT_NE(Login("device-0002").playFabId, first.result->playFabId);

    Outcome<sdk::LoginResult> unknown;
    // With creation off, an id not seen before is an error instead of a new account.
    BackendClient::LoginWithCustomId("device-0003", false, unknown.OnSuccess(), unknown.OnFailure());
    Await(unknown);
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, Code::AccountNotFound);

    // The shared prefix matches all three ids used above, in any file found under the data folder.
    EXPECT_EQ(AllStoredText().find("device-000"), std::string::npos);
}

TEST_P(BackendClientTest, EveryCallButLoginNeedsASession) {
    Outcome<sdk::TitleDataResult> title;
    Outcome<sdk::UserDataResult> getData;
    Outcome<sdk::UpdateUserDataResult> setData;
    Outcome<sdk::WriteEventResult> event;
    Outcome<sdk::GetFilesResult> files;
    // All five calls are started before any is awaited. Their order of arrival does not matter,
    // since each fills its own Outcome.
    BackendClient::GetTitleData(title.OnSuccess(), title.OnFailure());
    BackendClient::GetUserData("", getData.OnSuccess(), getData.OnFailure());
    BackendClient::UpdateUserData({{"a", "1"}}, setData.OnSuccess(), setData.OnFailure());
    BackendClient::WritePlayerEvent("e", {}, event.OnSuccess(), event.OnFailure());
    BackendClient::GetFiles({"X", "title_player_account"}, files.OnSuccess(), files.OnFailure());
    ASSERT_TRUE(FramesUntil([&] {
        return title.Arrived() && getData.Arrived() && setData.Arrived() && event.Arrived() && files.Arrived();
    }));
    for (const auto* error : {&title.error, &getData.error, &setData.error, &event.error, &files.error}) {
        ASSERT_TRUE(*error);
        EXPECT_EQ((*error)->code, Code::NotLoggedIn);
        EXPECT_EQ((*error)->httpStatus, 401);
    }
    EXPECT_FALSE(BackendClient::IsLoggedIn());
}

TEST_P(BackendClientTest, APlayerReachesOnlyTheirOwnData) {
    sdk::LoginResult a = Login("device-a");
    Outcome<sdk::UpdateUserDataResult> set;
    BackendClient::UpdateUserData({{"coins", "5"}}, set.OnSuccess(), set.OnFailure());
    Await(set);
    ASSERT_TRUE(set.result);

    // From here the session belongs to the second player, so the first player's id and entity name
    // someone else's data. An empty id means the caller's own.
    Login("device-b");
    Outcome<sdk::UserDataResult> othersData;
    Outcome<sdk::GetFilesResult> othersFiles;
    Outcome<sdk::UserDataResult> ownData;
    BackendClient::GetUserData(a.playFabId, othersData.OnSuccess(), othersData.OnFailure());
    BackendClient::GetFiles(*a.entity, othersFiles.OnSuccess(), othersFiles.OnFailure());
    BackendClient::GetUserData("", ownData.OnSuccess(), ownData.OnFailure());
    ASSERT_TRUE(FramesUntil([&] { return othersData.Arrived() && othersFiles.Arrived() && ownData.Arrived(); }));
    ASSERT_TRUE(othersData.error);
    EXPECT_EQ(othersData.error->code, Code::AccessDenied);
    ASSERT_TRUE(othersFiles.error);
    EXPECT_EQ(othersFiles.error->code, Code::AccessDenied);
    ASSERT_TRUE(ownData.result);
    EXPECT_FALSE(ownData.result->data) << "the second player has stored nothing";
}

TEST_P(BackendClientTest, UserDataIsKeptPerPlayerWithItsRecord) {
    sdk::LoginResult me = Login("device-a");
    Outcome<sdk::UpdateUserDataResult> first, second;
    // One after the other: two requests in flight at once may reach the service in either order.
    BackendClient::UpdateUserData({{"level", "3"}, {"name", "Ann"}}, first.OnSuccess(), first.OnFailure());
    Await(first);
    // This update names only one key: level goes from 3 to 4 while name must survive, so updates
    // merge instead of replacing.
    BackendClient::UpdateUserData({{"level", "4"}}, second.OnSuccess(), second.OnFailure());
    Await(second);

    Outcome<sdk::UserDataResult> read;
    BackendClient::GetUserData(me.playFabId, read.OnSuccess(), read.OnFailure());
    Await(read);
    ASSERT_TRUE(read.result && read.result->data);
    const auto& data = *read.result->data;
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.at("level").value, "4");
    EXPECT_EQ(data.at("name").value, "Ann");
    EXPECT_EQ(data.at("name").permission, "Private");
    EXPECT_FALSE(data.at("name").lastUpdated.empty());
    // The two updates wrote three values in total, yet the version is 2: it rises once per call.
    EXPECT_EQ(read.result->dataVersion, 2);
}

TEST_P(BackendClientTest, PlayerEventsAreWrittenAsJsonLinesInBodyOrder) {
    sdk::LoginResult me = Login("device-a");
    Outcome<sdk::WriteEventResult> first, second;
    // The keys are not in alphabetical order, so a sorted body would come out as alpha, mid, zeta
    // and fail the check below.
    BackendClient::WritePlayerEvent("level_up", {{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}}, first.OnSuccess(),
                                    first.OnFailure());
    Await(first);  // two requests in flight at once may reach the service in either order
    BackendClient::WritePlayerEvent("quit", {}, second.OnSuccess(), second.OnFailure());
    Await(second);
    ASSERT_TRUE(first.result && second.result);

    std::ifstream in(options.dataDir + "/players/" + me.playFabId + "/events.jsonl");
    // The ordered type keeps keys as they stand in the file; plain nlohmann::json would sort them
    // and hide their order.
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["eventName"], "level_up");
    std::vector<std::string> keys;
    for (auto& [key, value] : lines[0]["body"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(lines[1]["eventName"], "quit");
}

TEST_P(BackendClientTest, TitleDataComesFromTheContentDocument) {
    Login("device-a");
    // No document has been written yet, which counts as empty title data, not as an error.
    Outcome<sdk::TitleDataResult> missing;
    BackendClient::GetTitleData(missing.OnSuccess(), missing.OnFailure());
    Await(missing);
    ASSERT_TRUE(missing.result);
    EXPECT_TRUE(missing.result->data.empty());

    WriteTitleData(R"({"quorbeliosreview_ver": "1.2.0", "motd": "hi"})");
    Outcome<sdk::TitleDataResult> read;
    BackendClient::GetTitleData(read.OnSuccess(), read.OnFailure());
    Await(read);
    ASSERT_TRUE(read.result);
    EXPECT_EQ(read.result->data, (std::map<std::string, std::string>{{"motd", "hi"}, {"quorbeliosreview_ver", "1.2.0"}}));

    // One value that is not a string spoils the whole answer, and the message has to name both the
    // document and the key.
    WriteTitleData(R"({"quorbeliosreview_ver": 12})");
    Outcome<sdk::TitleDataResult> bad;
    BackendClient::GetTitleData(bad.OnSuccess(), bad.OnFailure());
    Await(bad);
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, Code::TitleDataUnavailable);
    EXPECT_NE(bad.error->message.find("titledata.json"), std::string::npos);
    EXPECT_NE(bad.error->message.find("quorbeliosreview_ver"), std::string::npos);
}

TEST_P(BackendClientTest, FilesGoThroughInitiatePutFinalizeAndComeBackByTheirAddress) {
    sdk::LoginResult me = Login("device-a");
    const sdk::EntityKey entity = *me.entity;
    // The zero byte in the middle would cut the content to four bytes if any step treated it as
    // text ending at zero.
    const BackendClient::Bytes content{'s', 'a', 'v', 'e', 0, 1, 2};

    Outcome<sdk::InitiateUploadsResult> init;
    BackendClient::InitiateFileUploads(entity, {"save.bin"}, init.OnSuccess(), init.OnFailure());
    Await(init);
    ASSERT_TRUE(init.result);
    ASSERT_EQ(init.result->uploadDetails.size(), 1u);

    // An entity has one open upload at a time: a second start is refused even for a different file
    // name.
    Outcome<sdk::InitiateUploadsResult> second;
    BackendClient::InitiateFileUploads(entity, {"other.bin"}, second.OnSuccess(), second.OnFailure());
    Await(second);
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->code, Code::FileOperationPending);

    bool put = false;
    // The failure callback sets the flag too, so a failed transfer ends the wait at once instead
    // of running into the timeout.
    BackendClient::SimplePut(init.result->uploadDetails[0].uploadUrl, content, [&](const auto&) { put = true; },
                             [&](const std::string& e) { ADD_FAILURE() << e; put = true; });
    ASSERT_TRUE(FramesUntil([&] { return put; }));

    Outcome<sdk::GetFilesResult> done;
    BackendClient::FinalizeFileUploads(entity, {"save.bin"}, done.OnSuccess(), done.OnFailure());
    Await(done);
    ASSERT_TRUE(done.result) << done.error->Report();

    Outcome<sdk::GetFilesResult> list;
    // The listing is asked for anew, so the size and address come from what the service stored,
    // not from the answer to the upload.
    BackendClient::GetFiles(entity, list.OnSuccess(), list.OnFailure());
    Await(list);
    ASSERT_TRUE(list.result);
    ASSERT_EQ(list.result->metadata.count("save.bin"), 1u);
    EXPECT_EQ(list.result->metadata["save.bin"].size, content.size());

    std::optional<BackendClient::Bytes> got;
    // On failure an empty value still ends the wait, and the comparison with the seven bytes then
    // fails.
    BackendClient::SimpleGet(list.result->metadata["save.bin"].downloadUrl, [&](const auto& b) { got = b; },
                             [&](const std::string& e) { ADD_FAILURE() << e; got.emplace(); });
    ASSERT_TRUE(FramesUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, content);

    // The pending upload is closed: a new one may start, and an abort clears it again.
    Outcome<sdk::InitiateUploadsResult> next;
    BackendClient::InitiateFileUploads(entity, {"other.bin"}, next.OnSuccess(), next.OnFailure());
    Await(next);
    ASSERT_TRUE(next.result);
    Outcome<sdk::AbortUploadsResult> abort;
    BackendClient::AbortFileUploads(entity, {"other.bin"}, abort.OnSuccess(), abort.OnFailure());
    Await(abort);
    EXPECT_TRUE(abort.result);
    // The abort above closed the upload, so a second abort has nothing left to act on.
    Outcome<sdk::AbortUploadsResult> abortNothing;
    BackendClient::AbortFileUploads(entity, {"other.bin"}, abortNothing.OnSuccess(), abortNothing.OnFailure());
    Await(abortNothing);
    ASSERT_TRUE(abortNothing.error);
    EXPECT_EQ(abortNothing.error->code, Code::NoPendingUpload);
}

TEST_P(BackendClientTest, TransferAddressesNeedTheirTokenAndFileNamesStayInsideTheStore) {
    sdk::LoginResult me = Login("device-a");
    Outcome<sdk::InitiateUploadsResult> init;
    BackendClient::InitiateFileUploads(*me.entity, {"save.bin"}, init.OnSuccess(), init.OnFailure());
    Await(init);
    ASSERT_TRUE(init.result);
    std::string address = init.result->uploadDetails[0].uploadUrl;
    // The 6 is the length of "token=", so the real address is kept up to the equals sign and only
    // what follows is replaced, by 64 zeros.
    std::string forged = address.substr(0, address.find("token=") + 6) + std::string(64, '0');

    // One string holds either outcome: "accepted" if the put succeeds, otherwise the error text.
    std::optional<std::string> failure;
    BackendClient::SimplePut(forged, {1, 2, 3}, [&](const auto&) { failure = "accepted"; },
                             [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(FramesUntil([&] { return failure.has_value(); }));
    EXPECT_NE(*failure, "accepted");
    EXPECT_EQ(failure->find("token"), std::string::npos) << "the address is reported without its query";

    // The upload of save.bin is still open, yet the expected code is InvalidRequest and not
    // FileOperationPending, so a bad name has to be detected before the pending check.
    for (const char* name : {"../escape", "a/b", ".hidden", "", "..", "nul\x01"}) {
        SCOPED_TRACE(name);
        Outcome<sdk::InitiateUploadsResult> bad;
        BackendClient::InitiateFileUploads(*me.entity, {name}, bad.OnSuccess(), bad.OnFailure());
        Await(bad);
        ASSERT_TRUE(bad.error);
        EXPECT_EQ(bad.error->code, Code::InvalidRequest);
    }
    // This is where the first name would lead from a folder directly below the data folder.
    EXPECT_FALSE(std::filesystem::exists(options.dataDir + "/escape"));
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, BackendClientTest,
                         ::testing::Values(BackendRoute::InProcess, BackendRoute::Http), testsupport::RouteName);

}  // namespace
