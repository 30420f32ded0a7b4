#pragma once
// Rich text of labels: a parser from marked-up text to styled elements.
//
// Tags (names are case-insensitive; values may be quoted with " or '):
//   <color=red> <color=#RRGGBB> <color=#RRGGBBAA> ... </color>
//       names: black, blue, green, orange, purple, red, white, yellow, or a name the label gives a colour of
//       its own (ahead of those). The tag's alpha multiplies the label's alpha.
//   <size=40> (layout units) <size=60%> (of the label's font size) ... </size>
//   <line-height=30> <line-height=80%> (of the natural line height at the label's size) ... </line-height>
//       the distance from a line's baseline to the next one, for lines that end while it is in effect
//   <align=left|center|right> ... </align>   alignment of the lines that start while it is in effect
//   <b> </b>  <i> </i>  <u> </u>
//   <sprite name=food>  <sprite name="crown power">   an inline sprite looked up by name
// A tag that is unknown, malformed or has an invalid value stays in the text as written. A closing tag
// without its opening one is dropped. "\n" breaks the line.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct LineHeight {
    enum class Mode { Natural, Absolute, Relative } mode = Mode::Natural;
    float value = 0;  // layout units (Absolute) or a fraction of the natural line height (Relative)
    bool operator==(const LineHeight&) const = default;
};

struct RichStyle {
    glm::vec4 color{1.0f};
    float size = 24.0f;  // layout units
    bool bold = false;
    bool italic = false;
    bool underline = false;
    HorizontalAlignment align = HorizontalAlignment::Left;
    LineHeight lineHeight;
    bool operator==(const RichStyle&) const = default;
};

struct RichElement {
    enum class Kind { Text, Sprite, LineBreak };
    Kind kind = Kind::Text;
    // Text: the characters. Sprite: the tag as written, shown instead when the name is unknown.
    std::u32string text;
    std::string spriteName;  // Sprite only
    RichStyle style;
};

// A colour name a label defines for its own background ("yellow" as a darker gold on parchment).
struct ColorName {
    std::string name;
    glm::vec4 color{1.0f};
    bool operator==(const ColorName&) const = default;
    static void RegisterType();  // with the interface's types, for labels read from documents
};

// The label's own settings, which the tags change.
struct RichTextDefaults {
    glm::vec4 color{1.0f};
    float size = 24.0f;
    HorizontalAlignment align = HorizontalAlignment::Left;
    const std::vector<ColorName>* colorNames = nullptr;  // looked up before the built-in names, case-insensitively
};

// Neighbouring characters of one style are merged into one Text element.
std::vector<RichElement> ParseRichText(std::string_view utf8, const RichTextDefaults& defaults);
// The text without tags: only line breaks are interpreted.
std::vector<RichElement> ParsePlainText(std::string_view utf8, const RichTextDefaults& defaults);

// A colour name or #RRGGBB / #RRGGBBAA; none when it is neither.
std::optional<glm::vec4> ParseColor(std::string_view value);

}  // namespace engine::text
