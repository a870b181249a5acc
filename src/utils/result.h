#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quillora {

// A failed host operation: one human-readable message, built once where it failed.
struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error { std::move(message) }; }

// Value-or-error, the return type of every fallible host function.
template<typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    T const& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }

    E const& error() const { return std::get<1>(m_state); }
    E&& release_error() { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, E> m_state;
};

template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)), m_failed(true) { }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    E const& error() const { return m_error; }
    E&& release_error() { return std::move(m_error); }

private:
    E m_error;
    bool m_failed { false };
};

}

// Evaluates a Result expression; on failure returns its error from the enclosing function,
// otherwise yields the value (GNU statement expression, as g++ and clang both accept).
#define TRY(expression)                                      \
    ({                                                       \
        auto _try_result = (expression);                     \
        if (!_try_result.ok())                               \
            return _try_result.release_error();              \
        std::move(_try_result).value();                      \
    })

#define TRY_VOID(expression)                                 \
    do {                                                     \
        auto _try_result = (expression);                     \
        if (!_try_result.ok())                               \
            return _try_result.release_error();              \
    } while (0)
