#pragma once
// Where a frame's pixels can differ from the last drawn frame's, found from their draw lists, so that a back end
// that keeps the last frame redraws only there.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

// One run of triangles of a draw list: the whole pixels its triangles can touch, and whether its texture's pixels
// changed since the last drawn frame.
struct DrawnRun {
    PixelArea bounds;
    bool textureChanged = false;
};

// The areas outside of which a frame of the runs `now` shows the same pixels as the frame of the runs `before`
// (both in drawing order, over the same cleared screen). `same(i, j)`: run i of `now` draws what run j of
// `before` drew (texture, state and triangles). The runs that came, went, changed their texture's pixels or moved
// in the drawing order relative to the others are damaged; their bounds are merged into at most `maxAreas`
// areas, neighbours joined where that adds little. Empty: the frames look the same.
std::vector<PixelArea> DamagedAreas(const std::vector<DrawnRun>& now, const std::vector<DrawnRun>& before,
                                    const std::function<bool(size_t now, size_t before)>& same, size_t maxAreas);

}  // namespace engine
