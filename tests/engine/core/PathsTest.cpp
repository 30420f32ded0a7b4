// Files read whole (only regular ones, without blocking, bounded), and the user's folders from HOME or XDG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "tests/support/EngineFixture.h"

namespace {

class PathsTest : public testsupport::EngineTest {};

TEST_F(PathsTest, OnlyRegularFilesAreReadAndAnythingElseIsRefusedAtOnce) {
    const std::string regular = tempDir + "/regular.json", folder = tempDir + "/folder.json",
                      fifo = tempDir + "/fifo.json", large = tempDir + "/large.bin";
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before anything reads it.
    std::ofstream(regular) << R"({"a": 1})";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // with no writer: opening it for reading would wait for ever
    {
        std::ofstream(large).flush();
        // One byte over the limit, so size alone is the reason for the refusal.
        std::filesystem::resize_file(large, engine::MaxReadFileBytes + 1);  // sparse: takes no disk
    }
    struct Case {
        std::string path;
        bool read;
        // Tells a path with nothing there from one that exists but cannot be read as a file.
        bool missing;
        const char* reason;
    };
    const Case cases[] = {
        {regular, true, false, ""},
        {tempDir + "/none.json", false, true, "not found"},
        {tempDir + "/none/inside.json", false, true, "not found"},
        {regular + "/inside.json", false, true, "not found"},  // a file where a folder is expected
        {folder, false, false, "not a regular file"},
        {fifo, false, false, "not a regular file"},
        {"/dev/null", false, false, "not a regular file"},
        {large, false, false, "larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out = "untouched", error;
        // Starts as the opposite of what is expected, so the check below holds only if ReadFile
        // really sets it.
        bool missing = !c.missing;
        EXPECT_EQ(engine::ReadFile(c.path, out, &error, &missing), c.read);
        EXPECT_EQ(error, c.reason);
        if (c.read) {
            EXPECT_EQ(out, R"({"a": 1})");
        } else {
            EXPECT_EQ(out, "untouched") << "nothing is written on failure";
            EXPECT_EQ(missing, c.missing);
        }
    }
    // Exactly the limit is read.
    std::filesystem::resize_file(large, engine::MaxReadFileBytes);
    std::string out;
    EXPECT_TRUE(engine::ReadFile(large, out));
    EXPECT_EQ(out.size(), engine::MaxReadFileBytes);
}

TEST_F(PathsTest, ASettingsFileThatIsNotARegularFileIsAProblemNamingItAndAMissingOneIsNone) {
    EXPECT_EQ(engine::Settings::FileProblem(), "");
    std::filesystem::create_directories(engine::Settings::FilePath());
    // The problem is kept from the last reading, so each change on disk needs a Reload before it
    // shows.
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::FileProblem(),
              "the settings file " + engine::Settings::FilePath() + " cannot be read: not a regular file");
    // A plain remove is enough because the folder is empty; the pipe then takes the same path.
    std::filesystem::remove(engine::Settings::FilePath());
    ASSERT_EQ(mkfifo(engine::Settings::FilePath().c_str(), 0600), 0);
    engine::Settings::Reload();
    EXPECT_NE(engine::Settings::FileProblem().find("not a regular file"), std::string::npos);
    EXPECT_FALSE(engine::Settings::Get("ANY_SETTING"));
}

// Sets or unsets an environment variable for the test's length.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        // Null unsets the variable, while an empty string leaves it set but empty, which is a case
        // of its own below. The old value has been copied by now, since setenv may invalidate the
        // pointer getenv gave.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is unset again, not left empty.
    ~ScopedVariable() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    // Not a copy, so the name must outlive this object; the tests pass string literals.
    const char* name;
    std::optional<std::string> previous;
};

TEST_F(PathsTest, FoldersComeFromXdgOrHomeAndWithNeitherTheProgramHasNone) {
    struct Case {
        const char* home;
        const char* state;  // XDG_STATE_HOME; the config and cache variables are unset
        std::string stateDir;
        // Whether MissingFolders has something to report, which happens as soon as one folder has
        // no place, even if the state folder has one.
        bool stops;
    };
    const Case cases[] = {
        {"/home/player", nullptr, "/home/player/.local/state/tilecards", false},
        {"/home/player", "/srv/state", "/srv/state/tilecards", false},
        {"", "/srv/state", "/srv/state/tilecards", true},  // no folder for the settings and the cache
        {nullptr, nullptr, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(no HOME)") + " " + (c.state ? c.state : "(no XDG)"));
        // These last for one pass of the loop, so each case starts from the same environment.
        ScopedVariable home("HOME", c.home), state("XDG_STATE_HOME", c.state), config("XDG_CONFIG_HOME", nullptr),
            cache("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(engine::Paths::StateDir(), c.stateDir);
        const std::string missing = engine::Paths::MissingFolders();
        EXPECT_EQ(!missing.empty(), c.stops) << missing;
        if (c.stops) {
            // Expected for the empty HOME as well as for the unset one: both count as not set.
            EXPECT_NE(missing.find("HOME is not set"), std::string::npos) << missing;
            EXPECT_NE(missing.find("XDG_CONFIG_HOME"), std::string::npos) << missing;
            EXPECT_EQ(engine::Paths::ConfigDir(), "") << "never a shared folder such as /tmp";
        }
    }
    // With every XDG variable set, HOME is not needed.
    ScopedVariable home("HOME", nullptr);
    EXPECT_EQ(engine::Paths::MissingFolders(), "");
}

}  // namespace
