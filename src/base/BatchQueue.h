#pragma once
// Hands batches of work from the thread that makes them to the one that uses them, in
// order. The maker closes the queue when it is done; the user may stop it early (after
// a failure of its own), which ends the maker's next push. With a bound, a push waits
// while that many batches are waiting, so a fast maker holds only a few in memory.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>

namespace bramel {

template <typename Batch>
class BatchQueue {
public:
    explicit BatchQueue(std::size_t most = std::numeric_limits<std::size_t>::max()) : most_(most) {}

    // Waits while the queue is full. False once the user stopped: making may end.
    bool push(Batch&& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.size() < most_ || stopped_; });
        if (stopped_) return false;
        waiting_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    // No more batches will come.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    // The user takes no more batches.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    // The next batch, waiting for it; false once the queue is closed and every batch taken.
    bool pop(Batch& out) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !waiting_.empty() || closed_; });
        if (waiting_.empty()) return false;
        out = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        return true;
    }

private:
    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    bool closed_ = false;
    bool stopped_ = false;
};

}  // namespace bramel
