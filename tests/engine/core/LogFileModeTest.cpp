/*
 * Checks that a file added to the log as a sink ends up with mode 0600, whether the log has to
 * create it or finds it already there with wider permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class LogFileMode : public testsupport::EngineTest {
protected:
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        // Drops the file type bits, so a regular file compares as 0600 and not 0100600.
        return st.st_mode & 0777;
    }
};

TEST_F(LogFileMode, TheLogFileIsOwnerOnlyWhetherNewOrOlderAndWorldReadable) {
    const std::string fresh = tempDir + "/state/new.log", older = tempDir + "/old.log";
    std::ofstream(older) << "[info] an earlier run\n";
    ::chmod(older.c_str(), 0644);
    for (const auto& path : {fresh, older}) {
        ASSERT_TRUE(Log::AddFileSink(path));
        EXPECT_EQ(Mode(path), 0600u) << path;
    }
}

}  // namespace
}  // namespace engine
