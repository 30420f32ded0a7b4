/*
 * Measures text and supplies glyph images through one path: a requested size is rounded to whole
 * pixels, Choose picks a face, Use sets that face's single font to the size and style, and the
 * result is cached in raster pixels and scaled back to the exact size on return. Measuring and
 * drawing share the rounding and the face choice, so layout matches the ink. Glyph entries point
 * into the atlas pages, and BeginFrame drops both together, so a Glyph must not be kept across
 * that call.
 */
#include "engine/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Indexed by Face, so the order must match that enum.
const char* const kFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

// The size takes bits 2 to 15 and must stay below 16384 to keep clear of the character; PixelSize
// caps it at 1000. Bold 'A' at 16 px gives 0x410000 | 0x40 | 2 = 0x410042.
uint64_t Key(char32_t c, int size, bool bold, bool italic) {
    return (static_cast<uint64_t>(c) << 16) | (static_cast<uint64_t>(size) << 2) | (bold ? 2u : 0u) |
           (italic ? 1u : 0u);
}

// The whole file mapped read-only (shared with the page cache, not the program's own memory), or none.
bool MapFile(const std::string& path, const void*& data, size_t& size, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    void* p = MAP_FAILED;
    bool fits = fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX;  // SDL reads sizes as int
    if (fits) p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The message is taken before close, which may overwrite errno. The mapping itself outlives
    // the descriptor.
    error = p == MAP_FAILED ? (fits ? std::strerror(errno) : "the file is empty or too large") : "";
    ::close(fd);
    if (p == MAP_FAILED) return false;
    data = p;
    size = static_cast<size_t>(st.st_size);
    return true;
}

}  // namespace

// Absent files are marked up front so that Choose can pass over them without trying to open them.
// If the library does not start, Use returns none for every face.
FontLibrary::FontLibrary() {
    for (int f = 0; f < FaceCount; ++f) {
        paths[f] = kFaceFiles[f];
        missing[f] = !std::filesystem::exists(paths[f]);
    }
    initialised = TTF_Init() == 0;
    if (!initialised) Log::Error(std::string("Fonts: cannot start FreeType: ") + TTF_GetError());
}

// The order matters: open fonts still read from the mapped files, so they are closed before the
// unmapping, and both come before the library shuts down.
FontLibrary::~FontLibrary() {
    for (OpenFace& f : open)
        if (f.font) TTF_CloseFont(f.font);
    for (const MappedFace& m : mapped)
        if (m.data) munmap(const_cast<void*>(m.data), m.size);
    if (initialised) TTF_Quit();
}

// Halves round away from zero, so 12.5 becomes 13. The lower bound of 1 also protects the callers,
// which divide by the result.
int FontLibrary::PixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, 1000);
}

// The returned font is shared: the next Use of the same face may change its size and style, so
// finish with it before asking again. A face that fails to open is marked missing, so its error is
// logged once and later calls return none at once.
TTF_Font* FontLibrary::Use(Face face, int size, int style) {
    if (!initialised || missing[face]) return nullptr;
    OpenFace& f = open[face];
    if (!f.font) {
        std::string error;
        if (!mapped[face].data && !MapFile(paths[face], mapped[face].data, mapped[face].size, error)) {
            Log::Error("Fonts: cannot open " + paths[face] + ": " + error);
            missing[face] = true;
            return nullptr;
        }
        // The stream refers to the mapping without copying it, so the mapping must last as long as
        // the font. The argument 1 below hands the stream to the font, which closes it, even when
        // opening fails.
        SDL_RWops* source = SDL_RWFromConstMem(mapped[face].data, static_cast<int>(mapped[face].size));
        f.font = source ? TTF_OpenFontIndexRW(source, 1, size, 0) : nullptr;
        if (!f.font) {
            Log::Error("Fonts: cannot open " + paths[face] + ": " + TTF_GetError());
            missing[face] = true;
            return nullptr;
        }
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.size = size;
        f.style = TTF_STYLE_NORMAL;
    }
    if (f.size != size) {
        if (TTF_SetFontSize(f.font, size) != 0) {
            Log::Error("Fonts: cannot size " + paths[face] + " at " + std::to_string(size) + " px: " + TTF_GetError());
            // Sizes asked for are at least 1, so 0 matches none of them.
            f.size = 0;  // unknown now: set again on the next use
            return nullptr;
        }
        f.size = size;
    }
    if (f.style != style) {
        TTF_SetFontStyle(f.font, style);
        f.style = style;
    }
    return f.font;
}

bool FontLibrary::Available() {
    // Static, so the message appears once per process, not once per library.
    static bool reported = false;
    bool ok = Use(Regular, 16, TTF_STYLE_NORMAL) != nullptr;
    if (!ok && !reported) {
        reported = true;
        Log::Error("Fonts: no text can be drawn: " + paths[Regular] +
                   " is missing or damaged (package fonts-dejavu-core)");
    }
    return ok;
}

bool FontLibrary::Provides(Face face, char32_t c) {
    // Whether a face has a glyph does not depend on its size or style, so the font is left as it is.
    TTF_Font* font = open[face].font;
    // The size is arbitrary here, since Use sets the wanted one before anything is measured or
    // drawn.
    if (!font) font = Use(face, 16, TTF_STYLE_NORMAL);
    return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c));
}

FontLibrary::Choice FontLibrary::Choose(char32_t c, bool bold, bool italic) {
    // The face for the style, or the nearest face that exists with FreeType making up the rest.
    Choice styled{Regular, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0)};
    // With both styles wanted and no bold oblique file, the bold face is slanted; without that
    // too, the oblique one is emboldened; with none of them, the regular face gets both effects.
    if (bold && italic && !missing[BoldItalic]) styled = {BoldItalic, 0};
    else if (bold && !missing[Bold]) styled = {Bold, italic ? TTF_STYLE_ITALIC : 0};
    else if (italic && !missing[Italic]) styled = {Italic, bold ? TTF_STYLE_BOLD : 0};
    // ASCII skips the lookup and is taken as present in the styled face.
    if (c < 0x80 || Provides(styled.face, c)) return styled;
    if (Provides(Fallback, c)) return {Fallback, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0)};
    return styled;  // draws the face's missing-glyph box
}

void FontLibrary::BeginFrame() {
    // Exactly maxPages pages are still kept; one more triggers the reset. Advances and size
    // metrics survive it because they do not refer to pages.
    if (pages.size() <= maxPages) return;
    Log::Info("Fonts: " + std::to_string(pages.size()) + " glyph pages in use; starting them afresh");
    glyphs.clear();
    pages.clear();
    shelfX = shelfY = shelfHeight = 0;
}

// The cache holds whole-pixel advances: at size 12.4 a glyph is measured at 12 px, and an advance
// of 7 returns as 7 * 12.4 / 12 = 7.23. Control characters other than tab, and glyphs that cannot
// be measured, are cached as 0.
float FontLibrary::Advance(char32_t c, float size, bool bold, bool italic) {
    int px = PixelSize(size);
    uint64_t key = Key(c, px, bold, italic);
    auto it = advances.find(key);
    if (it != advances.end()) return it->second * size / static_cast<float>(px);
    float advance = 0;
    if (c == '\t') {
        // Asked at the whole pixel size, so the space comes back unscaled and the scaling below
        // happens once.
        advance = Advance(' ', static_cast<float>(px), bold, italic) * 4;
    } else if (c >= 0x20) {
        Choice ch = Choose(c, bold, italic);
        int minx, maxx, miny, maxy, adv = 0;
        if (TTF_Font* font = Use(ch.face, px, ch.syntheticStyle))
            if (TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0)
                advance = static_cast<float>(adv);
    }
    advances[key] = advance;
    return advance * size / static_cast<float>(px);
}

const FontLibrary::SizeMetrics& FontLibrary::MetricsAt(int px) {
    auto it = sizeMetrics.find(px);
    if (it != sizeMetrics.end()) return it->second;
    SizeMetrics m{px * 0.8f, px * 0.2f, px * 1.2f};
    if (TTF_Font* font = Use(Regular, px, TTF_STYLE_NORMAL))
        m = {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font)),
             static_cast<float>(TTF_FontLineSkip(font))};
    // Map entries do not move on rehashing, so the returned reference stays valid as more sizes
    // are added.
    return sizeMetrics.emplace(px, m).first->second;
}

float FontLibrary::Ascent(float size) {
    int px = PixelSize(size);
    return MetricsAt(px).ascent * size / static_cast<float>(px);
}

float FontLibrary::Descent(float size) {
    int px = PixelSize(size);
    return MetricsAt(px).descent * size / static_cast<float>(px);
}

float FontLibrary::LineHeight(float size) {
    int px = PixelSize(size);
    const SizeMetrics& m = MetricsAt(px);
    // The larger value keeps one line's descent from running into the next line's ascent when the
    // font's own line skip is tighter.
    return std::max(m.lineSkip, m.ascent + m.descent) * size / static_cast<float>(px);
}

std::optional<FontLibrary::Glyph> FontLibrary::GetGlyph(char32_t c, float size, bool bold, bool italic) {
    int px = PixelSize(size);
    const float scale = size / static_cast<float>(px);
    uint64_t key = Key(c, px, bold, italic);
    auto it = glyphs.find(key);
    // Results without ink are stored too, so a blank or failed character is not rasterised again
    // until the pages are reset.
    if (it == glyphs.end()) it = glyphs.emplace(key, Rasterise(c, px, bold, italic)).first;
    if (!it->second.page) return std::nullopt;
    // Scaling works on a copy, as the cached entry serves every size that rounds to px; uv
    // addresses the page and is not scaled.
    Glyph g = it->second;
    g.left *= scale;
    g.top *= scale;
    g.width *= scale;
    g.height *= scale;
    return g;
}

FontLibrary::Glyph FontLibrary::Rasterise(char32_t c, int px, bool bold, bool italic) {
    Glyph g;
    if (c <= 0x20 || c == 0x3000 || c == 0xA0) return g;
    Choice ch = Choose(c, bold, italic);
    TTF_Font* font = Use(ch.face, px, ch.syntheticStyle);
    if (!font) return g;
    int minx = 0, maxx, miny, maxy, adv;
    TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (!rendered) return g;
    // This format has bytes in R, G, B, A order on any platform, which the +3 in alphaAt relies
    // on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!s) return g;

    // The surface spans the font's height with the baseline at its ascent; its left edge is the pen, or
    // the ink's left edge when that lies left of the pen. Keep only the ink.
    auto alphaAt = [&](int x, int y) { return static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
    // The bounds start inverted, so x1 is still -1 after the scan when no pixel has coverage.
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        SDL_FreeSurface(s);
        return g;
    }
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    constexpr int pad = 1;
    // Ink over 510 px in either direction cannot fit a page with its padding and is treated as no
    // ink.
    if (w + 2 * pad > kPageSize || h + 2 * pad > kPageSize) {
        SDL_FreeSurface(s);
        return g;
    }
    // Glyphs fill rows from left to right: at shelfX 500, ink 20 wide needs 522 > 512 and starts a
    // new row. This must precede the page test, which needs the new shelfY.
    if (pages.empty() || shelfX + w + 2 * pad > kPageSize) {
        shelfX = 0;
        shelfY += shelfHeight;
        shelfHeight = 0;
    }
    if (pages.empty() || shelfY + h + 2 * pad > kPageSize) {
        auto page = Sprite::FromPixels(kPageSize, kPageSize, std::vector<uint8_t>(kPageSize * kPageSize * 4, 0));
        page->name = "glyph page " + std::to_string(pages.size() + 1);
        pages.push_back(page);
        shelfX = shelfY = shelfHeight = 0;
    }
    Sprite& page = *pages.back();
    std::vector<uint8_t>& dst = page.MutablePixels();
    int px0 = shelfX + pad, py0 = shelfY + pad;
    // Only the ink is written. The padding stays transparent, so filtered sampling at a glyph's
    // edge does not pick up its neighbour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &dst[(static_cast<size_t>(py0 + y) * kPageSize + px0 + x) * 4];
            d[0] = d[1] = d[2] = 255;
            d[3] = alphaAt(x0 + x, y0 + y);
        }
    page.MarkChanged(px0, py0, w, h);
    shelfX += w + 2 * pad;
    shelfHeight = std::max(shelfHeight, h + 2 * pad);

    const float inv = 1.0f / kPageSize;
    g.page = &page;
    g.uv = {px0 * inv, py0 * inv, (px0 + w) * inv, (py0 + h) * inv};
    // With minx -2 and ink from column 0, left is -2; with minx 3 the surface starts at the pen,
    // ink begins at column 3 and left is 3.
    g.left = static_cast<float>(std::min(0, minx) + x0);
    // Rows count down from the top: an ascent of 15 with ink from row 4 puts the top 11 above the
    // baseline.
    g.top = static_cast<float>(TTF_FontAscent(font) - y0);
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    SDL_FreeSurface(s);
    return g;
}

}  // namespace engine
