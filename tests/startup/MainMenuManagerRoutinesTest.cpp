// The start-up screen's routines that nothing on the road starts: pre-download against a remote content root
// served on a loopback port, the two scene loads by name, and the connectivity probe.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/crypto/Sha256.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup/MainMenuManager.h"
#include "tests/startup/MainMenuManagerFixture.h"

using engine::LogLevel;
using Strings = std::vector<std::string>;

namespace {

// A remote content root: files by path, and a main index that can change after it was first read.
class RemoteRoot {
public:
    RemoteRoot() {
        // Each connection serves one request and is then closed, so no idle connection keeps a
        // worker of the server busy.
        server.set_keep_alive_max_count(1);
        // The capture drops the leading slash, so a request for /files/art/a1 looks up
        // "files/art/a1", the form Add uses as its key. The handler runs on the server's threads
        // while the test adds files, hence the lock.
        server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            std::string file = req.matches[1].str();
            // The counter moves on requests for the main index and no others, because the name is
            // compared first. The first read sees 0 and falls through to `files`; from the second
            // on, laterIndex is served if one was set.
            if (file == "catalogue.json" && indexReads++ > 0 && laterIndex) {
                res.set_content(*laterIndex, "application/json");
                return;
            }
            auto it = files.find(file);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        // Binding happens before the thread starts, so the port is known to Address as soon as the
        // constructor ends. The system picks a free port, which lets test processes run side by
        // side.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to 500 times 2 ms, about one second, so that the first request finds a server
        // that is already listening.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~RemoteRoot() {
        server.stop();
        // The thread must be joined before the members go: the handler uses them, and destroying a
        // joinable std::thread terminates the program.
        thread.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    // An entry of the main index; `served` false leaves its file off the server.
    void Add(const std::string& address, const std::string& data, std::vector<std::string> labels, bool served = true) {
        std::lock_guard lock(mutex);
        std::string file = "files/" + address;
        // Size and digest describe `data` even when the file is not served. Such an entry can
        // still be sized, and fails later, when its download gets a 404.
        nlohmann::json entry = {{"address", address}, {"kind", "text"}, {"file", file}, {"labels", labels},
                                {"size", data.size()}, {"sha256", engine::Sha256Hex(Bytes(data)).Value()}};
        entries.push_back(entry);
        if (served) files[file] = data;
        // The whole index is written anew at each Add, so the order of entries is the order of the
        // calls.
        files["catalogue.json"] = nlohmann::json{{"entries", entries}}.dump();
    }
    // From the second read on, the main index lists one more entry.
    void ChangeIndexAfterFirstRead() {
        std::lock_guard lock(mutex);
        // Works on a copy of the entries as they stand now. An Add made after this call would be
        // missing from the later index, so add the files first.
        auto later = entries;
        later.push_back({{"address", "extra"}, {"kind", "text"}, {"file", "files/extra"}});
        files["files/extra"] = "x";
        laterIndex = nlohmann::json{{"entries", later}}.dump();
    }

private:
    static engine::ByteView Bytes(const std::string& s) {
        // A view without a copy: the string has to live as long as the view is used.
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards entries, files, laterIndex and indexReads, which the test thread and the server's
    // threads share.
    std::mutex mutex;
    nlohmann::json entries = nlohmann::json::array();
    std::map<std::string, std::string> files;
    std::optional<std::string> laterIndex;
    int indexReads = 0;
};

// Points the catalogue at an empty local index plus the remote root, so what the routines find
// comes from the server. GoogleTest makes a new fixture object for each test, which gives each its
// own server, port and read counter.
class MainMenuManagerRoutines : public startup_test::StartupRoad {
protected:
    void SetUp() override {
        StartupRoad::SetUp();
        std::string local = tempDir + "/local";
        std::filesystem::create_directories(local);
        std::ofstream(local + "/catalogue.json") << R"({"entries": []})";
        // Must follow StartupRoad::SetUp, whose ResetRoad resets the catalogue and would undo this
        // configuration.
        engine::Catalogue::Configure({local, remote.Address(), tempDir + "/cache/catalogue"});
    }

    // A start-up screen on its own object, disabled so that the road does not start; its routines still run.
    MainMenuManager* MakeScreen() {
        auto* object = engine::GameObject::Create("Screen");
        // Slider and text are children of the screen's object, so they go away together with it.
        // The scene tests use this: their reference to the label turns null once the scene is
        // replaced.
        auto* slider = engine::GameObject::Create("Slider", &object->GetTransform(), true)->AddComponent<engine::Slider>();
        auto* text = engine::GameObject::Create("Text", &object->GetTransform(), true)->AddComponent<engine::Text>();
        auto* screen = object->AddComponent<MainMenuManager>();
        screen->SetEnabled(false);
        screen->loadingSlider = slider;
        screen->loadingText = text;
        return screen;
    }

    std::string TextOf(MainMenuManager* screen) const { return screen->loadingText->text; }

    RemoteRoot remote;
};

// 1048576 bytes are what the screen's texts show as 1.00 MB, which keeps the expected sums round.
std::string Megabyte(char fill, int count = 1) { return std::string(static_cast<size_t>(count) * 1048576, fill); }

}  // namespace

TEST_F(MainMenuManagerRoutines, PreloadUpdatesTheCataloguesThenSizesAndDownloadsEachLabel) {
    // The text of "labelconfig" is the comma-separated list of labels to fetch. Label a covers two
    // files and label b one, giving the 3.00 MB expected below.
    remote.Add("labelconfig", "a,b", {});
    remote.Add("art/a1", Megabyte('1'), {"a"});
    remote.Add("art/a2", Megabyte('2'), {"a"});
    remote.Add("art/b1", Megabyte('3'), {"b"});
    // Without a changed index on the second read there would be no update to find, and the
    // "Updating catalogs..." stage would not be reached.
    remote.ChangeIndexAfterFirstRead();
    auto* screen = MakeScreen();
    int calls = 0;
    double finishedAt = -1, calledAt = -1;
    Strings texts;
    screen->StartRoutine(MainMenuManagerProbe::PreloadResources(*screen, [&] {
        ++calls;
        calledAt = engine::Time::GameTime();
    }));
    // The condition doubles as an observer: between frames it notes each new text and the game
    // time at which the completion text was first seen. Comparing with the last entry keeps
    // repeated calls from adding duplicates.
    ASSERT_TRUE(RunUntilReal([&] {
        if (texts.empty() || texts.back() != TextOf(screen)) texts.push_back(TextOf(screen));
        if (finishedAt < 0 && TextOf(screen).rfind("Load Complete!", 0) == 0) finishedAt = engine::Time::GameTime();
        return calls > 0;
    }));
    EXPECT_EQ(calls, 1);
    // The tiny allowance absorbs rounding in the summed frame times.
    EXPECT_GE(calledAt - finishedAt, 0.5 - 1e-9) << "the callback follows half a second after the last text";
    EXPECT_EQ(texts.front(), "Checking for updates...");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Updating catalogs..."), texts.end());
    EXPECT_EQ(log->Count(LogLevel::Info, "Catalog updated: remote:catalogue.json"), 1u);
    EXPECT_EQ(texts.back(), "Load Complete! 3.00 MB downloaded.");
    EXPECT_FLOAT_EQ(screen->loadingSlider->GetValue(), 1.0f);

    const std::regex progress(R"((\d+)% - (\d+\.\d\d) MB / 3\.00 MB)");
    // Carried across both labels on purpose: the progress text shows the sum over the labels, so
    // it must not drop back when label b starts.
    double lastMegabytes = 0;
    for (const auto& text : texts) {
        std::smatch m;
        if (!std::regex_match(text, m, progress)) continue;
        double megabytes = std::stod(m[2]);
        EXPECT_GE(megabytes, lastMegabytes) << "the downloaded total never goes back: " << text;
        EXPECT_LE(megabytes, 3.0);
        lastMegabytes = megabytes;
    }
    // A count of exactly one also catches a stage that runs twice, which a plain search would
    // miss.
    for (const char* line : {"Starting preload...", "Starting pre-download for labels: a, b",
                             "Total size to download: 3.00 MB", "Downloading assets for label: a",
                             "Successfully downloaded assets for label: a", "Downloading assets for label: b",
                             "Successfully downloaded assets for label: b", "All assets downloaded successfully."})
        EXPECT_EQ(log->Count(LogLevel::Info, line), 1u) << line;
    EXPECT_LT(LineIndex("Successfully downloaded assets for label: a"), LineIndex("Downloading assets for label: b"));
    EXPECT_EQ(engine::Catalogue::HeldHandleCount(), 0) << "every handle is released";
}

TEST_F(MainMenuManagerRoutines, FailedSizesAndDownloadsAreReportedAndNeverCalledASuccess) {
    // Four labels, each with its own fate: a is 2 MB and succeeds; the empty one and nolabel match
    // no entry, so sizing them fails too; broken has a known size of 1 MB but no file on the
    // server. The total is therefore 2 + 1 = 3.00 MB, two sizes and three downloads fail, and 2.00
    // MB arrive.
    remote.Add("labelconfig", "a,,broken,nolabel", {});
    remote.Add("art/a1", Megabyte('1', 2), {"a"});
    remote.Add("art/broken", Megabyte('4'), {"broken"}, /*served=*/false);
    auto* screen = MakeScreen();
    int calls = 0;
    screen->StartRoutine(MainMenuManagerProbe::PreloadResources(*screen, [&] { ++calls; }));
    ASSERT_TRUE(RunUntilReal([&] { return calls > 0; }));
    EXPECT_EQ(log->Count(LogLevel::Info, "Starting pre-download for labels: a, , broken, nolabel"), 1u)
        << "empty parts stay in the list";
    // Count matches part of a line, so this finds the message for the empty label and the one for
    // nolabel: two in all.
    EXPECT_EQ(log->Count(LogLevel::Error, "Failed to get size for label: "), 2u);
    EXPECT_EQ(log->Count(LogLevel::Error, "Failed to get size for label: nolabel"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Info, "Total size to download: 3.00 MB"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Info, "Successfully downloaded assets for label: a"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Error, "Failed to download assets for label: broken"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Error, "Failed to download assets for label: nolabel"), 1u);
    EXPECT_FALSE(log->Contains("All assets downloaded successfully."));
    EXPECT_EQ(log->Count(LogLevel::Error, "3 of 4 labels failed to download: , broken, nolabel"), 1u);
    EXPECT_EQ(TextOf(screen), "Download incomplete: 3 of 4 labels failed. 2.00 MB downloaded.");
    EXPECT_EQ(engine::Catalogue::HeldHandleCount(), 0);
}

TEST_F(MainMenuManagerRoutines, WithoutALabelListTheCallbackRunsAtOnceAfterTheError) {
    remote.Add("art/a1", "x", {"a"});
    auto* screen = MakeScreen();
    int calls = 0;
    screen->StartRoutine(MainMenuManagerProbe::PreloadResources(*screen, [&] { ++calls; }));
    // The callback has to run on this path as well, since a caller waiting for it would otherwise
    // hang.
    ASSERT_TRUE(RunUntilReal([&] { return calls > 0; }));
    EXPECT_EQ(log->Count(LogLevel::Error, "No labels provided for downloading."), 1u);
    EXPECT_FALSE(log->Contains("Starting preload..."));
    // The label list is looked for before any further text is shown, so the first text is still
    // there at the end.
    EXPECT_EQ(TextOf(screen), "Checking for updates...");
    EXPECT_EQ(engine::Catalogue::HeldHandleCount(), 0);
}

TEST_F(MainMenuManagerRoutines, PreloadReleasesItsHandleWhenTheScreenIsDestroyedMidway) {
    remote.Add("labelconfig", "a", {});
    // Four megabytes make it likely that the transfer is still under way when the screen is
    // destroyed after the last of these lines.
    remote.Add("art/a1", Megabyte('1', 4), {"a"});
    // Points at which the routine waits on a catalogue operation.
    const char* stopAfter[] = {"", "Starting pre-download for labels: a", "Downloading assets for label: a"};
    for (const char* line : stopAfter) {
        SCOPED_TRACE(line);
        log->Clear();
        // The rounds share one test, so the cache is emptied to make the file travel again; from
        // the cache there would be no download to interrupt.
        std::filesystem::remove_all(tempDir + "/cache/catalogue");
        auto* screen = MakeScreen();
        engine::Ref<engine::GameObject> object(&screen->GetGameObject());
        screen->StartRoutine(MainMenuManagerProbe::PreloadResources(*screen, [] {}));
        // When a round has no line to wait for, the condition holds at once and no frame is
        // stepped, so the screen is destroyed right after StartRoutine.
        ASSERT_TRUE(RunUntilReal([&] { return *line == '\0' || log->Contains(line); }));
        engine::Destroy(object.Get());
        // A few frames give the destruction and the abandoned operation time to finish before
        // handles are looked at.
        for (int frame = 0; frame < 3; ++frame) engine::Engine::Step(1.0 / 64);
        EXPECT_FALSE(object);
        // Comparing the list instead of its length makes a failure print which handles are still
        // held.
        EXPECT_EQ(engine::Catalogue::HeldHandles(), Strings{});
    }
}

TEST_F(MainMenuManagerRoutines, TheEasedSceneLoadMovesAtMostThreeTimesTheFrameTime) {
    std::string content = tempDir + "/scenes";
    std::filesystem::create_directories(content);
    std::ofstream(content + "/here.json") << R"({"objects": []})";
    std::ofstream(content + "/next.json") << R"({"objects": [{"name": "NextRoot"}]})";
    // The bar may move by three times the frame time per frame. At 0.1 s that is 0.3, shown as
    // "30%"; at 0.5 s it is 1.5, more than a full bar, so the text jumps from "0%" straight to the
    // final message.
    struct Case {
        double frameTime;
        Strings texts;
    } cases[] = {
        {0.1, {"0%", "30%"}},
        {0.5, {"0%", "正在解析资源...请耐心等待"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        // The previous case ended in the "Next" scene, so the engine starts afresh and "Here" is
        // loaded again.
        engine::Engine::Reset();
        engine::SceneManager::SetBuildScenes({{"Here", content + "/here.json"}, {"Next", content + "/next.json"}});
        engine::SceneManager::LoadScene("Here");
        auto* screen = MakeScreen();
        // A reference, not a raw pointer: the scene change destroys the label, and the checks on
        // `label` below must see that.
        engine::Ref<engine::Text> label = screen->loadingText.Get();
        Strings texts;
        auto note = [&] {
            if (label && (texts.empty() || texts.back() != label->text)) texts.push_back(label->text);
        };
        // Watching the drawing phase catches a text that is replaced or destroyed before the frame
        // ends, which a look after Step would miss.
        startup_test::FrameWatch watch(note);
        screen->StartRoutine(MainMenuManagerProbe::LoadSceneAsync(*screen, "Next"));
        // Takes the text set while the routine was being started, before any frame has been drawn.
        note();
        // The loop ends when the label disappears with its scene; ten frames are the limit should
        // that not happen.
        for (int frame = 0; frame < 10 && label; ++frame) engine::Engine::Step(c.frameTime);
        EXPECT_EQ(texts, c.texts);
        EXPECT_NE(engine::SceneManager::GetSceneByName("Next"), nullptr);
    }
}

TEST_F(MainMenuManagerRoutines, TheTimedSceneLoadShowsASecondOfProgressThenLoadsAtTheEndOfAFrame) {
    std::string content = tempDir + "/scenes";
    std::filesystem::create_directories(content);
    std::ofstream(content + "/next.json") << R"({"objects": [{"name": "NextRoot"}]})";
    engine::SceneManager::SetBuildScenes({{"Next", content + "/next.json"}});
    auto* screen = MakeScreen();
    engine::Ref<engine::Text> label = screen->loadingText.Get();
    Strings texts;  // what each frame drew, and what it left for the next
    auto note = [&] {
        // Empty text is skipped, so the list begins with the routine's own first text and not with
        // the untouched label.
        if (label && !label->text.empty() && (texts.empty() || texts.back() != label->text)) texts.push_back(label->text);
    };
    startup_test::FrameWatch watch(note);
    screen->StartRoutine(MainMenuManagerProbe::LoadScene(*screen, "Next"));
    int frames = 0;
    for (; frames < 8 && label; ++frames) {
        // A quarter of a second per frame divides the second of progress into the steps 0, 25, 50
        // and 75%. The fifth frame shows the loading text and ends with the scene change, which is
        // why the loop stops at 5 of its 8 frames.
        engine::Engine::Step(0.25);
        note();
    }
    EXPECT_EQ(texts, (Strings{"0%", "25%", "50%", "75%", "正在加载场景...请耐心等待"}));
    EXPECT_EQ(frames, 5) << "the load happens at the end of the frame that shows the loading text";
    EXPECT_NE(engine::SceneManager::GetSceneByName("Next"), nullptr);
}

TEST_F(MainMenuManagerRoutines, TheProbeLogsThePageOrTheError) {
    remote.Add("home", "<html>\n<body>hello</body>\n</html>", {});
    struct Case {
        std::optional<std::string> address;
        std::string line;
    } cases[] = {
        {remote.Address() + "files/home", "<html>\\n<body>hello</body>\\n</html>"},
        {remote.Address() + "files/none", "Error: HTTP error 404"},
        {std::nullopt, "Error: no probe address is set (setting TILECARDS_PROBE_URL)"},
    };
    auto* screen = MakeScreen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log->Clear();
        engine::Settings::Override("TILECARDS_PROBE_URL", c.address);
        auto handle = screen->StartRoutine(MainMenuManagerProbe::GetGoogle(*screen));
        // GetGoogle takes no callback, so the end of the routine itself is the signal that an
        // answer or an error has been logged.
        ASSERT_TRUE(RunUntilReal([&] { return !handle.IsRunning(); }));
        // Errors of the probe are expected at Info level, like the page. Comparing the full list
        // also proves that each case logs a single Info line.
        EXPECT_EQ(log->Texts(LogLevel::Info), Strings{c.line});
    }
}
