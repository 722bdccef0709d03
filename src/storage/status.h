#pragma once
// What a file step whose failure matters hands back: success, or the text that tells the user
// why not. The caller decides whether and how the text is shown.
#include <optional>
#include <string>
#include <utility>

namespace corvada {

class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string text) {
        Status status;
        status.failed_ = true;
        status.error_ = std::move(text);
        return status;
    }
    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

// A value, or the text that tells the user why there is none.
template <class T>
class [[nodiscard]] Result {
public:
    static Result success(T value) {
        Result result;
        result.value_ = std::move(value);
        return result;
    }
    static Result failure(std::string text) {
        Result result;
        result.error_ = std::move(text);
        return result;
    }
    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace corvada
