#pragma once
// Moments and calendar days. An answer's moment is stored as UTC text
// "YYYY-MM-DDTHH:MM:SS.sssZ"; the memory model counts whole days between the local
// calendar dates of two answers, in the machine's time zone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bramel::memory {

using Clock = std::chrono::system_clock;

// "YYYY-MM-DDTHH:MM:SS.sssZ" of `moment`.
std::string utcText(Clock::time_point moment);
// Milliseconds since 1970 of an answer's UTC text; nothing for any other text.
std::optional<std::int64_t> parseUtcText(std::string_view text);
// "YYYY-MM-DD" of day number `day` (days since 1970-01-01).
std::string dayText(std::int64_t day);

// Local calendar days of moments, in the time zone in force when it was made. It
// remembers the zone's offset for each UTC day it has met, so that replaying a million
// answers does not ask the C library a million times: a zone changes its offset on a few
// days a year, and on those days each moment is asked about.
class LocalCalendar {
public:
    LocalCalendar();
    // The local day number (days since 1970-01-01) of a moment in milliseconds since 1970.
    std::int64_t dayOf(std::int64_t millis);
    // The local day of an answer's UTC text; nothing when the text is no such moment.
    std::optional<std::int64_t> dayOf(std::string_view utc);
    std::int64_t today();
    // The first moment (milliseconds since 1970, a whole second) of local day `day`: where
    // a day of 23 or 25 hours begins, too.
    std::int64_t startOf(std::int64_t day);

private:
    static constexpr std::int64_t kNoDay = INT64_MIN;
    struct Slot {
        std::int64_t utcDay = kNoDay;
        std::int64_t offsetSeconds = 0;
        bool wholeDay = false;  // the offset is the same at the day's first and last second
    };
    // The slot of UTC day `utcDay`, filled when it held another day.
    Slot& slotFor(std::int64_t utcDay);

    // A calendar made for an answer or two starts small, as every answer makes one;
    // the first day that meets another in its slot grows it to years' worth.
    static constexpr size_t kFewSlots = 32;
    static constexpr size_t kManySlots = 1024;
    std::vector<Slot> slots_ = std::vector<Slot>(kFewSlots);
};

}  // namespace bramel::memory
