#pragma once
// A sprite asset, loaded by its address ("sprites/icons/food"); none for no sprite.
#include <memory>

#include "engine/render/Sprite.h"

using SpriteRef = std::shared_ptr<engine::Sprite>;
