/*
 * Checks that a catalogue with a remote root downloads files, caches them, refuses damaged ones
 * and falls back when the root cannot be reached. The fixture writes a local and a remote folder,
 * each with an index, and runs the tests once with the remote folder given as a plain path and
 * once with it served over HTTP. Both indexes hold the address 'news' with different text, so the
 * text that comes back tells which root served it. Tests alter the remote folder or the cache on
 * disk between calls. A handle is awaited, read and only then released.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/catalogue/Catalogue.h"
#include "tests/engine/catalogue/CatalogueFixture.h"

namespace engine {
namespace {

using tilecards_test::CatalogueTest;

// Serves a folder over HTTP on the loopback interface.
class FolderServer {
public:
    // Binding comes first because it yields the port, while listening blocks and so needs its own
    // thread. The constructor then polls until the server runs, so neither a request nor Stop()
    // can come before listening has begun.
    explicit FolderServer(const std::string& folder) {
        server.set_mount_point("/", folder);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FolderServer() { Stop(); }
    // The thread uses server, and destroying a std::thread that is still joinable ends the
    // program, so the join must happen before the members go. A second call finds the thread not
    // joinable and skips the join.
    void Stop() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    httplib::Server server;
    // Chosen by the system when the constructor binds, so Root() is known only at run time.
    int port = 0;
    std::thread thread;
};

// How the remote root is given to the catalogue: as the path of the folder, or as the address of a
// server over that same folder.
enum class RemoteKind { Folder, Http };

// The remote content has sizes the tests count on: news is 10 bytes, big 3000 and small 5. The
// label 'pack' covers news and big, 3010 bytes together, and 'other' covers small alone.
class RemoteCatalogueTest : public CatalogueTest, public ::testing::WithParamInterface<RemoteKind> {
protected:
    // The order matters. WriteRemoteIndex takes sizes and digests from news and big, so both are
    // set before it, and RemoteRoot() gives the HTTP address only once server exists, so Configure
    // comes last. Initialize is left to each test, which may first change files.
    void SetUp() override {
        CatalogueTest::SetUp();
        Write(local, "texts/news.txt", "old news");
        // Shares its address and its label with a remote entry, so one of the two has to win. It
        // gives no size.
        WriteIndex(local, {Entry("news", "text", "texts/news.txt", std::nullopt, R"(["pack"])")});
        news = "fresh news";
        big = std::string(3000, 'b');
        Write(remote, "r/news.txt", news);
        Write(remote, "r/big.bin", big);
        Write(remote, "r/small.txt", "small");
        WriteRemoteIndex({});
        if (GetParam() == RemoteKind::Http) server = std::make_unique<FolderServer>(remote);
        Configure(RemoteRoot());
    }
    void TearDown() override {
        // The catalogue's connections close first, or the server waits for their keep-alive to run out.
        Catalogue::Reset();
        server.reset();
        CatalogueTest::TearDown();
    }
    // Depends on server being there: once it is reset, an HTTP test gets the folder path instead.
    // A test that needs the address after that must keep it beforehand.
    std::string RemoteRoot() const { return server ? server->Root() : remote; }
    // Replaces the whole index with the three standard entries followed by the extra ones. Sizes
    // and digests come from the strings in memory, not from the files, so a test can alter a file
    // and still have an index that describes the old bytes. The entry for small has no digest.
    void WriteRemoteIndex(const std::vector<std::string>& more) {
        std::vector<std::string> entries{
            Entry("news", "text", "r/news.txt", news.size(), R"(["pack"])", Sha(news)),
            Entry("big", "text", "r/big.bin", big.size(), R"(["pack"])", Sha(big)),
            Entry("small", "text", "r/small.txt", 5, R"(["other"])"),
        };
        entries.insert(entries.end(), more.begin(), more.end());
        WriteIndex(remote, entries);
    }
    // The regular files under the cache folder.
    std::vector<std::string> CachedFiles() const {
        std::vector<std::string> files;
        // With an error code the iterator over a missing cache folder is simply at its end, so the
        // list is empty instead of an exception being thrown.
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(cache, ec))
            if (e.is_regular_file()) files.push_back(e.path().string());
        return files;
    }
    // Gives -1 when the operation fails, because 0 is a real answer: everything under the label is
    // already cached. The result is copied out before the handle is released.
    std::int64_t DownloadSize(const std::string& label) {
        auto handle = Catalogue::GetDownloadSizeAsync(label);
        EXPECT_TRUE(Await(handle));
        std::int64_t size = handle.Status() == OperationStatus::Succeeded ? handle.Result() : -1;
        Catalogue::Release(handle);
        return size;
    }
    // Three outcomes: true when a cached copy was removed, false when there was none, and nullopt
    // when the operation failed.
    std::optional<bool> Clear(const std::string& address) {
        auto handle = Catalogue::ClearDependencyCacheAsync(address);
        EXPECT_TRUE(Await(handle));
        std::optional<bool> removed;
        if (handle.Status() == OperationStatus::Succeeded) removed = handle.Result();
        Catalogue::Release(handle);
        return removed;
    }

    std::string news, big;
    // Null for RemoteKind::Folder.
    std::unique_ptr<FolderServer> server;
};

// GoogleTest wants these names unique and made of letters, digits or underscores; they replace the
// plain indexes 0 and 1 in the test names.
INSTANTIATE_TEST_SUITE_P(Roots, RemoteCatalogueTest, ::testing::Values(RemoteKind::Folder, RemoteKind::Http),
                         [](const auto& info) { return info.param == RemoteKind::Http ? "Http" : "Folder"; });

TEST_P(RemoteCatalogueTest, RemoteEntriesWinAndAreDownloadedIntoTheCacheOnce) {
    // The result counts the indexes in use: local and remote make 2, the local one alone makes 1.
    EXPECT_EQ(Initialize(), 2);
    EXPECT_TRUE(CachedFiles().size() == 1) << "the remote index is kept for when the root cannot be reached";

    auto handle = Catalogue::LoadTextAsync("news");
    ASSERT_TRUE(Await(handle));
    ASSERT_EQ(handle.Status(), OperationStatus::Succeeded) << handle.OperationException().value_or("");
    EXPECT_EQ(handle.Result()->Text(), news);
    EXPECT_EQ(handle.GetDownloadStatus().downloadedBytes, static_cast<std::int64_t>(news.size()));
    EXPECT_EQ(handle.GetDownloadStatus().totalBytes, static_cast<std::int64_t>(news.size()));
    Catalogue::Release(handle);
    // The copy of the index and the downloaded news.
    EXPECT_EQ(CachedFiles().size(), 2u);

    // With the source gone only a cached copy can still give the fresh text; the local entry would
    // give "old news".
    std::filesystem::remove(remote + "/r/news.txt");
    EXPECT_EQ(LoadText("news"), news) << "the second load comes from the cache";
}

TEST_P(RemoteCatalogueTest, ACacheFolderThatCannotBeUsedLeavesTheLocalContentWithAWarning) {
    // A file where the cache folder belongs (as root, a read-only folder is still written: the same refusal).
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
    Write(std::filesystem::path(cache).parent_path().string(), "catalogue", "not a folder");
    EXPECT_EQ(Initialize(), 1) << "only the local index";
    EXPECT_EQ(log->Count(LogLevel::Warning, "Catalogue: the download cache " + cache), 1u);
    EXPECT_EQ(log->Count(LogLevel::Warning, "using local content only"), 1u);
    EXPECT_EQ(LoadText("news"), "old news");
    // The local news carries this label too, so the label is still known and its download succeeds
    // without a remote root.
    auto download = Catalogue::DownloadDependenciesAsync("pack");
    ASSERT_TRUE(Await(download));
    EXPECT_EQ(download.Status(), OperationStatus::Succeeded) << download.OperationException().value_or("");
    Catalogue::Release(download);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_P(RemoteCatalogueTest, LabelsGiveTheirDownloadSizeAndDownloadWithTheBytesSoFar) {
    Initialize();
    // 10 + 3000 = 3010. The local entry with the same label adds nothing, as the remote one takes
    // its place.
    EXPECT_EQ(DownloadSize("pack"), static_cast<std::int64_t>(news.size() + big.size()));
    EXPECT_EQ(DownloadSize("other"), 5);
    EXPECT_EQ(DownloadSize(""), -1) << "an unknown (empty) label fails";

    auto download = Catalogue::DownloadDependenciesAsync("pack");
    ASSERT_TRUE(Await(download));
    ASSERT_EQ(download.Status(), OperationStatus::Succeeded) << download.OperationException().value_or("");
    DownloadStatus status = download.GetDownloadStatus();
    EXPECT_EQ(status.downloadedBytes, static_cast<std::int64_t>(news.size() + big.size()));
    EXPECT_EQ(status.totalBytes, status.downloadedBytes);
    EXPECT_TRUE(status.isDone);
    EXPECT_EQ(download.PercentComplete(), 1.0f);
    Catalogue::Release(download);

    // Only bytes still to be fetched count, so the size drops to 0 after the download and is back
    // at 3010 once both copies are cleared below.
    EXPECT_EQ(DownloadSize("pack"), 0);
    EXPECT_EQ(Clear("big"), true);
    EXPECT_EQ(Clear("big"), false) << "nothing left to remove";
    EXPECT_EQ(Clear("news"), true);
    EXPECT_EQ(DownloadSize("pack"), static_cast<std::int64_t>(news.size() + big.size()));

    auto unknown = Catalogue::DownloadDependenciesAsync("nothing");
    ASSERT_TRUE(Await(unknown));
    EXPECT_EQ(unknown.OperationException(), "the catalogue has no label 'nothing'");
    Catalogue::Release(unknown);
}

TEST_P(RemoteCatalogueTest, DamagedDownloadsAreRefusedAndNotCached) {
    Write(remote, "r/news.txt", "fresh newz");                  // same size, another digest
    Write(remote, "r/big.bin", big + "and more");               // longer than its index says
    WriteRemoteIndex({Entry("gone", "text", "r/gone.txt", 3)});  // not on the remote root
    Initialize();
    // On failure LoadText gives a text that starts with "error: " instead of the content, which is
    // what the checks below look for.
    std::string damaged = LoadText("news"), longer = LoadText("big"), gone = LoadText("gone");
    EXPECT_NE(damaged.find("the download is refused: the file of 'news' does not match the SHA-256 its index gives"), std::string::npos)
        << damaged;
    // The file is now 3008 bytes long; the message has to name the 3000 its index gives.
    EXPECT_NE(longer.find("3000"), std::string::npos) << longer;
    EXPECT_EQ(longer.rfind("error: ", 0), 0u) << longer;
    EXPECT_EQ(gone.rfind("error: ", 0), 0u) << gone;
    // A status code exists only over HTTP; for a folder root the general error prefix is all that
    // is checked.
    if (GetParam() == RemoteKind::Http) {
        EXPECT_NE(gone.find("HTTP status 404"), std::string::npos) << gone;
    }
    EXPECT_EQ(CachedFiles().size(), 1u) << "only the index copy";
}

TEST_P(RemoteCatalogueTest, CatalogueUpdatesAreFoundAndPutIntoUse) {
    Initialize();
    auto check = Catalogue::CheckForCatalogUpdates();
    ASSERT_TRUE(Await(check));
    EXPECT_TRUE(check.Result().empty());
    Catalogue::Release(check);

    Write(remote, "r/later.txt", "later");
    WriteRemoteIndex({Entry("later", "text", "r/later.txt", 5)});
    // The catalogue goes on with the index it was initialised with, so an entry added on the root
    // stays unknown until an update is applied.
    EXPECT_EQ(LoadText("later"), "error: the catalogue has no address 'later'");
    check = Catalogue::CheckForCatalogUpdates();
    ASSERT_TRUE(Await(check));
    ASSERT_EQ(check.Result(), std::vector<std::string>{"remote:catalogue.json"});

    // Asking for a catalogue that the check did not report fails, and the update that was found
    // can still be applied afterwards.
    auto refused = Catalogue::UpdateCatalogs({"remote:other.json"});
    ASSERT_TRUE(Await(refused));
    EXPECT_EQ(refused.OperationException(), "no update was found for the catalogue 'remote:other.json'");
    Catalogue::Release(refused);

    // The result of the check is read here, so check is released only after this call.
    auto update = Catalogue::UpdateCatalogs(check.Result());
    Catalogue::Release(check);
    ASSERT_TRUE(Await(update));
    ASSERT_EQ(update.Status(), OperationStatus::Succeeded) << update.OperationException().value_or("");
    EXPECT_EQ(update.Result(), std::vector<std::string>{"remote:catalogue.json"});
    Catalogue::Release(update);
    EXPECT_EQ(LoadText("later"), "later");
}

TEST_P(RemoteCatalogueTest, AnUnreachableRootFallsBackToItsCachedIndexThenToLocalContent) {
    Initialize();
    EXPECT_EQ(LoadText("news"), news);

    // The root goes away: its cached index and the cached file still serve.
    const std::string root = RemoteRoot();
    // The same order as in TearDown, for the same reason: connections first, then the server.
    Catalogue::Reset();
    server.reset();
    // The stopped server already cuts off the HTTP root; the rename does the same for the folder
    // root.
    std::filesystem::rename(remote, remote + ".gone");
    Configure(root);
    // Still 2, since the cached index stands in for the remote one.
    EXPECT_EQ(Initialize(), 2);
    EXPECT_EQ(log->Count(LogLevel::Warning, "using its cached copy"), 1u);
    EXPECT_EQ(LoadText("news"), news);

    // A root never reached has nothing cached: local content serves alone.
    Configure(GetParam() == RemoteKind::Http ? "http://127.0.0.1:1" : remote + ".never");
    EXPECT_EQ(Initialize(), 1);
    EXPECT_EQ(log->Count(LogLevel::Warning, "using local content only"), 1u);
    // The fresh text cached earlier belongs to the other root's entry and is not used here.
    EXPECT_EQ(LoadText("news"), "old news");
}

TEST_P(RemoteCatalogueTest, ClearingRemovesOnlyTheCatalogueOwnCopiesAndReportsWhatItCannotRemove) {
    Initialize();
    EXPECT_EQ(LoadText("news"), news);
    auto files = CachedFiles();
    ASSERT_EQ(files.size(), 2u);
    // A cached copy that became a folder with something in it cannot be removed: the clearing fails and the
    // folder's contents stay.
    std::string copy;
    // Of the two cached files, the downloaded one lies under a "files" folder; the other is the
    // copy of the index.
    for (const auto& f : files)
        if (f.find("/files/") != std::string::npos) copy = f;
    // The file has to go first, because the folder made next takes the very same path.
    std::filesystem::remove(copy);
    Write(copy, "keep.txt", "keep");
    auto clear = Catalogue::ClearDependencyCacheAsync("news");
    ASSERT_TRUE(Await(clear));
    EXPECT_EQ(clear.Status(), OperationStatus::Failed);
    EXPECT_NE(clear.OperationException().value_or("").find("cannot remove the cached copy"), std::string::npos);
    Catalogue::Release(clear);
    EXPECT_TRUE(std::filesystem::exists(copy + "/keep.txt"));
    EXPECT_EQ(LoadText("news"), news) << "a load still works; its copy just cannot be kept";

    // The load in between did not repair the copy, so clearing fails again; neither attempt
    // touched the source files checked below.
    EXPECT_EQ(Clear("news"), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(local + "/texts/news.txt"));
    EXPECT_TRUE(std::filesystem::exists(remote + "/r/news.txt"));
}

}  // namespace
}  // namespace engine
