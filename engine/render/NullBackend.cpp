/*
 * Keeps books where a real back end would draw: a map from texture id to size, counters of frames
 * and uploads, and a list of draw calls that Clear empties and DrawTriangles extends. The pixel
 * data passed in is never read.
 */
#include "engine/render/NullBackend.h"

namespace engine {

glm::u8vec4 PixelImage::At(int x, int yUp) const {
    // Rows are stored from the top, so y is flipped: at height 720, yUp 0 reads row 719.
    int y = height - 1 - yUp;
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TextureId NullBackend::CreateTexture(int width, int height, const uint8_t*) {
    // Ids count up from 1 and a destroyed one is not handed out again; 0 means no texture.
    TextureId id = next++;
    textures[id] = {width, height};
    ++uploads;
    return id;
}

void NullBackend::UpdateTexture(TextureId texture, const uint8_t*) {
    ++uploads;
    glm::ivec2 size = TextureSize(texture);
    // An id that is not live has size (0, 0): the upload is counted, but no pixels.
    uploadedPixels += static_cast<int64_t>(size.x) * size.y;
}

void NullBackend::UpdateTextureArea(TextureId, int, int, int width, int height, const uint8_t*, int) {
    ++uploads;
    uploadedPixels += static_cast<int64_t>(width) * height;
}

void NullBackend::DestroyTexture(TextureId texture) { textures.erase(texture); }

glm::ivec2 NullBackend::TextureSize(TextureId id) const {
    auto it = textures.find(id);
    return it == textures.end() ? glm::ivec2(0) : it->second;
}

void NullBackend::Clear(glm::vec4 color) {
    calls.clear();
    clearColor = color;
    ++frames;
}

void NullBackend::DrawTriangles(TextureId texture, const std::vector<Vertex>& vertices,
                                const std::vector<int>& indices, DrawState state) {
    DrawCall call{texture, {}, state};
    call.vertices.reserve(indices.size());
    for (int i : indices) call.vertices.push_back(vertices[static_cast<size_t>(i)]);
    calls.push_back(std::move(call));
}

}  // namespace engine
