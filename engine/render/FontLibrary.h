#pragma once
// The fonts of text labels, from Debian's font packages: DejaVu Sans with its real bold, oblique and bold
// oblique faces, and WenQuanYi Micro Hei used character by character where DejaVu has no glyph (Chinese
// texts). A face whose file is missing is replaced by the regular one drawn bold or slanted by FreeType.
// Glyphs are rasterised on first use at whole pixel sizes into shared atlas pages (sprites of white
// pixels with coverage as alpha, tinted when drawn).
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/text/FontMetrics.h"

struct _TTF_Font;

namespace engine {

class FontLibrary : public text::FontMetrics {
public:
    struct Glyph {
        Sprite* page = nullptr;
        glm::vec4 uv{0};           // u0, v0 (top-left), u1, v1
        float left = 0, top = 0;   // ink box offsets: right of the pen, above the baseline
        float width = 0, height = 0;
    };

    FontLibrary();
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when the regular face cannot be opened (an error was logged); nothing is drawn then.
    bool Available();

    float Advance(char32_t c, float size, bool bold, bool italic) override;
    float Ascent(float size) override;
    float Descent(float size) override;
    float LineHeight(float size) override;

    // The ink of a character at a pixel size, or none when it leaves no ink (spaces).
    std::optional<Glyph> GetGlyph(char32_t c, float size, bool bold, bool italic);
    const std::vector<std::shared_ptr<Sprite>>& Pages() const { return pages; }

    // Called before each frame: when the glyphs fill more than maxPages pages (labels scaled through many
    // sizes), every page is dropped and the glyphs still in use are drawn again on demand.
    void BeginFrame();
    size_t maxPages = 32;  // 1 MiB each: small pages, so that a screen of few glyphs holds little

    static constexpr int kPageSize = 512;

private:
    enum Face { Regular, Bold, Italic, BoldItalic, Fallback, FaceCount };
    struct Choice {
        Face face;
        int syntheticStyle;  // TTF_STYLE_* bits FreeType applies
    };
    Choice Choose(char32_t c, bool bold, bool italic);
    // The face's one font, set to the size and style (opened on first use), or none when the face is missing.
    _TTF_Font* Use(Face face, int size, int style);
    bool Provides(Face face, char32_t c);  // leaves the face's size and style as they are
    static int PixelSize(float size);
    Glyph Rasterise(char32_t c, int px, bool bold, bool italic);  // sizes in raster pixels
    struct SizeMetrics {
        float ascent, descent, lineSkip;
    };
    const SizeMetrics& MetricsAt(int px);

    // A face file mapped into memory: FreeType reads its tables without a system call each (a font opened by
    // name reads through stdio, seeking for every table).
    struct MappedFace {
        const void* data = nullptr;
        size_t size = 0;
    };
    // Each face file is open once, at the size and style last asked: a font per size would keep a FreeType
    // face, a shaping font and a cache of rendered glyphs each (about 250 KB), and labels use many sizes.
    struct OpenFace {
        _TTF_Font* font = nullptr;
        int size = 0, style = 0;
    };
    std::string paths[FaceCount];
    bool missing[FaceCount] = {};
    MappedFace mapped[FaceCount];
    OpenFace open[FaceCount];
    std::unordered_map<int, SizeMetrics> sizeMetrics;  // of the regular face, by pixel size
    std::unordered_map<uint64_t, float> advances;
    std::unordered_map<uint64_t, Glyph> glyphs;  // raster pixels; a glyph with no page leaves no ink
    std::vector<std::shared_ptr<Sprite>> pages;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool initialised = false;
};

}  // namespace engine
