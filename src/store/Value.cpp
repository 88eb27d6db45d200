/*
 * Converts one stored field value to text, integer or real. Each conversion checks which
 * alternative the value holds, and NULL yields empty text or zero.
 */
#include "store/Value.h"

#include <charconv>
#include <cstdio>

namespace bramel {

std::string Value::toText() const {
    if (isInt()) return std::to_string(std::get<std::int64_t>(v_));
    if (isReal()) {
        char buf[32];
        // The %.15g format keeps 15 significant digits and drops trailing zeros, so 0.1 shows as
        // "0.1" and 2.0 as "2".
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
        return buf;
    }
    if (isText()) return std::get<std::string>(v_);
    return {};
}

std::int64_t Value::toInt() const {
    if (isInt()) return std::get<std::int64_t>(v_);
    if (isReal()) return static_cast<std::int64_t>(std::get<double>(v_));
    if (isText()) {
        const auto& s = std::get<std::string>(v_);
        std::int64_t out = 0;
        // from_chars stops at the first character that is not a digit: "12abc" gives 12, while "
        // 12", "+12" and "abc" fail and give 0.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() ? out : 0;
    }
    return 0;
}

double Value::toReal() const {
    if (isReal()) return std::get<double>(v_);
    return static_cast<double>(toInt());
}

}  // namespace bramel
