/*
 * Turns marked-up text into a flat list of styled elements in one pass over the decoded
 * characters. The Parser holds the style in force as stacks for colour, size, alignment and line
 * height, and as depth counters for bold, italic and underline; opening tags push, closing tags
 * pop, and Current reads the result. Characters gather in a pending element that is emitted when
 * the style changes or when a line break, a sprite or the end of the text arrives, which keeps the
 * output in text order. Plain text takes the same path with tag handling switched off.
 */
#include "engine/text/RichText.h"

#include <cctype>
#include <charconv>

#include "engine/text/Utf8.h"

namespace engine::text {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which UTF-8 bytes can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes one pair of matching quotes around a value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The whole string has to be used up: "40" gives 40, while "40px" stops at 'p' and is refused.
std::optional<float> ParseNumber(std::string_view v) {
    if (v.empty()) return std::nullopt;
    float out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return out;
}

// A number, or a number with "%" (then `percent` is set). Negative values are refused.
std::optional<float> ParseLength(std::string_view v, bool& percent) {
    // "60%" sets `percent` and leaves "60" to parse; a lone "%" leaves nothing and is refused.
    percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    auto n = ParseNumber(v);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

// Holds the state of one parse. Run moves the result out, so a parser serves for a single text.
class Parser {
public:
    // Each stack starts with the label's own setting. Pop keeps that bottom entry, so back() has a
    // value however many closing tags come.
    Parser(const RichTextDefaults& d) : defaults(d) {
        colors.push_back(d.color);
        sizes.push_back(d.size);
        aligns.push_back(d.align);
        lineHeights.push_back({});
    }

    std::vector<RichElement> Run(const std::u32string& s, bool rich) {
        size_t i = 0;
        while (i < s.size()) {
            char32_t c = s[i];
            // Flushing first puts the text before the break ahead of it. The break carries the
            // current style, from which the layout takes the line height and the metrics of an
            // empty line.
            if (c == '\n') {
                Flush();
                RichElement e;
                e.kind = RichElement::Kind::LineBreak;
                e.style = Current();
                out.push_back(std::move(e));
                ++i;
                continue;
            }
            // Dropped, so that "\r\n" gives one line break.
            if (c == '\r') {
                ++i;
                continue;
            }
            if (rich && c == '<') {
                // The search also stops at another '<' or at a newline, so a stray '<' cannot
                // swallow a later tag. In "<b <i>" the first '<' becomes text and "<i>" is still
                // applied.
                size_t close = s.find_first_of(U"<>\n", i + 1);
                if (close != std::u32string::npos && s[close] == '>') {
                    std::u32string tag = s.substr(i, close - i + 1);
                    if (ApplyTag(tag)) {
                        i = close + 1;
                        continue;
                    }
                    // An unknown tag goes in whole, and scanning resumes behind its '>'.
                    AppendText(tag);
                    i = close + 1;
                    continue;
                }
            }
            AppendText(std::u32string(1, c));
            ++i;
        }
        Flush();
        return std::move(out);
    }

private:
    RichStyle Current() const {
        RichStyle st;
        st.color = colors.back();
        st.size = sizes.back();
        st.bold = bold > 0;
        st.italic = italic > 0;
        st.underline = underline > 0;
        st.align = aligns.back();
        st.lineHeight = lineHeights.back();
        return st;
    }

    // Styles are compared when text arrives, not when a tag is applied. In "a<b></b>c" the style
    // is back to the same value before 'c', so both letters share one element.
    void AppendText(const std::u32string& t) {
        RichStyle st = Current();
        if (!pending.text.empty() && !(pending.style == st)) Flush();
        pending.kind = RichElement::Kind::Text;
        pending.style = st;
        pending.text += t;
    }

    // The reset matters after the move, which leaves `pending` in an unspecified state. Without
    // pending text nothing is emitted.
    void Flush() {
        if (!pending.text.empty()) out.push_back(std::move(pending));
        pending = RichElement{};
    }

    template <class T>
    static void Pop(std::vector<T>& stack) {
        if (stack.size() > 1) stack.pop_back();
    }

    // Applies a whole tag "<...>"; false when it is not one this parser knows (it is then shown as written).
    bool ApplyTag(const std::u32string& tag32) {
        std::string tag = EncodeUtf8(tag32);
        std::string_view body(tag);
        // Run passes at least "<>", so both brackets are there to remove.
        body.remove_prefix(1);
        body.remove_suffix(1);
        if (body.empty()) return false;

        if (body.front() == '/') {
            // The name has to match to the end: "</b >" is unknown and stays as text. A known
            // closing tag returns true even with nothing open, which makes it vanish from the
            // text.
            std::string name = Lower(body.substr(1));
            if (name == "color") Pop(colors);
            else if (name == "size") Pop(sizes);
            else if (name == "line-height") Pop(lineHeights);
            else if (name == "align") Pop(aligns);
            else if (name == "b") bold = bold > 0 ? bold - 1 : 0;
            else if (name == "i") italic = italic > 0 ? italic - 1 : 0;
            else if (name == "u") underline = underline > 0 ? underline - 1 : 0;
            else return false;
            return true;
        }

        // "size=40" splits into the name "size" and the rest "=40"; "sprite name=x" leaves "
        // name=x".
        size_t nameEnd = body.find_first_of("= ");
        std::string name = Lower(body.substr(0, nameEnd));
        std::string_view rest = nameEnd == std::string_view::npos ? std::string_view() : body.substr(nameEnd);

        if (name == "b" || name == "i" || name == "u") {
            if (!rest.empty()) return false;
            (name == "b" ? bold : name == "i" ? italic : underline)++;
            return true;
        }
        // Has to come before the '=' check, because a sprite's rest starts with a space.
        if (name == "sprite") return ApplySprite(rest, tag32);

        if (rest.empty() || rest.front() != '=') return false;
        std::string_view value = Unquote(rest.substr(1));
        if (name == "color") {
            std::optional<glm::vec4> color;
            if (defaults.colorNames) {
                const std::string wanted = Lower(value);
                // The loop runs on after a match, so of two equal names the later one wins.
                for (const ColorName& own : *defaults.colorNames)
                    if (Lower(own.name) == wanted) color = own.color;
            }
            if (!color) color = ParseColor(value);
            if (!color) return false;
            glm::vec4 c = *color;
            // Multiplies by the label's alpha, not by that of an enclosing colour tag, so nesting
            // does not compound: with a label alpha of 0.5, "#FF0000" gives 0.5 at any depth.
            c.a *= defaults.color.a;
            colors.push_back(c);
            return true;
        }
        if (name == "size") {
            bool percent = false;
            auto n = ParseLength(value, percent);
            // A zero size is refused here, whereas a zero line height is accepted below.
            if (!n || *n == 0) return false;
            // Percentages refer to the label's size even inside another size tag: with a label
            // size of 24, "60%" is 14.4.
            sizes.push_back(percent ? defaults.size * *n / 100.0f : *n);
            return true;
        }
        if (name == "line-height") {
            bool percent = false;
            auto n = ParseLength(value, percent);
            if (!n) return false;
            LineHeight lh;
            lh.mode = percent ? LineHeight::Mode::Relative : LineHeight::Mode::Absolute;
            lh.value = percent ? *n / 100.0f : *n;
            lineHeights.push_back(lh);
            return true;
        }
        if (name == "align") {
            std::string v = Lower(value);
            if (v == "left") aligns.push_back(HorizontalAlignment::Left);
            else if (v == "center") aligns.push_back(HorizontalAlignment::Center);
            else if (v == "right") aligns.push_back(HorizontalAlignment::Right);
            else return false;
            return true;
        }
        return false;
    }

    // "<sprite name=x>": one attribute, a bare or quoted name.
    bool ApplySprite(std::string_view rest, const std::u32string& asWritten) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        if (Lower(rest.substr(0, 5)) != "name=") return false;
        std::string_view value = rest.substr(5);
        std::string_view name = Unquote(value);
        // Unquote returns the view unchanged unless it removed a pair, so a change in length tells
        // that the name was quoted.
        bool quoted = name.size() != value.size();
        if (name.empty()) return false;
        // A space in a bare name would mean a second attribute, so such a tag is refused; quoted
        // names may contain spaces.
        if (!quoted && name.find_first_of(" \"'") != std::string_view::npos) return false;
        if (quoted && name.find_first_of("\"'") != std::string_view::npos) return false;
        // Text gathered so far has to go out before the sprite, or it would end up behind it.
        Flush();
        RichElement e;
        e.kind = RichElement::Kind::Sprite;
        e.spriteName = std::string(name);
        e.text = asWritten;
        e.style = Current();
        out.push_back(std::move(e));
        return true;
    }

    // Copied, but its `colorNames` still points at the caller's list, which has to outlive the
    // parse.
    RichTextDefaults defaults;
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    std::vector<HorizontalAlignment> aligns;
    std::vector<LineHeight> lineHeights;
    int bold = 0, italic = 0, underline = 0;
    RichElement pending;
    std::vector<RichElement> out;
};

}  // namespace

// Digits are read in pairs: in "#FF8000" the pair "80" is 8 * 16 + 0 = 128, which gives 128 / 255,
// about 0.5.
std::optional<glm::vec4> ParseColor(std::string_view v) {
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        // Alpha starts at 1, so six digits give an opaque colour and eight overwrite it.
        float comp[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < v.size() / 2; ++k) {
            int hi = HexDigit(v[2 * k]), lo = HexDigit(v[2 * k + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            comp[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return glm::vec4(comp[0], comp[1], comp[2], comp[3]);
    }
    struct Named {
        const char* name;
        glm::vec4 color;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},           {"blue", {0, 0, 1, 1}},
        {"green", {0, 1, 0, 1}},           {"orange", {1, 128 / 255.0f, 0, 1}},
        {"purple", {160 / 255.0f, 32 / 255.0f, 240 / 255.0f, 1}},
        {"red", {1, 0, 0, 1}},             {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
    };
    // The names in the table are lower case, so lowering the input is enough to ignore case.
    std::string lower = Lower(v);
    for (const auto& n : kNames)
        if (lower == n.name) return n.color;
    return std::nullopt;
}

std::vector<RichElement> ParseRichText(std::string_view utf8, const RichTextDefaults& defaults) {
    return Parser(defaults).Run(DecodeUtf8(utf8), true);
}

// Line breaks are still split and '\r' is still dropped; '<' is an ordinary character here.
std::vector<RichElement> ParsePlainText(std::string_view utf8, const RichTextDefaults& defaults) {
    return Parser(defaults).Run(DecodeUtf8(utf8), false);
}

}  // namespace engine::text
