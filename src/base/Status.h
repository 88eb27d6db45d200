#pragma once
// Errors cross module seams as values. A Status is either ok or carries the message
// that the one error display shows to the user; Result<T> adds a value on success.
#include <optional>
#include <string>
#include <utility>

namespace bramel {

class Status {
public:
    // What kind of failure, for the few callers that word a failure differently by its
    // kind; every failure carries its whole message whatever its kind.
    enum class Kind {
        Failed,    // anything else
        DiskFull,  // the medium refuses writes ...
        ReadOnly,  // ... (read-only file, folder or file system)
        Busy,      // ... (held by another program)
        TooLarge,  // input refused for its size before it was read
    };

    Status() = default;
    static Status Ok() { return Status(); }
    static Status Error(std::string message, Kind kind = Kind::Failed) { return Status(std::move(message), kind); }

    bool ok() const { return !message_.has_value(); }
    Kind kind() const { return kind_; }
    // The failure is the medium's, not the data's: nothing could be written.
    bool cannotWrite() const { return kind_ == Kind::DiskFull || kind_ == Kind::ReadOnly || kind_ == Kind::Busy; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& message() const {
        static const std::string none;
        return message_ ? *message_ : none;
    }

private:
    Status(std::string message, Kind kind) : message_(std::move(message)), kind_(kind) {}
    std::optional<std::string> message_;
    Kind kind_ = Kind::Failed;
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status error) : status_(std::move(error)) {}

    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return status_; }
    const std::string& message() const { return status_.message(); }

    // Only valid when ok().
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace bramel
