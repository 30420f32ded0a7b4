#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FrameDamage.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

Renderer* installed = nullptr;
std::unique_ptr<Renderer> owned;
int hookId = 0;
void (*screenRoots)(std::vector<const GameObject*>&) = nullptr;
float (*opacity)(const GameObject&) = nullptr;

// A corner before projection. Clipping happens in view space, where position and uv both vary
// linearly along an edge; after the perspective divide they no longer would.
struct ViewVertex {
    glm::vec3 position;  // view space
    glm::vec2 uv;
};

// Keeps the part of a convex polygon in front of the near plane (z >= near).
std::vector<ViewVertex> ClipNear(const std::vector<ViewVertex>& in, float near) {
    std::vector<ViewVertex> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const ViewVertex& a = in[i];
        const ViewVertex& b = in[(i + 1) % in.size()];
        // Each edge adds its start if that is in front, and the crossing point if its ends lie on
        // different sides. A quad with one corner behind thus becomes a pentagon, with its corners
        // still in order.
        bool aIn = a.position.z >= near, bIn = b.position.z >= near;
        if (aIn) out.push_back(a);
        if (aIn != bIn) {
            // The ends lie on different sides, so the divisor is not zero. With near 0.3, a at 0.1
            // and b at 0.5, t is 0.2 / 0.4 = 0.5.
            float t = (near - a.position.z) / (b.position.z - a.position.z);
            out.push_back({glm::mix(a.position, b.position, t), glm::mix(a.uv, b.uv, t)});
        }
    }
    return out;
}

// Whether a quad's corners (bottom-left, top-left, top-right, bottom-right) turn their back to the viewer.
bool FacesAway(const glm::vec2 (&p)[4]) {
    return (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x) >= 0;
}

// The whole pixels an upright quad lands on (its sides rounded, its size kept), and its centre.
struct PixelRect {
    float x0, y0, x1, y1;
    glm::vec2 centre;
    bool Covers(glm::vec2 screen) const { return x0 <= 0 && y0 <= 0 && x1 >= screen.x && y1 >= screen.y; }
};

// None when the quad is not upright.
std::optional<PixelRect> UprightPixels(const glm::vec2 (&p)[4]) {
    constexpr float eps = 1e-3f;
    if (!(std::fabs(p[0].x - p[1].x) < eps && std::fabs(p[2].x - p[3].x) < eps &&
          std::fabs(p[1].y - p[2].y) < eps && std::fabs(p[3].y - p[0].y) < eps))
        return std::nullopt;
    float xmin = std::min(p[0].x, p[2].x), xmax = std::max(p[0].x, p[2].x);
    float ymin = std::min(p[0].y, p[1].y), ymax = std::max(p[0].y, p[1].y);
    PixelRect r;
    r.x0 = std::round(xmin);
    r.x1 = r.x0 + std::round(xmax - xmin);
    r.y0 = std::round(ymin);
    r.y1 = r.y0 + std::round(ymax - ymin);
    r.centre = {xmin + (xmax - xmin) / 2, ymin + (ymax - ymin) / 2};
    return r;
}

}  // namespace

struct Renderer::Impl {
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<FontLibrary> fonts;
    struct TextureEntry {
        std::weak_ptr<Sprite> owner;
        TextureId id = 0;
        uint64_t version = 0;
        uint64_t lastDrawn = 0;  // frame number
    };
    // A texture of a sprite read from a file goes after this many frames undrawn (about a second): the
    // screens left behind give their memory back, and the pixels are read again should they come back (a
    // few milliseconds, a full-screen image some 30).
    static constexpr uint64_t kIdleFrames = 60;
    uint64_t frame = 0;
    std::unordered_map<const Sprite*, TextureEntry> textures;
    std::unordered_set<TextureId> opaque;  // textures without a transparent pixel
    // The sprite's texture entry, when it is its own (not one left by a dead sprite at the same address).
    TextureEntry* LiveTexture(const Sprite& sprite) {
        auto it = textures.find(&sprite);
        return it != textures.end() && it->second.owner.lock().get() == &sprite ? &it->second : nullptr;
    }
    // A frame's draw list: runs of triangles of one texture, in drawing order. The last drawn frame's list is
    // kept beside the one being made; when they are equal and nothing else changed, nothing is drawn.
    struct Batch {
        TextureId texture = 0;
        bool opaqueColors = true;  // every vertex at full alpha
        bool pixelExact = true;    // every quad at the texture's own size on whole pixels
        bool hidesBelow = false;   // begins with an opaque quad over the whole screen
        DrawState state;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        glm::vec2 lo{0}, hi{0};  // the vertices' bounds
        bool operator==(const Batch& o) const {
            return texture == o.texture && state == o.state && vertices.size() == o.vertices.size() &&
                   indices == o.indices &&
                   std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(Vertex)) == 0;
        }
    };
    struct FrameList {
        std::vector<Batch> batches;  // the first `count` are this frame's (the rest keep their memory)
        size_t count = 0;
        size_t firstSeen = 0;  // the batches before it are hidden by an opaque one over the whole screen
        glm::vec4 clear{0};
        glm::vec2 screen{0};
        bool SameAs(const FrameList& o) const {
            return count == o.count && firstSeen == o.firstSeen && clear == o.clear && screen == o.screen &&
                   std::equal(batches.begin() + static_cast<std::ptrdiff_t>(firstSeen),
                              batches.begin() + static_cast<std::ptrdiff_t>(count),
                              o.batches.begin() + static_cast<std::ptrdiff_t>(firstSeen));
        }
    };
    FrameList lists[2];
    int building = 0;  // the list being made; the other is the last drawn frame's
    // Set by whatever a comparison of lists cannot see: a first frame, the window exposed or its contents lost.
    // The whole frame is drawn then.
    bool mustDraw = true;
    // The textures made or changed since the last drawn frame: where they are drawn is drawn again.
    std::vector<TextureId> changedTextures;
    // A back end that keeps the last frame redraws at most this many parts of it; more changed parts are
    // joined, and a frame whose parts cover most of the screen is drawn whole.
    static constexpr size_t kMaxAreas = 16;
    std::vector<std::pair<TextureId, bool>> exactTextures;  // per texture: every batch of it pixel-exact
    Stats stats;
    glm::vec2 screen{0};
    // Scenes drawn at least once, and what the open scenes were when last looked at.
    std::unordered_set<uint64_t> drawnScenes;
    int lastSceneCount = -1;
    // The frame's drawables in drawing order, kept between frames so that a frame allocates nothing.
    struct Item {
        Drawable* drawable;
        Component* component;
        float depth;
    };
    std::vector<Item> worldItems, screenItems;
    std::vector<Sprite*> pendingSprites;  // named by Prepare, pixels still in their files
    std::vector<size_t> pendingItems;     // the item that named each, in drawing order
    // The last item of the frame, in drawing order, that hides all before it (those are neither read nor drawn).
    size_t hider = 0;
    std::vector<const GameObject*> canvases;
    uint64_t lastActiveScene = 0;

    // One line the first time each scene is drawn: launch times are read from it.
    void NoteScenesDrawn() {
        Scene* active = SceneManager::GetActiveScene();
        uint64_t activeId = active ? active->GetId() : 0;
        int count = SceneManager::SceneCount();
        if (count == lastSceneCount && activeId == lastActiveScene) return;
        lastSceneCount = count;
        lastActiveScene = activeId;
        for (Scene* scene : SceneManager::OpenScenes())
            if (scene->IsLoaded() && drawnScenes.insert(scene->GetId()).second)
                Log::Info("Renderer: first frame of scene \"" + EscapeControl(scene->GetName()) + "\"");
    }

    void BeginList(glm::vec4 clear) {
        FrameList& list = lists[building];
        list.count = 0;
        list.clear = clear;
        list.screen = screen;
    }

    // Appends a convex polygon (a fan) to the batch of `texture`.
    // `hidesBelow`: an opaque polygon over the whole screen, which begins a batch of its own.
    void EmitPolygon(TextureId texture, const Vertex* poly, size_t n, bool pixelExact, bool hidesBelow = false) {
        if (n < 3) return;
        FrameList& list = lists[building];
        if (list.count == 0 || list.batches[list.count - 1].texture != texture || hidesBelow) {
            if (list.count == list.batches.size()) list.batches.emplace_back();
            Batch& b = list.batches[list.count++];
            b.texture = texture;
            b.opaqueColors = b.pixelExact = true;
            b.hidesBelow = hidesBelow;
            b.vertices.clear();
            b.indices.clear();
            b.lo = glm::vec2(INFINITY);
            b.hi = glm::vec2(-INFINITY);
        }
        Batch& b = list.batches[list.count - 1];
        for (size_t k = 0; k < n; ++k) {
            b.lo = glm::min(b.lo, poly[k].position);
            b.hi = glm::max(b.hi, poly[k].position);
        }
        b.pixelExact = b.pixelExact && pixelExact;
        int base = static_cast<int>(b.vertices.size());
        for (size_t k = 0; k < n; ++k) b.opaqueColors = b.opaqueColors && poly[k].color.a >= 1.0f;
        b.vertices.insert(b.vertices.end(), poly, poly + n);
        for (size_t k = 1; k + 1 < n; ++k) {
            b.indices.push_back(base);
            b.indices.push_back(base + static_cast<int>(k));
            b.indices.push_back(base + static_cast<int>(k) + 1);
        }
    }

    // The textures of sprites gone since the last frame, dropped before the frame makes new ones: an image
    // whose sprite was replaced does not hold both textures at once.
    void DropOrphanedTextures() { DropTextures(false); }

    // How each batch is drawn: without blending where nothing shows through, sampled nearest where every use
    // of the texture in the frame maps its pixels one to one onto the screen's.
    void ChooseStates() {
        FrameList& list = lists[building];
        list.firstSeen = 0;
        for (size_t i = list.count; i-- > 0;)
            if (list.batches[i].hidesBelow) {
                list.firstSeen = i;
                break;
            }
        exactTextures.clear();
        for (size_t i = list.firstSeen; i < list.count; ++i) {
            const Batch& b = list.batches[i];
            if (!b.texture) continue;
            auto it = std::find_if(exactTextures.begin(), exactTextures.end(),
                                   [&](const auto& e) { return e.first == b.texture; });
            if (it == exactTextures.end())
                exactTextures.emplace_back(b.texture, b.pixelExact);
            else
                it->second = it->second && b.pixelExact;
        }
        for (size_t i = list.firstSeen; i < list.count; ++i) {
            Batch& b = list.batches[i];
            bool opaqueTexture = !b.texture || opaque.count(b.texture) > 0;
            b.state.blend = !(b.opaqueColors && opaqueTexture);
            b.state.nearest = false;
            if (b.texture)
                for (auto& [id, exact] : exactTextures)
                    if (id == b.texture) b.state.nearest = exact;
            stats.drawCalls += 1;
            stats.triangles += static_cast<int>(b.indices.size() / 3);
        }
    }

    // Sends the frame to the back end when it differs from the last drawn one; returns whether it did.
    bool Submit() {
        FrameList& list = lists[building];
        FrameList& last = lists[1 - building];
        if (!mustDraw && changedTextures.empty() && list.SameAs(last)) {
            backend->Idle();
            return false;
        }
        glm::ivec2 output = backend->OutputSize();
        bool whole = mustDraw || !backend->KeepsLastFrame() || list.clear != last.clear ||
                     list.screen != last.screen || list.screen != glm::vec2(output);
        std::vector<DrawnRun> runs;  // this frame's batches, from firstSeen
        std::vector<PixelArea> areas;
        if (!whole) {
            runs = Runs(list);
            areas = Damage(runs, list, last);
            int64_t size = 0;
            for (const PixelArea& a : areas) size += a.Size();
            whole = size * 10 >= int64_t{output.x} * output.y * 6;
        }
        mustDraw = false;
        changedTextures.clear();
        building = 1 - building;
        // The batches from firstSeen, or those of them that meet `area`.
        auto draw = [&](const PixelArea* area) {
            for (size_t i = list.firstSeen; i < list.count; ++i) {
                const Batch& b = list.batches[i];
                if (!area || runs[i - list.firstSeen].bounds.Overlaps(*area))
                    backend->DrawTriangles(b.texture, b.vertices, b.indices, b.state);
            }
        };
        if (whole) {
            backend->Clear(list.clear);
            draw(nullptr);
            return true;
        }
        if (areas.empty()) {  // what changed shows nowhere (off the screen, or hidden)
            backend->Idle();
            return false;
        }
        stats.redrawnAreas = static_cast<int>(areas.size());
        for (const PixelArea& area : areas) {
            stats.redrawnPixels += area.Size();
            backend->ClearArea(list.clear, area);
            draw(&area);
        }
        return true;
    }

    // The whole pixels a batch can touch on a screen of `screen` pixels.
    static PixelArea Bounds(const Batch& b, glm::vec2 screen) {
        if (b.vertices.empty()) return {};
        auto clampX = [&](float v) { return static_cast<int>(std::clamp(v, 0.0f, screen.x)); };
        auto clampY = [&](float v) { return static_cast<int>(std::clamp(v, 0.0f, screen.y)); };
        // A pixel is touched when its centre is inside a triangle; one pixel more on each side is kept for
        // the rasteriser's rounding.
        return {clampX(std::floor(b.lo.x) - 1), clampY(std::floor(b.lo.y) - 1), clampX(std::ceil(b.hi.x) + 1),
                clampY(std::ceil(b.hi.y) + 1)};
    }

    // The bounds of the batches a list draws (from firstSeen), and whether their textures changed.
    std::vector<DrawnRun> Runs(const FrameList& l) const {
        std::vector<DrawnRun> out;
        for (size_t i = l.firstSeen; i < l.count; ++i) {
            const Batch& b = l.batches[i];
            bool changed = b.texture &&
                           std::find(changedTextures.begin(), changedTextures.end(), b.texture) != changedTextures.end();
            out.push_back({Bounds(b, l.screen), changed});
        }
        return out;
    }

    // Where `list` (whose runs are `runs`) can look different from `last`, the frame on the screen.
    std::vector<PixelArea> Damage(const std::vector<DrawnRun>& runs, const FrameList& list,
                                  const FrameList& last) const {
        return DamagedAreas(runs, Runs(last),
                            [&](size_t i, size_t j) {
                                return list.batches[list.firstSeen + i] == last.batches[last.firstSeen + j];
                            },
                            kMaxAreas);
    }

    void SetOpaque(TextureId id, bool isOpaque) {
        if (isOpaque)
            opaque.insert(id);
        else
            opaque.erase(id);
    }

    void DropTextures() {
        for (auto& [sprite, entry] : textures) backend->DestroyTexture(entry.id);
        textures.clear();
        opaque.clear();
    }

    void PruneTextures() { DropTextures(true); }

    // Destroys the textures whose sprite is gone and, with `idleToo`, those not drawn for kIdleFrames whose pixels
    // can be read again.
    void DropTextures(bool idleToo) {
        for (auto it = textures.begin(); it != textures.end();) {
            bool gone = it->second.owner.expired();
            if (!gone && idleToo && frame - it->second.lastDrawn > kIdleFrames) {
                std::shared_ptr<Sprite> owner = it->second.owner.lock();
                gone = !owner || owner->PixelsPending();  // idle, and its pixels can be read again
            }
            if (gone) {
                opaque.erase(it->second.id);
                backend->DestroyTexture(it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

namespace {

class PassContext : public DrawContext {
public:
    PassContext(Renderer& r, Renderer::Impl& i) : renderer(r), impl(i) {}

    Drawable::Space space = Drawable::Space::Screen;
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f}, projection{1.0f};
    float nearPlane = 0.3f, farPlane = 1000.0f;
    const Component* current = nullptr;
    std::optional<float> alpha;

    void Begin(const Component& c) {
        current = &c;
        alpha.reset();
        ++impl.stats.drawables;
    }
    void BeginPrepare(const Component& c) {
        current = &c;
        alpha.reset();
    }
    size_t item = 0;  // the current item's place in drawing order

    Drawable::Space GetSpace() const override { return space; }
    const Component& Current() const override { return *current; }
    float Alpha() override {
        if (!alpha) alpha = opacity ? opacity(current->GetGameObject()) : 1.0f;
        return *alpha;
    }
    FontLibrary& Fonts() override { return renderer.Fonts(); }
    const Camera* GetCamera() const override { return camera; }

    // Divides by clip.w, so the point must lie in front of the camera; callers check or clip
    // first. An ndc x of 0.5 on a screen 800 wide gives (0.25 + 0.5) * 800 = 600. y is not
    // flipped, as engine pixels also point up.
    glm::vec2 Project(const glm::vec3& viewPoint) const {
        glm::vec4 clip = projection * glm::vec4(viewPoint, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return (ndc * 0.5f + 0.5f) * impl.screen;
    }

    glm::vec3 ToScreen(const glm::vec3& world) const override {
        if (space == Drawable::Space::Screen) return {world.x, world.y, 0};
        glm::vec3 v = glm::vec3(view * glm::vec4(world, 1.0f));
        // A point at or behind the camera has no place on the screen. Its x and y are returned as
        // 0, so callers must look at z before using them.
        if (v.z <= 1e-6f) return {0, 0, v.z};
        glm::vec2 p = Project(v);
        return {p.x, p.y, v.z};
    }

    bool IsOnScreen(const glm::vec3* points, size_t count) const override {
        if (count == 0) return false;
        glm::vec2 lo(INFINITY), hi(-INFINITY);
        for (size_t i = 0; i < count; ++i) {
            glm::vec3 s = ToScreen(points[i]);
            // A point before the near plane has no usable projection, so the whole set is taken as
            // visible: drawing too much is harmless, dropping something in view is not.
            if (space == Drawable::Space::World && s.z < nearPlane) return true;
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
        }
        // Compares the bounding box of the points with the screen, edges included. A slanted shape
        // can pass although none of it shows.
        return hi.x >= 0 && hi.y >= 0 && lo.x <= impl.screen.x && lo.y <= impl.screen.y;
    }

    void CountCulled() override { ++impl.stats.culledTexts; }
    void WillDraw(const Sprite* sprite) override {
        if (!sprite || !sprite->PixelsPending() || impl.LiveTexture(*sprite)) return;  // none to read, or uploaded
        impl.pendingSprites.push_back(const_cast<Sprite*>(sprite));
        impl.pendingItems.push_back(item);
    }

    // An upright quad at full alpha over the whole screen, opaque: its image is read now if need be, to know.
    void WillCover(const Quad& q) override {
        if (space != Drawable::Space::Screen || q.color.a < 1.0f) return;
        glm::vec2 p[4];
        for (int i = 0; i < 4; ++i) p[i] = glm::vec2(q.corners[i]);
        if (!q.doubleSided && FacesAway(p)) return;
        std::optional<PixelRect> r = UprightPixels(p);
        if (!r || !r->Covers(impl.screen)) return;
        if (q.texture) {
            if (q.texture->PixelsPending() && !impl.LiveTexture(*q.texture)) Sprite::ReadPixels({q.texture});
            if (!q.texture->IsOpaque()) return;
        }
        impl.hider = item;
    }

    void AddQuad(const Quad& q) override {
        glm::vec4 color = q.color;
        // Leaves before TextureFor, so an invisible quad neither uploads its texture nor counts as
        // a use that keeps it from being pruned.
        if (color.a <= 0.0f) return;
        TextureId texture = 0;
        if (q.texture) {
            texture = renderer.TextureFor(*q.texture);
            if (!texture) return;
        }
        if (space == Drawable::Space::Screen)
            AddScreenQuad(q, color, texture);
        else
            AddWorldQuad(q, color, texture);
    }

private:
    void AddScreenQuad(const Quad& q, glm::vec4 color, TextureId texture) {
        glm::vec2 p[4];
        for (int i = 0; i < 4; ++i) p[i] = glm::vec2(q.corners[i]);
        if (!q.doubleSided && FacesAway(p)) return;
        // Upright quads land on whole pixels, so that glyphs and sprites drawn at their own size stay sharp
        // with nearest sampling.
        const glm::vec4& uv = q.uv;
        bool pixelExact = false, hidesBelow = false;
        if (std::optional<PixelRect> r = UprightPixels(p)) {
            for (auto& v : p) {
                v.x = v.x < r->centre.x ? r->x0 : r->x1;
                v.y = v.y < r->centre.y ? r->y0 : r->y1;
            }
            pixelExact = q.texture && PixelExact(r->x1 - r->x0, r->y1 - r->y0, uv, *q.texture);
            hidesBelow = r->Covers(impl.screen) && color.a >= 1.0f && (!texture || impl.opaque.count(texture) > 0);
        }
        // From the top-left corner, so that the two triangles share the top-left to bottom-right diagonal:
        // SDL's software renderer then copies an upright rectangle as a rectangle, which is much faster.
        Vertex v[4] = {{p[1], color, {uv.x, uv.y}},
                       {p[2], color, {uv.z, uv.y}},
                       {p[3], color, {uv.z, uv.w}},
                       {p[0], color, {uv.x, uv.w}}};
        impl.EmitPolygon(texture, v, 4, pixelExact, hidesBelow);
    }

    // Whether a quad `w` x `h` pixels large on whole pixels shows its part of the sprite at one screen pixel
    // per image pixel, starting on a whole image pixel: sampled nearest it then looks as sampled linearly.
    static bool PixelExact(float w, float h, const glm::vec4& uv, const Sprite& sprite) {
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        float tw = static_cast<float>(sprite.Width()), th = static_cast<float>(sprite.Height());
        return whole(uv.x * tw) && whole(uv.y * th) && std::fabs(std::fabs(uv.z - uv.x) * tw - w) < 1e-3f &&
               std::fabs(std::fabs(uv.w - uv.y) * th - h) < 1e-3f;
    }

    void AddWorldQuad(const Quad& q, glm::vec4 color, TextureId texture) {
        glm::vec3 c[4];
        int inFront = 0;
        for (int i = 0; i < 4; ++i) {
            c[i] = glm::vec3(view * glm::vec4(q.corners[i], 1.0f));
            if (c[i].z >= nearPlane) ++inFront;
        }
        if (inFront == 0) return;
        if (c[0].z > farPlane && c[1].z > farPlane && c[2].z > farPlane && c[3].z > farPlane) return;
        if (!q.doubleSided) {
            glm::vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
            if (glm::dot(n, c[0]) >= 0) return;
        }
        // The grid: finer the further the projected quad is from a parallelogram (the affine error).
        int cells = 1;
        if (texture) {
            if (inFront == 4) {
                glm::vec2 p[4];
                for (int i = 0; i < 4; ++i) p[i] = Project(c[i]);
                float skew = glm::length(p[0] + p[2] - p[1] - p[3]);
                cells = std::clamp(static_cast<int>(std::ceil(std::sqrt(skew))), 1, 16);
            } else {
                cells = 8;
            }
        }
        const glm::vec4& uv = q.uv;
        auto at = [&](float s, float t) {
            glm::vec3 bottom = glm::mix(c[0], c[3], s), top = glm::mix(c[1], c[2], s);
            return ViewVertex{glm::mix(bottom, top, t), {glm::mix(uv.x, uv.z, s), glm::mix(uv.w, uv.y, t)}};
        };
        std::vector<ViewVertex> cell(4);
        Vertex out[8];
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                float s0 = static_cast<float>(i) / cells, s1 = static_cast<float>(i + 1) / cells;
                float t0 = static_cast<float>(j) / cells, t1 = static_cast<float>(j + 1) / cells;
                cell = {at(s0, t0), at(s0, t1), at(s1, t1), at(s1, t0)};
                bool clip = inFront < 4;
                std::vector<ViewVertex> poly = clip ? ClipNear(cell, nearPlane) : cell;
                size_t n = std::min<size_t>(poly.size(), 8);
                for (size_t k = 0; k < n; ++k) out[k] = {Project(poly[k].position), color, poly[k].uv};
                impl.EmitPolygon(texture, out, n, false);
            }
        }
    }

    Renderer& renderer;
    Renderer::Impl& impl;
};

}  // namespace

// `backend` may be null: frames then only prepare until SetBackend is called.
Renderer::Renderer(std::unique_ptr<RenderBackend> backend) : impl(std::make_unique<Impl>()) {
    impl->backend = std::move(backend);
}

Renderer::~Renderer() {
    if (impl->backend) impl->DropTextures();
    if (installed == this) installed = nullptr;
}

Renderer& Renderer::Install(std::unique_ptr<RenderBackend> backend) {
    // The old renderer is destroyed before the new one is made, so its textures and back end are
    // gone by then. References to it from Install or Current end here.
    owned.reset();
    owned = std::make_unique<Renderer>(std::move(backend));
    installed = owned.get();
    // The hook is added once and outlives replacements, because it looks up `installed` each time
    // it runs.
    if (!hookId)
        hookId = Engine::AddHook(FramePhase::Render, [] {
            if (installed) installed->DrawFrame();
        });
    return *installed;
}

void Renderer::Uninstall() {
    // The hook goes first, so that no frame is asked of a renderer being destroyed.
    if (hookId) Engine::RemoveHook(hookId);
    hookId = 0;
    owned.reset();
    installed = nullptr;
}

Renderer* Renderer::Current() { return installed; }

void Renderer::SetScreenRootsHook(void (*roots)(std::vector<const GameObject*>& out)) { screenRoots = roots; }
void Renderer::SetOpacityHook(float (*hook)(const GameObject& object)) { opacity = hook; }

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    assert(!impl->backend && backend && "a renderer's back end is set once");
    impl->backend = std::move(backend);
    impl->mustDraw = true;
}

void Renderer::Invalidate(bool texturesLost) {
    impl->mustDraw = true;
    if (texturesLost && impl->backend) impl->DropTextures();
}

bool Renderer::HasBackend() const { return impl->backend != nullptr; }

RenderBackend& Renderer::Backend() {
    assert(impl->backend && "the renderer has no back end yet");
    return *impl->backend;
}

FontLibrary& Renderer::Fonts() {
    if (!impl->fonts) impl->fonts = std::make_unique<FontLibrary>();
    return *impl->fonts;
}

const Renderer::Stats& Renderer::LastFrame() const { return impl->stats; }

bool Renderer::ReadPixels(PixelImage& out) { return impl->backend && impl->backend->ReadPixels(out); }

bool Renderer::SaveScreenshot(const std::string& path, std::string& error) {
    PixelImage image;
    if (!ReadPixels(image)) {
        error = "this renderer keeps no pixels";
        return false;
    }
    return SavePng(image, path, error);
}

TextureId Renderer::TextureFor(Sprite& sprite) {
    assert(impl->backend && "textures are made by drawing frames, which need a back end");
    if (Impl::TextureEntry* entry = impl->LiveTexture(sprite)) {
        entry->lastDrawn = impl->frame;
        if (entry->version != sprite.Version()) {
            impl->changedTextures.push_back(entry->id);
            impl->SetOpaque(entry->id, sprite.IsOpaque());
            Sprite::Area a = sprite.TakeChanged();
            if (a.Empty() || (a.width == sprite.Width() && a.height == sprite.Height())) {
                impl->backend->UpdateTexture(entry->id, sprite.Pixels().data());
            } else {
                size_t at = (static_cast<size_t>(a.y) * static_cast<size_t>(sprite.Width()) + a.x) * 4;
                impl->backend->UpdateTextureArea(entry->id, a.x, a.y, a.width, a.height,
                                                 sprite.Pixels().data() + at, sprite.Width() * 4);
            }
            entry->version = sprite.Version();
        }
        return entry->id;
    }
    if (auto it = impl->textures.find(&sprite); it != impl->textures.end()) {
        // A sprite that died and left its address to this one.
        impl->opaque.erase(it->second.id);
        impl->backend->DestroyTexture(it->second.id);
        impl->textures.erase(it);
    }
    if (sprite.Width() <= 0 || sprite.Height() <= 0) return 0;
    TextureId id = impl->backend->CreateTexture(sprite.Width(), sprite.Height(), sprite.Pixels().data());
    if (!id) return 0;
    impl->changedTextures.push_back(id);
    sprite.ReleasePixels();  // the texture has them (a sprite read from a file reads them again if asked)
    sprite.TakeChanged();
    Impl::TextureEntry& entry = impl->textures[&sprite];
    entry = {sprite.weak_from_this(), id, sprite.Version(), impl->frame};
    impl->SetOpaque(id, sprite.IsOpaque());
    return id;
}

void Renderer::DrawFrame() {
    Impl& s = *impl;
    ++s.frame;
    s.stats = {};
    s.screen = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    if (s.fonts) s.fonts->BeginFrame();
    Camera* camera = Camera::Main();
    s.BeginList(camera ? camera->backgroundColor : glm::vec4(0, 0, 0, 1));

    auto drawablesUnder = [](const GameObject& root, Drawable::Space space, auto&& visit) {
        root.VisitTree(false, [&](const GameObject& o) {
            if (o.creationPending) return true;
            for (auto& c : o.Components()) {
                if (!c->IsEnabled() || c->IsDestroying()) continue;
                auto* d = dynamic_cast<Drawable*>(c.get());
                if (d && d->DrawSpace() == space) visit(*d, *c);
            }
            return true;
        });
    };

    PassContext ctx(*this, s);
    auto worldPass = [&] {
        ctx.space = Drawable::Space::World;
        ctx.camera = camera;
        ctx.view = camera->ViewMatrix();
        ctx.projection = camera->ProjectionMatrix();
        ctx.nearPlane = camera->nearClipPlane;
        ctx.farPlane = camera->farClipPlane;
    };
    auto screenPass = [&] {
        ctx.space = Drawable::Space::Screen;
        ctx.camera = nullptr;
    };
    using Item = Impl::Item;
    s.worldItems.clear();
    s.screenItems.clear();
    if (camera) {
        worldPass();
        SceneManager::VisitRoots([&](GameObject& root) {
            drawablesUnder(root, Drawable::Space::World, [&](Drawable& d, Component& c) {
                glm::vec3 p = d.SortPoint().value_or(c.GetTransform().GetPosition());
                s.worldItems.push_back({&d, &c, (ctx.view * glm::vec4(p, 1.0f)).z});
            });
            return true;
        });
        std::stable_sort(s.worldItems.begin(), s.worldItems.end(),
                         [](const Item& a, const Item& b) { return a.depth > b.depth; });
    }
    s.canvases.clear();
    if (screenRoots) screenRoots(s.canvases);
    for (const GameObject* canvas : s.canvases)
        drawablesUnder(*canvas, Drawable::Space::Screen,
                       [&](Drawable& d, Component& c) { s.screenItems.push_back({&d, &c, 0}); });

    // The world's items through the camera, then the canvases' items.
    auto eachItem = [&](auto&& visit) {
        ctx.item = 0;
        if (camera) {
            worldPass();
            for (Item& item : s.worldItems) visit(item), ++ctx.item;
        }
        screenPass();
        for (Item& item : s.screenItems) visit(item), ++ctx.item;
    };
    // Everything the frame needs is made first: a texture changed between draws that use it stalls the GL.
    s.hider = 0;
    eachItem([&](Item& item) {
        ctx.BeginPrepare(*item.component);
        item.drawable->Prepare(ctx);
    });
    // What lies under an opaque image over the whole screen is not read (nor drawn below): its textures go
    // once long undrawn.
    size_t kept = 0;
    for (size_t i = 0; i < s.pendingSprites.size(); ++i)
        if (s.pendingItems[i] >= s.hider) s.pendingSprites[kept++] = s.pendingSprites[i];
    s.pendingSprites.resize(kept);
    s.pendingItems.clear();
    if (s.backend) s.DropOrphanedTextures();
    Sprite::ReadPixels(s.pendingSprites);
    s.pendingSprites.clear();
    if (!s.backend) return;
    eachItem([&](Item& item) {
        if (ctx.item < s.hider) return;
        ctx.Begin(*item.component);
        item.drawable->Draw(ctx);
    });
    s.ChooseStates();
    s.stats.drawn = s.Submit();
    s.PruneTextures();
    s.NoteScenesDrawn();
}

}  // namespace engine
