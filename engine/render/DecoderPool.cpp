/*
 * Batches of indexed tasks are shared between worker threads and the thread that calls Wait.
 * Submit puts a batch in the queue, and workers keep calling RunOne on the front batch until its
 * indices run out. Wait claims indices the same way, then sleeps until the finished count reaches
 * the total, so a batch completes even with no workers.
 */
#include "engine/render/DecoderPool.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

DecoderPool::Batch::Batch(size_t count, std::function<void(size_t)> task) : task(std::move(task)), count(count) {}

bool DecoderPool::Batch::RunOne() {
    // The atomic increment gives each index to one caller; with count 3, the fourth call gets 3
    // and returns false.
    size_t i = next.fetch_add(1);
    if (i >= count) return false;
    std::exception_ptr thrown;
    try {
        task(i);
    } catch (...) {
        thrown = std::current_exception();
    }
    std::lock_guard lock(mutex);
    if (thrown && !error) error = thrown;
    // A task that threw is counted too, otherwise Wait would never wake.
    if (++done == count) finished.notify_all();
    return true;
}

void DecoderPool::Batch::Wait() {
    while (RunOne()) {
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done == count; });
    if (error) std::rethrow_exception(error);
}

bool DecoderPool::Batch::Done() const {
    std::lock_guard lock(mutex);
    return done == count;
}

DecoderPool::DecoderPool(size_t threads, ThreadStarter starter) : wanted(threads), starter(std::move(starter)) {
    if (!this->starter) this->starter = [](std::function<void()> body) { return std::thread(std::move(body)); };
}

DecoderPool::~DecoderPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    work.notify_all();
    for (auto& t : threads) t.join();
}

DecoderPool& DecoderPool::Shared() {
    static DecoderPool pool(DefaultThreads());
    return pool;
}

size_t DecoderPool::DefaultThreads() {
    size_t cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when unknown, which must not reach the subtraction. 1 core
    // gives 0 threads, 4 give 3, 16 give 8.
    return cores <= 1 ? 0 : std::min<size_t>(8, cores - 1);
}

// Under the lock.
void DecoderPool::Start() {
    started = true;
    threads.reserve(wanted);
    while (threads.size() < wanted) {
        std::string why;
        try {
            threads.push_back(starter([this] { Work(); }));
            continue;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "unknown error";
        }
        Log::Warning("Decoders: cannot start a thread (" + why + "); " +
                     (threads.empty() ? std::string("decoding on the thread that waits")
                                      : "decoding on " + std::to_string(threads.size()) + " threads of " +
                                            std::to_string(wanted)));
        break;
    }
}

void DecoderPool::Work() {
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex);
            work.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            // The batch stays at the front while it has indices left, so several workers can share
            // it.
            batch = queue.front();
        }
        if (!batch->RunOne()) {
            std::lock_guard lock(mutex);
            // Several workers may find the same batch exhausted; the comparison keeps the later
            // ones from popping the batch behind it.
            if (!queue.empty() && queue.front() == batch) queue.pop_front();
        }
    }
}

std::shared_ptr<DecoderPool::Batch> DecoderPool::Submit(size_t count, std::function<void(size_t)> task) {
    auto batch = std::make_shared<Batch>(count, std::move(task));
    if (count == 0) return batch;
    {
        std::lock_guard lock(mutex);
        if (!started) Start();
        if (threads.empty() || stopping) return batch;  // run by its Wait
        queue.push_back(batch);
    }
    work.notify_all();
    return batch;
}

size_t DecoderPool::Threads() const {
    std::lock_guard lock(mutex);
    return threads.size();
}

}  // namespace engine
