#pragma once
// Reads a stream a few chunks ahead of its consumer, on a thread of its own: inflating
// a large part of a package takes about a fifth of the time of parsing it, and with a
// second core free the two overlap. The consumer sees the same bytes, in the same
// pieces at most, and the same end or failure as reading the stream directly.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bramel {

class ReadAhead {
public:
    // `read` fills a buffer and returns the bytes read, 0 at the end and -1 on a
    // failure; it is called on the reading thread only, and never again after it
    // returned 0 or -1, or after this object began to be destroyed.
    explicit ReadAhead(std::function<long(char* buffer, std::size_t size)> read);
    // Stops the reading thread (it finishes the read it is in) and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Up to `size` bytes of the stream into `buffer`, as `read` would give them:
    // the count, 0 at the end, -1 once the stream failed.
    long read(char* buffer, std::size_t size);

private:
    static constexpr std::size_t kChunks = 4;
    static constexpr std::size_t kChunkSize = std::size_t{1} << 16;
    struct Chunk {
        std::vector<char> bytes;
        long filled = 0;  // as `read` returned it
    };
    void run();

    std::function<long(char*, std::size_t)> read_;
    std::vector<Chunk> chunks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Chunks are filled and taken in turn: `produced_` counts those filled, `consumed_`
    // those taken whole; a chunk may be refilled once consumed.
    std::size_t produced_ = 0;
    std::size_t consumed_ = 0;
    std::size_t offset_ = 0;  // into the chunk being taken
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace bramel
