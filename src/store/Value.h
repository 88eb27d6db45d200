#pragma once
// One field value as the bank stores it: empty (NULL), integer, real or text (UTF-8).
#include <cstdint>
#include <string>
#include <variant>

namespace bramel {

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : v_(v) {}
    Value(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }

    // Text as the grid and the drill show it: empty for NULL, decimal for numbers.
    std::string toText() const;
    // 0 for NULL and for text that is not a number.
    std::int64_t toInt() const;
    double toReal() const;
    bool toBool() const { return toInt() != 0; }

    bool operator==(const Value&) const = default;

    const std::variant<std::monostate, std::int64_t, double, std::string>& raw() const { return v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

}  // namespace bramel
