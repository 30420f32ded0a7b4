/*
 * Hands out random integers and floats from one generator that is seeded once, on first use.
 */
#include "model/RandomDraw.h"

#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

int RandomRange(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

float RandomRange(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Generator());
}
