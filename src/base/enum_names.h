#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// The names an enumeration is written with in a file: one table per enumeration, read both ways.
namespace base {

template <class Enum, std::size_t N> using EnumNames = std::array<std::pair<Enum, std::string_view>, N>;

template <class Enum, std::size_t N>
constexpr std::optional<std::string_view> nameOf(const EnumNames<Enum, N>& names, Enum value) {
    for (const auto& [known, name] : names) {
        if (known == value)
            return name;
    }
    return std::nullopt;
}

template <class Enum, std::size_t N>
constexpr std::optional<Enum> valueNamed(const EnumNames<Enum, N>& names, std::string_view name) {
    for (const auto& [value, known] : names) {
        if (known == name)
            return value;
    }
    return std::nullopt;
}

} // namespace base
