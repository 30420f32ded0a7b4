// The decoder pool: its threads start once, on the first batch; a thread it cannot start leaves the work to the
// threads it has or to the thread that waits; a task that throws neither ends the program nor stops the others.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/DecoderPool.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class DecoderPoolTest : public testsupport::EngineTest {};

// Starts real threads until `allowed` have started, then fails as std::thread does when the system has none left.
struct CountingStarter {
    std::atomic<int> calls{0};
    int allowed;
    explicit CountingStarter(int allowed) : allowed(allowed) {}
    DecoderPool::ThreadStarter Get() {
        return [this](std::function<void()> body) {
            if (calls.fetch_add(1) >= allowed)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        };
    }
};

TEST_F(DecoderPoolTest, ThreadsStartOnceOnTheFirstBatchAndThoseThatCannotStartLeaveTheWorkToTheOthers) {
    struct Case {
        const char* name;
        int allowed;        // threads the system lets it start
        size_t running;     // threads the pool then has
        const char* warning;
    };
    const Case cases[] = {
        {"all start", 100, 4, nullptr},
        {"two of four start", 2, 2, "decoding on 2 threads of 4"},
        {"none starts", 0, 0, "decoding on the thread that waits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        CountingStarter starter(c.allowed);
        DecoderPool pool(4, starter.Get());
        EXPECT_EQ(starter.calls, 0) << "a thread started before the first batch";
        EXPECT_EQ(pool.Threads(), 0u);

        std::set<std::thread::id> ranOn;
        std::mutex ranOnMutex;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::atomic<int>> runs(200);
            auto batch = pool.Submit(runs.size(), [&](size_t i) {
                runs[i].fetch_add(1);
                std::lock_guard lock(ranOnMutex);
                ranOn.insert(std::this_thread::get_id());
            });
            batch->Wait();
            EXPECT_TRUE(batch->Done());
            for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i << " round " << round;
        }
        EXPECT_EQ(pool.Threads(), c.running);
        EXPECT_EQ(starter.calls, std::min(c.allowed + 1, 4)) << "later batches started threads again";
        if (c.running == 0) {
            EXPECT_EQ(ranOn, std::set<std::thread::id>{std::this_thread::get_id()});
        }
        if (c.warning) {
            EXPECT_EQ(log->Count(LogLevel::Warning, "Decoders: cannot start a thread"), 1u);
            EXPECT_EQ(log->Count(LogLevel::Warning, c.warning), 1u);
        } else {
            EXPECT_EQ(log->Lines().size(), 0u);
        }
    }
}

TEST_F(DecoderPoolTest, ABatchRunsInTheBackgroundUntilWaitedForAndATaskThatThrowsStopsNothing) {
    DecoderPool pool(3);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    auto batch = pool.Submit(6, [&](size_t i) {
        released.wait();
        ran.fetch_add(1);
        if (i == 2) throw std::runtime_error("bad file");
    });
    EXPECT_FALSE(batch->Done()) << "Submit waited for its tasks";
    release.set_value();
    try {
        batch->Wait();
        ADD_FAILURE() << "the task's exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad file");
    }
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(batch->Done());

    // The pool goes on: a later batch runs, on the pool's threads as well as the waiting one.
    std::atomic<int> later{0};
    pool.Submit(50, [&](size_t) { later.fetch_add(1); })->Wait();
    EXPECT_EQ(later, 50);
}

}  // namespace
