#pragma once
// A sprite named by its catalogue address; empty for none.
#include <string>

using SpriteRef = std::string;
