// Reading a stream a few chunks ahead on a thread of its own: the consumer gets the
// stream's bytes in order, its end or its failure where they were, and a consumer
// that stops early neither waits for the rest nor leaves the thread running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "formats/container/ReadAhead.h"

using namespace bramel;

namespace {

// A stream of `total` bytes counting up, handed out in pieces of at most `piece`;
// with `failAt`, a failure once that many bytes were read.
struct Source {
    std::size_t total;
    std::size_t piece;
    long failAt = -1;
    std::size_t at = 0;
    std::atomic<int> reads{0};

    long read(char* buffer, std::size_t size) {
        ++reads;
        if (failAt >= 0 && at >= static_cast<std::size_t>(failAt)) return -1;
        const std::size_t n = std::min({size, piece, total - at});
        for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>((at + i) % 251);
        at += n;
        return static_cast<long>(n);
    }
};

// What a consumer gets, reading `size` at a time: the bytes, then the last result.
std::pair<std::string, long> drain(const std::function<long(char*, std::size_t)>& read, std::size_t size) {
    std::string bytes;
    std::string buffer(size, '\0');
    for (;;) {
        const long n = read(buffer.data(), size);
        if (n <= 0) return {bytes, n};
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace

TEST(ReadAhead, TheSameBytesTheEndAndTheFailure) {
    const struct {
        const char* label;
        std::size_t total, piece, consumer;
        long failAt;
    } cases[] = {
        {"empty stream", 0, 1000, 4096, -1},
        {"pieces smaller than the consumer's reads", 1 << 20, 1000, 65536, -1},
        {"consumer reads smaller than the pieces", 300000, 65536, 777, -1},
        {"failure after some bytes", 500000, 65536, 65536, 200000},
        {"failure at once", 500000, 65536, 65536, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Source direct{c.total, c.piece, c.failAt};
        const auto expected = drain([&](char* buffer, std::size_t size) { return direct.read(buffer, size); }, c.consumer);
        ASSERT_EQ(expected.second, c.failAt >= 0 ? -1 : 0);
        Source source{c.total, c.piece, c.failAt};
        ReadAhead ahead([&](char* buffer, std::size_t size) { return source.read(buffer, size); });
        const auto got = drain([&](char* buffer, std::size_t size) { return ahead.read(buffer, size); }, c.consumer);
        EXPECT_TRUE(got.first == expected.first) << got.first.size() << " bytes instead of " << expected.first.size();
        EXPECT_EQ(got.second, expected.second);
        // The end and the failure stay: asking again gives them again.
        char one;
        EXPECT_EQ(ahead.read(&one, 1), expected.second);
    }
}

TEST(ReadAhead, AConsumerThatStopsEarlyEndsTheReading) {
    Source source{std::size_t{1} << 30, 65536};
    {
        ReadAhead ahead([&](char* buffer, std::size_t size) { return source.read(buffer, size); });
        char buffer[100];
        ASSERT_EQ(ahead.read(buffer, sizeof buffer), 100);
    }
    // Destroyed: the thread has stopped a few chunks ahead, not read the gigabyte.
    const int reads = source.reads;
    EXPECT_LT(reads, 10);
}
