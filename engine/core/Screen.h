#pragma once
// The size of the screen (the window's drawable area) in pixels. Screen coordinates have (0, 0) at the
// bottom-left corner and y pointing up.
namespace engine {

class Screen {
public:
    static int Width() { return width; }
    static int Height() { return height; }
    // Set by the window back end (and by tests).
    static void SetSize(int w, int h) {
        width = w;
        height = h;
    }

private:
    static inline int width = 1280;
    static inline int height = 720;
};

}  // namespace engine
