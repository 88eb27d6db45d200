#include "memory/LocalCalendar.h"

#include <ctime>

namespace bramel::memory {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local zone's offset from UTC at a moment, in seconds.
std::int64_t offsetAt(std::int64_t seconds) {
    const auto at = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&at, &local);
    return local.tm_gmtoff;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool digits(std::string_view text, size_t at, size_t count, unsigned& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

void put(std::string& out, unsigned value, int width) {
    char buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buffer, static_cast<size_t>(width));
}

std::string dateOf(const Civil& c) {
    std::string out;
    put(out, static_cast<unsigned>(c.year), 4);
    out += '-';
    put(out, c.month, 2);
    out += '-';
    put(out, c.day, 2);
    return out;
}

}  // namespace

std::string utcText(Clock::time_point moment) {
    const std::int64_t millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    const std::int64_t seconds = floorDiv(millis, 1000);
    const std::int64_t day = floorDiv(seconds, kSecondsPerDay);
    const auto inDay = static_cast<unsigned>(seconds - day * kSecondsPerDay);
    std::string out = dateOf(civilFromDays(day));
    out += 'T';
    put(out, inDay / 3600, 2);
    out += ':';
    put(out, inDay / 60 % 60, 2);
    out += ':';
    put(out, inDay % 60, 2);
    out += '.';
    put(out, static_cast<unsigned>(millis - seconds * 1000), 3);
    out += 'Z';
    return out;
}

std::optional<std::int64_t> parseUtcText(std::string_view t) {
    unsigned year, month, day, hour, minute, second, millis;
    if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != '.' || t[23] != 'Z')
        return std::nullopt;
    if (!digits(t, 0, 4, year) || !digits(t, 5, 2, month) || !digits(t, 8, 2, day) || !digits(t, 11, 2, hour) ||
        !digits(t, 14, 2, minute) || !digits(t, 17, 2, second) || !digits(t, 20, 3, millis))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::int64_t seconds =
        daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return seconds * 1000 + millis;
}

std::string dayText(std::int64_t day) { return dateOf(civilFromDays(day)); }

// The C library reads the zone once; a calendar follows the one in force now.
LocalCalendar::LocalCalendar() { tzset(); }

std::int64_t LocalCalendar::dayOf(std::int64_t millis) {
    const std::int64_t seconds = floorDiv(millis, 1000);
    const std::int64_t utcDay = floorDiv(seconds, kSecondsPerDay);
    Slot& slot = slots_[static_cast<std::uint64_t>(utcDay) % std::size(slots_)];
    if (slot.utcDay != utcDay) {
        const std::int64_t first = offsetAt(utcDay * kSecondsPerDay);
        slot = {utcDay, first, first == offsetAt(utcDay * kSecondsPerDay + kSecondsPerDay - 1)};
    }
    const std::int64_t offset = slot.wholeDay ? slot.offsetSeconds : offsetAt(seconds);
    return floorDiv(seconds + offset, kSecondsPerDay);
}

std::optional<std::int64_t> LocalCalendar::dayOf(std::string_view utc) {
    const auto millis = parseUtcText(utc);
    if (!millis) return std::nullopt;
    return dayOf(*millis);
}

std::int64_t LocalCalendar::today() {
    return dayOf(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

}  // namespace bramel::memory
