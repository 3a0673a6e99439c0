#pragma once
// An optional value kept out of line: one pointer in the object that holds it, the value on the
// heap when there is one. For a large value that most events or states of a kind leave empty (a
// vault of ten thousand accounts, a handful with a one-time password): they pay a pointer, not
// the value's room. An event holds its largest kind's room whatever its kind, so one such member
// would weigh on every event of a log. It reads like std::optional and copies its value.

#include <memory>
#include <optional>
#include <utility>

namespace kelvaro {

template <class T>
class OutOfLineOptional {
public:
    OutOfLineOptional() = default;
    OutOfLineOptional(std::nullopt_t) {}
    OutOfLineOptional(T value) : _value(std::make_unique<const T>(std::move(value))) {}
    OutOfLineOptional(std::optional<T> value) {
        if (value) _value = std::make_unique<const T>(std::move(*value));
    }
    OutOfLineOptional(const OutOfLineOptional& other)
        : _value(other._value ? std::make_unique<const T>(*other._value) : nullptr) {}
    OutOfLineOptional(OutOfLineOptional&&) noexcept = default;
    OutOfLineOptional& operator=(const OutOfLineOptional& other) {
        if (this != &other) _value = other._value ? std::make_unique<const T>(*other._value) : nullptr;
        return *this;
    }
    OutOfLineOptional& operator=(OutOfLineOptional&&) noexcept = default;

    bool has_value() const { return _value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *_value; }
    const T* operator->() const { return _value.get(); }
    const T& value() const {
        if (!_value) throw std::bad_optional_access();
        return *_value;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return _value ? *_value : T(std::forward<U>(fallback));
    }
    operator std::optional<T>() const { return _value ? std::optional<T>(*_value) : std::nullopt; }

    friend bool operator==(const OutOfLineOptional& a, const OutOfLineOptional& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const OutOfLineOptional& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const OutOfLineOptional& a, const T& b) { return a.has_value() && *a == b; }
    friend bool operator==(const OutOfLineOptional& a, std::nullopt_t) { return !a.has_value(); }

private:
    std::unique_ptr<const T> _value;
};

}  // namespace kelvaro
