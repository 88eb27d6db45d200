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

namespace {

// An answer's UTC text taken apart: its day since 1970 and the moment within it.
struct UtcMoment {
    std::int64_t day;
    std::int64_t secondOfDay;  // 86400 in a leap second
    unsigned millis;
};

std::optional<UtcMoment> parseUtcMoment(std::string_view t) {
    if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != '.' || t[23] != 'Z')
        return std::nullopt;
    // Every digit checked in one pass without a branch each: a replay reads a million.
    static constexpr size_t kDigitsAt[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    unsigned d[24] = {};
    bool allDigits = true;
    for (const size_t i : kDigitsAt) {
        d[i] = static_cast<unsigned>(static_cast<unsigned char>(t[i])) - '0';
        allDigits &= d[i] <= 9;
    }
    if (!allDigits) return std::nullopt;
    const unsigned year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
    const unsigned month = d[5] * 10 + d[6], day = d[8] * 10 + d[9];
    const unsigned hour = d[11] * 10 + d[12], minute = d[14] * 10 + d[15], second = d[17] * 10 + d[18];
    const unsigned millis = d[20] * 100 + d[21] * 10 + d[22];
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return UtcMoment{daysFromCivil(year, month, day), hour * 3600 + minute * 60 + second, millis};
}

}  // namespace

std::optional<std::int64_t> parseUtcText(std::string_view t) {
    const auto m = parseUtcMoment(t);
    if (!m) return std::nullopt;
    return (m->day * kSecondsPerDay + m->secondOfDay) * 1000 + m->millis;
}

std::string dayText(std::int64_t day) { return dateOf(civilFromDays(day)); }

// The C library reads the zone once; a calendar follows the one in force now.
LocalCalendar::LocalCalendar() { tzset(); }

LocalCalendar::Slot& LocalCalendar::slotFor(std::int64_t utcDay) {
    Slot* slot = &slots_[static_cast<std::uint64_t>(utcDay) % slots_.size()];
    if (slot->utcDay != utcDay && slot->utcDay != kNoDay && slots_.size() < kManySlots) {
        slots_.assign(kManySlots, Slot{});
        slot = &slots_[static_cast<std::uint64_t>(utcDay) % kManySlots];
    }
    if (slot->utcDay != utcDay) {
        const std::int64_t first = offsetAt(utcDay * kSecondsPerDay);
        *slot = {utcDay, first, first == offsetAt(utcDay * kSecondsPerDay + kSecondsPerDay - 1)};
    }
    return *slot;
}

std::int64_t LocalCalendar::dayOf(std::int64_t millis) {
    const std::int64_t seconds = floorDiv(millis, 1000);
    const Slot& slot = slotFor(floorDiv(seconds, kSecondsPerDay));
    const std::int64_t offset = slot.wholeDay ? slot.offsetSeconds : offsetAt(seconds);
    return floorDiv(seconds + offset, kSecondsPerDay);
}

std::optional<std::int64_t> LocalCalendar::dayOf(std::string_view utc) {
    const auto m = parseUtcMoment(utc);
    if (!m) return std::nullopt;
    // On a day with one offset throughout (nearly every day) the local day is the UTC
    // day or a neighbour: no division, which a replay of a million answers notices.
    const Slot& slot = slotFor(m->day);
    if (slot.wholeDay && m->secondOfDay < kSecondsPerDay) {
        const std::int64_t local = m->secondOfDay + slot.offsetSeconds;  // offsets stay within a day
        return m->day + (local < 0 ? -1 : local >= kSecondsPerDay ? 1 : 0);
    }
    return dayOf((m->day * kSecondsPerDay + m->secondOfDay) * 1000 + m->millis);
}

std::int64_t LocalCalendar::today() {
    return dayOf(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

std::int64_t LocalCalendar::startOf(std::int64_t day) {
    // Zones lie within a day of UTC; the first second of the day lies between.
    std::int64_t before = (day - 1) * kSecondsPerDay;  // still an earlier day
    std::int64_t from = (day + 1) * kSecondsPerDay;    // already this day or later
    while (from - before > 1) {
        const std::int64_t middle = before + (from - before) / 2;
        (dayOf(middle * 1000) < day ? before : from) = middle;
    }
    return from * 1000;
}

}  // namespace bramel::memory
