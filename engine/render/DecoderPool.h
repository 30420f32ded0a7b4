#pragma once
// Threads that decode files (sprites' pixels) beside the main thread. The process has one pool (Shared); its
// threads start on its first batch, never earlier, so that nothing runs beside the main thread while the
// program starts video. A pool whose threads cannot all be started goes on with those it has; with none, a
// batch runs on the thread that waits for it.
//
// Thread-safe. A task must not create or destroy game objects or components (only the main thread does).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class DecoderPool {
public:
    // task(0) ... task(count - 1), each run once, on the pool's threads and on the thread that waits.
    class Batch {
    public:
        Batch(size_t count, std::function<void(size_t)> task);
        // Runs the tasks no thread has taken yet, then waits for the others. Rethrows the first exception a task
        // threw (the other tasks still run).
        void Wait();
        // Whether every task has run (Wait would return at once).
        bool Done() const;

    private:
        friend class DecoderPool;
        // Runs one task not yet taken; false when none is left.
        bool RunOne();

        std::function<void(size_t)> task;
        size_t count;
        std::atomic<size_t> next{0};
        mutable std::mutex mutex;
        std::condition_variable finished;
        size_t done = 0;
        std::exception_ptr error;
    };

    // Starts one thread running `body`; reports failure by throwing, as std::thread's constructor does.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    // Up to `threads` threads, started by the first Submit.
    explicit DecoderPool(size_t threads, ThreadStarter starter = {});
    // Stops and joins the threads. A batch not finished then still finishes in its Wait.
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    // The process's pool, of DefaultThreads() threads.
    static DecoderPool& Shared();
    // min(8, cores - 1): the main thread works too.
    static size_t DefaultThreads();

    // Queues the tasks and returns at once; batches are taken first come, first served.
    std::shared_ptr<Batch> Submit(size_t count, std::function<void(size_t)> task);
    // Threads running (none before the first Submit).
    size_t Threads() const;

private:
    void Start();
    void Work();

    const size_t wanted;
    ThreadStarter starter;
    mutable std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<Batch>> queue;
    std::vector<std::thread> threads;
    bool started = false;
    bool stopping = false;
};

}  // namespace engine
