// The verification pool: a fixed number of workers and a bounded queue. A job
// that finds the queue full is refused at once, so no request waits on an
// unbounded line.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace server {

class Pool {
public:
    // workers 0: one per core. queue: the jobs that may wait for a busy worker.
    Pool(std::size_t workers, std::size_t queue);
    ~Pool();  // finishes every job taken, then joins
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // The job's result to come, or nothing when the queue is full.
    template <class T>
    std::optional<std::future<T>> submit(std::function<T()> job)
    {
        auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
        std::future<T> result = task->get_future();
        if (!push([task] { (*task)(); }))
            return std::nullopt;
        return result;
    }

    std::size_t workers() const { return threads_.size(); }

private:
    bool push(std::function<void()> job);
    void work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;  // jobs a worker has taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
