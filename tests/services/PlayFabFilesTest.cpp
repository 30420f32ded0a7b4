/*
 * Drives the file upload and download of PlayFabStatic through a probe, with the backend both in
 * process and over HTTP. The fixture logs in first; a test then starts a transfer and runs frames
 * until the lock count is back at 0, which marks the end on success and on failure. Bytes to send
 * are placed in the probe's upload data, and a finished download is read from its download data.
 * This state is static, so it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include "services/PlayFabStatic.h"
#include "tests/sdk/support/BackendFixture.h"
#include "tests/services/support/PlayFabStaticProbe.h"

namespace {

using engine::LogLevel;
using testsupport::BackendRoute;
using Bytes = std::vector<std::uint8_t>;

// Passes everything to the real transport but fails every plain GET.
class FailingGets : public sdk::BackendTransport {
public:
    explicit FailingGets(std::shared_ptr<sdk::BackendTransport> t) : inner(std::move(t)) {}
    void Call(const std::string& a, std::string r, const std::string& s, ReplyFunc d) override {
        inner->Call(a, std::move(r), s, std::move(d));
    }
    void Get(const std::string&, ReplyFunc done) override {
        // The failure is posted to the engine instead of being reported inside Get, so the caller
        // gets it after its own call has returned, as with a real network answer.
        engine::Engine::Post([done] { done({false, 0, {}, "connection reset"}); });
    }
    void Put(const std::string& a, std::vector<std::uint8_t> b, ReplyFunc d) override {
        inner->Put(a, std::move(b), std::move(d));
    }

private:
    std::shared_ptr<sdk::BackendTransport> inner;
};

class PlayFabFilesTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Clearing the old state first means that the wait for a player id below can be met only
        // by this login.
        PlayFabStaticProbe::Reset();
        PlayFabStatic::Start("device-unique-id", nullptr);
        ASSERT_TRUE(FramesUntil([] { return !PlayFabStatic::PlayFabID().empty(); }));
        // The login goes on to read the review version; over HTTP that answer can take many frames.
        ASSERT_TRUE(FramesUntil([this] { return log->Contains("iosreview_ver"); }));
        // A few more frames let the login's last work finish before the log is cleared, so that
        // the tests see just their own lines.
        Settle(5);
        log->Clear();
    }
    void TearDown() override {
        PlayFabStaticProbe::Reset();
        BackendTest::TearDown();
    }

    // Runs the upload of `name` with `content` to its end; the lock values seen on the way are returned.
    std::vector<int> Upload(const std::string& name, const Bytes& content) {
        // The content travels through this shared buffer and not as an argument, so it must be in
        // place before the upload starts.
        PlayFabStaticProbe::UploadData() = content;
        PlayFabStaticProbe::UploadFile(name);
        // The first sample is taken before any frame runs and shows the lock as the call itself
        // left it. After that a value is added only when it differs from the last one, so a plain
        // upload that holds the lock at 1 gives 1, 0.
        std::vector<int> seen{PlayFabStaticProbe::Lock()};
        EXPECT_TRUE(FramesUntil([&] {
            if (seen.back() != PlayFabStaticProbe::Lock()) seen.push_back(PlayFabStaticProbe::Lock());
            return PlayFabStaticProbe::Lock() == 0;
        }));
        return seen;
    }

    void Download(const std::string& name) {
        PlayFabStaticProbe::LoadFiles(name);
        // Without this check, a start that did nothing would meet the wait below at once and look
        // like a finished download.
        EXPECT_EQ(PlayFabStaticProbe::Lock(), 1);
        EXPECT_TRUE(FramesUntil([] { return PlayFabStaticProbe::Lock() == 0; }));
    }
};

TEST_P(PlayFabFilesTest, ThePublicFileOperationsDoNothing) {
    bool called = false;
    PlayFabStatic::UploadFile_Data("save.bin", "/tmp/save.bin", [&](bool) { called = true; });
    PlayFabStatic::DownloadFile_Data(nullptr, "save.bin", "/tmp/save.bin", [&](bool) { called = true; });
    // Running some frames gives any work that was started by mistake time to show in the flag, the
    // lock or the log.
    Settle(5);
    EXPECT_FALSE(called);
    EXPECT_EQ(PlayFabStaticProbe::Lock(), 0);
    EXPECT_FALSE(PlayFabStaticProbe::ActiveFileName());
    EXPECT_TRUE(log->Lines().empty());
}

TEST_P(PlayFabFilesTest, AnUploadedFileComesBackByDownload) {
    const Bytes content{'d', 'a', 't', 'a', 0, 255};
    Upload("save.bin", content);
    EXPECT_EQ(log->Count(LogLevel::Info, "File upload success: save.bin"), 1u);
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find("token="), std::string::npos) << line.text;

    Download("save.bin");
    EXPECT_EQ(log->Count(LogLevel::Info, "Loading 1 files"), 1u);
    // ASSERT stops the test when nothing was downloaded, because the next line dereferences the
    // result.
    ASSERT_TRUE(PlayFabStaticProbe::DownloadData());
    EXPECT_EQ(*PlayFabStaticProbe::DownloadData(), content);
}

TEST_P(PlayFabFilesTest, ADownloadOfAnUnlistedNameEndsWithNothingDownloaded) {
    Upload("save.bin", {1});
    Download("other.bin");
    // The logged number counts the files listed for the player, not the matches: save.bin is
    // listed, but its name differs from other.bin, so nothing is fetched.
    EXPECT_EQ(log->Count(LogLevel::Info, "Loading 1 files"), 1u);
    EXPECT_FALSE(PlayFabStaticProbe::DownloadData());
}

TEST_P(PlayFabFilesTest, AFailedGetIsLoggedAndReleasesTheCount) {
    Upload("save.bin", {1, 2});
    // Rebuilds a transport for the current route: over HTTP when the fixture has a server,
    // otherwise straight to the service. Wrapped in FailingGets, it still logs in and lists files,
    // so the failure hits the fetch of the content alone.
    auto real = std::shared_ptr<sdk::BackendTransport>(
        server ? std::shared_ptr<sdk::BackendTransport>(std::make_shared<sdk::HttpTransport>(server->Address(), 5))
               : std::shared_ptr<sdk::BackendTransport>(std::make_shared<sdk::InProcessTransport>(service)));
    sdk::BackendClient::SetTransport(std::make_shared<FailingGets>(real));
    PlayFabStatic::Start("device-unique-id", nullptr);  // the new transport needs its own session
    ASSERT_TRUE(FramesUntil([&] { return log->Contains("Hello PlayFab"); }));
    Download("save.bin");
    EXPECT_FALSE(PlayFabStaticProbe::DownloadData());
    // A failed GET is logged as Info, unlike the refused list in the next test, which is an Error.
    EXPECT_EQ(log->Count(LogLevel::Info, "connection reset"), 1u);
}

TEST_P(PlayFabFilesTest, AServiceFailureIsAnErrorAndReleasesTheCount) {
    PlayFabStaticProbe::Reset();  // no entity key: the service refuses the list
    Download("save.bin");
    EXPECT_EQ(log->Count(LogLevel::Error, "AccessDenied"), 1u);
}

TEST_P(PlayFabFilesTest, ATransferWhileAnotherIsInFlightIsRefused) {
    // No frame runs between this start and the ones below, so the first upload is still in flight
    // when they are tried.
    PlayFabStaticProbe::UploadFile("first.bin");
    ASSERT_EQ(PlayFabStaticProbe::Lock(), 1);
    // Both functions share one signature, so the same checks run for a second upload and for a
    // download. A refusal must leave the active name and the count as they were.
    for (auto start : {&PlayFabStaticProbe::UploadFile, &PlayFabStaticProbe::LoadFiles}) {
        try {
            start("second.bin");
            ADD_FAILURE() << "not refused";
        } catch (const PlayFabStatic::FileOperationRefused& e) {
            EXPECT_STREQ(e.what(),
                         "This example overly restricts file operations for safety. Careful consideration must be made "
                         "when doing multiple file operations in parallel to avoid conflict.");
        }
        EXPECT_EQ(PlayFabStaticProbe::ActiveFileName(), "first.bin");
        EXPECT_EQ(PlayFabStaticProbe::Lock(), 1);
    }
    // The first upload has to end before the teardown resets the state it works on.
    ASSERT_TRUE(FramesUntil([] { return PlayFabStaticProbe::Lock() == 0; }));
}

TEST_P(PlayFabFilesTest, APendingUploadIsAbortedAndTheUploadStartsAgain) {
    // An earlier upload that never finished leaves its operation pending at the service.
    bool pending = false;
    // This goes to the client directly and bypasses PlayFabStatic, so the lock stays free and only
    // the service knows of the pending operation.
    sdk::BackendClient::InitiateFileUploads(PlayFabStaticProbe::Entity(), {"stale.bin"},
                                            [&](const sdk::InitiateUploadsResult&) { pending = true; }, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return pending; }));

    // The steps are a refused initiate, an abort, a second initiate and then the transfer, all
    // within one call of the helper.
    std::vector<int> seen = Upload("save.bin", {4, 5, 6});
    EXPECT_EQ(log->Count(LogLevel::Info, "OnInitFailed Error: FileOperationPending"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Info, "Abort file upload: success"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Info, "File upload success: save.bin"), 1u);
    // The count never fell to 0 between the refused initiate and the retry, and ends at 0.
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 0);
    // The helper stops waiting at the first 0 it sees. A drop seen between the abort and the retry
    // would therefore end the wait early, before the success line checked above was logged.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 1);

    Download("save.bin");
    EXPECT_EQ(PlayFabStaticProbe::DownloadData(), (Bytes{4, 5, 6}));
}

// Every TEST_P above runs once per route, so both ways to the service must behave alike.
INSTANTIATE_TEST_SUITE_P(BothRoutes, PlayFabFilesTest, ::testing::Values(BackendRoute::InProcess, BackendRoute::Http),
                         testsupport::RouteName);

}  // namespace
