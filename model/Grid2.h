/*
 * Stores a two-dimensional array in one vector, with all element access going through a single
 * index calculation.
 */
#pragma once
// A two-dimensional array indexed [x, y]; x runs over the first dimension.
#include <cassert>
#include <vector>

#include <glm/vec2.hpp>

template <class T>
class Grid2 {
public:
    Grid2() = default;
    // A negative size counts as 0.
    Grid2(int sizeX, int sizeY, const T& fill = T{})
        : sizeX(sizeX > 0 ? sizeX : 0), sizeY(sizeY > 0 ? sizeY : 0), cells(size_t(this->sizeX) * size_t(this->sizeY), fill) {}

    int SizeX() const { return sizeX; }
    int SizeY() const { return sizeY; }
    glm::ivec2 Size() const { return {sizeX, sizeY}; }
    bool Empty() const { return cells.empty(); }

    T& operator[](glm::ivec2 p) { return cells[Index(p)]; }
    const T& operator[](glm::ivec2 p) const { return cells[Index(p)]; }
    T& At(int x, int y) { return (*this)[{x, y}]; }
    const T& At(int x, int y) const { return (*this)[{x, y}]; }

private:
    size_t Index(glm::ivec2 p) const {
        // The assert vanishes when NDEBUG is defined, so callers must keep p inside the grid
        // themselves.
        assert(p.x >= 0 && p.x < sizeX && p.y >= 0 && p.y < sizeY);
        // In a 3 by 4 grid, (2, 1) is cell 2 * 4 + 1 = 9.
        return size_t(p.x) * size_t(sizeY) + size_t(p.y);
    }

    // Both sizes must stay declared before cells: members are initialised in this order, and cells
    // is sized from them.
    int sizeX = 0;
    int sizeY = 0;
    std::vector<T> cells;
};
