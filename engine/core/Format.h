#pragma once
// Composite formatting of the "{0}" kind used by the game's texts and log lines: "{N}" inserts argument N,
// "{N:F2}" a number with two decimals (any digit count), "{{" and "}}" are literal braces.
// An index without an argument is left as written.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct FormatArg {
    enum class Kind { Text, Integer, Real } kind;
    std::string text;
    long long integer = 0;
    double real = 0;
};

template <class T>
FormatArg MakeFormatArg(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return {FormatArg::Kind::Text, value ? "True" : "False"};
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return {FormatArg::Kind::Integer, {}, static_cast<long long>(value)};
    } else if constexpr (std::is_floating_point_v<T>) {
        return {FormatArg::Kind::Real, {}, 0, static_cast<double>(value)};
    } else {
        return {FormatArg::Kind::Text, std::string(std::string_view(value))};
    }
}

std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatArgs(pattern, {MakeFormatArg(args)...});
}

// The shortest text that reads back as the same number, as the game shows numbers ("2", "0.5").
std::string NumberText(double value);

}  // namespace engine
