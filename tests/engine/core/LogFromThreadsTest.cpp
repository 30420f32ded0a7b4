// Lines logged from several threads at once reach every sink whole, each once, in one order for all sinks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class LogFromThreads : public testsupport::EngineTest {};

TEST_F(LogFromThreads, EveryLineReachesTheMemoryAndFileSinksWholeAndInTheSameOrder) {
    const std::string path = tempDir + "/threads.log";
    ASSERT_TRUE(Log::AddFileSink(path));
    constexpr int kThreads = 8, kLines = 400;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i) +
                              std::string(60, 'x'));
            });
    }
    std::vector<std::string> fromFile;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t text = line.find("[info] ");
        ASSERT_NE(text, std::string::npos) << line;
        fromFile.push_back(line.substr(text + 7));
    }
    std::vector<std::string> fromMemory = log->Texts(LogLevel::Info);
    ASSERT_EQ(fromMemory.size(), size_t(kThreads * kLines));
    EXPECT_EQ(fromFile, fromMemory);
    // Each thread's lines are there once, in the order it wrote them.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : fromMemory) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
        EXPECT_EQ(line.size(), line.find('x') + 60) << line;
    }
}

}  // namespace
}  // namespace engine
