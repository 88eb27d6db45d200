/*
 * Implements the SQL functions that registerSqlFunctions adds to a connection. len and Mid count
 * characters, not bytes, by skipping UTF-8 continuation bytes. judgement maps a word through
 * judgementMeaning to 1, 0 or NULL. Rnd draws from a per-thread generator, repeats its last value,
 * or derives a fixed number from a negative seed. Timer returns seconds since local midnight.
 */
#include "store/SqlFunctions.h"

#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

#include "store/JudgementWords.h"

namespace bramel {
namespace {

// Byte offset of the `n`-th character (0-based) of a UTF-8 text, or its size.
size_t utf8Offset(const unsigned char* s, size_t size, std::int64_t n) {
    // Each step passes one lead byte and its continuation bytes: for "中a" (4 bytes), n = 1 gives
    // 3, and n = 5 stops at the size, 4.
    size_t i = 0;
    while (i < size && n > 0) {
        ++i;
        while (i < size && (s[i] & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}

std::int64_t utf8Length(const unsigned char* s, size_t size) {
    std::int64_t n = 0;
    for (size_t i = 0; i < size; ++i)
        if ((s[i] & 0xC0) != 0x80) ++n;
    return n;
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* text = sqlite3_value_text(argv[0]);
    sqlite3_result_int64(ctx, utf8Length(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
}

void midFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* text = sqlite3_value_text(argv[0]);
    const auto size = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    std::int64_t start = sqlite3_value_int64(argv[1]);
    // start is 1-based and values below 1 count as 1; Mid("中文abc", 2, 2) gives from = 3 and to = 3
    // + 4 = 7, which is "文a".
    if (start < 1) start = 1;
    const size_t from = utf8Offset(text, size, start - 1);
    size_t to = size;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const std::int64_t count = sqlite3_value_int64(argv[2]);
        // A negative count gives empty text; a count past the end stops at the text's end.
        to = from + utf8Offset(text + from, size - from, count < 0 ? 0 : count);
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since they belong to the argument value.
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(text + from), static_cast<int>(to - from),
                        SQLITE_TRANSIENT);
}

void judgementFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Numbers and blobs give NULL rather than being converted to text first.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_null(ctx);
    const std::string_view word(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    const std::optional<bool> meaning = judgementMeaning(word);
    if (!meaning) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, *meaning ? 1 : 0);
}

std::mt19937_64& generator() {
    // One generator per thread, seeded once from random_device on that thread's first draw.
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

// Rnd(0) returns whatever the previous Rnd call gave, from any statement; 0.0 before the first
// call.
double lastRnd = 0.0;

void rndFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double result;
    const double x = argc > 0 ? sqlite3_value_double(argv[0]) : 1.0;
    // A negative argument always maps to the same number, so Rnd(-3) repeats across calls and
    // runs.
    if (x < 0) {
        result = rndForSeed(x);
    } else if (x == 0 && argc > 0) {
        result = lastRnd;
    } else {
        result = std::uniform_real_distribution<double>(0.0, 1.0)(generator());
    }
    lastRnd = result;
    sqlite3_result_double(ctx, result);
}

void timerFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) / 1000.0;
    // 13:05:07.250 local time gives 46800 + 300 + 7 + 0.25 = 47107.25.
    sqlite3_result_double(ctx, local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction);
}

}  // namespace

// Depends only on the seed's bit pattern, so the same double always gives the same result.
double rndForSeed(double seed) {
    // splitmix64 over the bit pattern: different seeds give unrelated numbers.
    std::uint64_t z = std::bit_cast<std::uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0;  // 53 bits into [0, 1)
}

int registerSqlFunctions(sqlite3* db) {
    // Deterministic registration is correct for these four because equal arguments always give
    // equal results.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "len", 1, det, nullptr, lenFunction, nullptr, nullptr);
    // One implementation serves both arities; midFunction reads argc to tell whether a count was
    // given.
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "Mid", 2, det, nullptr, midFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "Mid", 3, det, nullptr, midFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "judgement", 1, det, nullptr, judgementFunction, nullptr, nullptr);
    // Rnd and Timer must be evaluated for every row, so they are not deterministic.
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "Rnd", 0, SQLITE_UTF8, nullptr, rndFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "Rnd", 1, SQLITE_UTF8, nullptr, rndFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "Timer", 0, SQLITE_UTF8, nullptr, timerFunction, nullptr, nullptr);
    // Registration stops at the first failure and returns its SQLite code; the functions
    // registered before it stay on the connection.
    return rc;
}

}  // namespace bramel
