/*
 * Runs jobs on a fixed set of threads that share one deque, a running count and a stop flag, all
 * guarded by mutex_. push admits or refuses a job, work takes jobs in order and runs them
 * unlocked, and the destructor raises the flag, then joins once the deque is drained.
 */
#include "server/pool.h"

#include <algorithm>

namespace server {

Pool::Pool(std::size_t workers, std::size_t queue) : capacity_(queue)
{
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < workers; ++i)
        threads_.emplace_back([this] { work(); });
}

Pool::~Pool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_)
        t.join();
}

bool Pool::push(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        // With 4 workers and a queue of 2, a seventh unfinished job is refused.
        if (stopping_ || jobs_.size() + running_ >= threads_.size() + capacity_)
            return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void Pool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        job();
        std::lock_guard lock(mutex_);
        --running_;
    }
}

}  // namespace server
