/*
 * Turns a pattern and its arguments into text. FormatArgs scans the pattern once, copying plain
 * characters and handing each valid placeholder to Render, which uses NumberText for real numbers
 * without a fixed digit count.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

std::string NumberText(double value) {
    // Whole numbers below 1e15 fit a long long exactly and print without an exponent, so 2.0 gives
    // "2". The rest, infinities and NaN included, go to to_chars.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("NaN");
}

static std::string Render(const FormatArg& arg, std::string_view spec) {
    // A bare "F" means two decimals. Text arguments ignore the spec, and numbers ignore any spec
    // that does not begin with F or f.
    if (!spec.empty() && (spec[0] == 'F' || spec[0] == 'f') && arg.kind != FormatArg::Kind::Text) {
        int digits = 2;
        if (spec.size() > 1) digits = std::atoi(std::string(spec.substr(1)).c_str());
        double v = arg.kind == FormatArg::Kind::Real ? arg.real : static_cast<double>(arg.integer);
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        return buf;
    }
    switch (arg.kind) {
        case FormatArg::Kind::Text: return arg.text;
        case FormatArg::Kind::Integer: return std::to_string(arg.integer);
        case FormatArg::Kind::Real: return NumberText(arg.real);
    }
    return {};
}

std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inner = pattern.substr(i + 1, close - i - 1);
                std::string_view indexPart = inner.substr(0, inner.find(':'));
                std::string_view spec = inner.find(':') == std::string_view::npos ? std::string_view{}
                                                                                   : inner.substr(inner.find(':') + 1);
                size_t index = 0;
                auto [p, ec] = std::from_chars(indexPart.data(), indexPart.data() + indexPart.size(), index);
                // The index must be digits to its end and have an argument; otherwise the brace is
                // copied and scanning goes on just after it. For "{0:F2}" with 1.5, the index is
                // "0" and the spec "F2", which gives "1.50".
                if (ec == std::errc() && p == indexPart.data() + indexPart.size() && index < args.size()) {
                    out += Render(args[index], spec);
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace engine
