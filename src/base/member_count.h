#pragma once

#include <cstddef>
#include <utility>

// How many members an aggregate has, so that a format's table of member names can be checked at compile time against
// the struct it binds: a field added to one and not the other does not compile.
namespace base {

namespace detail {

// Converts to the type of any member, to count how many initialisers a record takes.
struct AnyMember {
    // Implicit on purpose: it stands for any member's initialiser. Only named in unevaluated operands.
    template <class T> operator T() const; // NOLINT(google-explicit-constructor)
};

template <class T, std::size_t... I> constexpr bool initialisableWith(std::index_sequence<I...> /*unused*/) {
    return requires {
        T{(static_cast<void>(I), AnyMember{})...};
    };
}

} // namespace detail

template <class T, std::size_t count = 0> constexpr std::size_t memberCount() {
    if constexpr (detail::initialisableWith<T>(std::make_index_sequence<count + 1>()))
        return memberCount<T, count + 1>();
    else
        return count;
}

} // namespace base
