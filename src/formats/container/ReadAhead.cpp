/*
 * Runs `read` on its own thread into a ring of four 64 KiB chunks, which read() hands out in
 * order. produced_ and consumed_, guarded by mutex_, mark which slots are full, and one condition
 * variable wakes either side.
 */
#include "formats/container/ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace bramel {

ReadAhead::ReadAhead(std::function<long(char*, std::size_t)> read) : read_(std::move(read)), chunks_(kChunks) {
    for (Chunk& chunk : chunks_) chunk.bytes.resize(kChunkSize);
    // Started last, because the thread uses the chunks and counters at once.
    thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::run() {
    for (;;) {
        std::size_t slot;
        {
            std::unique_lock lock(mutex_);
            // Waits for a free slot: with produced_ 5 and consumed_ 2, slot 1 is free.
            changed_.wait(lock, [&] { return stopping_ || produced_ - consumed_ < kChunks; });
            if (stopping_) return;
            slot = produced_ % kChunks;
        }
        // The slot is the reader's alone until it is counted as produced.
        Chunk& chunk = chunks_[slot];
        chunk.filled = read_(chunk.bytes.data(), chunk.bytes.size());
        {
            std::lock_guard lock(mutex_);
            ++produced_;
        }
        changed_.notify_all();
        // A chunk holding the end or a failure is never consumed.
        if (chunk.filled <= 0) return;
    }
}

long ReadAhead::read(char* buffer, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return produced_ > consumed_; });
    Chunk& chunk = chunks_[consumed_ % kChunks];
    // The producer leaves this slot alone until consumed_ passes it.
    lock.unlock();
    // The end and a failure stay where they are: every later call sees them again.
    if (chunk.filled <= 0) return chunk.filled;
    const std::size_t n = std::min(size, static_cast<std::size_t>(chunk.filled) - offset_);
    std::memcpy(buffer, chunk.bytes.data() + offset_, n);
    offset_ += n;
    // The slot is released only once the chunk is taken whole.
    if (offset_ == static_cast<std::size_t>(chunk.filled)) {
        offset_ = 0;
        lock.lock();
        ++consumed_;
        lock.unlock();
        changed_.notify_all();
    }
    return static_cast<long>(n);
}

}  // namespace bramel
