#pragma once
// Places the camera it sits on for the size of the board now spawned: each authored board size has its own
// pose, so that every board lies whole between the battle screen's top bar and the hand, centred on the screen.
// A board size without a pose leaves the camera where it is (and says so once in the log).
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class GameBoard;

struct BoardCameraPose {
    glm::ivec2 boardDimension{0, 0};
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler angles in degrees, as a transform's
    static void RegisterType();
};

class BoardCameraPlacement : public engine::Component {
public:
    const char* TypeName() const override { return "BoardCameraPlacement"; }
    static void RegisterType();

    // The pose for a board size, or none.
    const BoardCameraPose* PoseFor(glm::ivec2 boardDimension) const;

    // Set in the scene.
    engine::Ref<GameBoard> gameBoard;
    std::vector<BoardCameraPose> poses;

protected:
    // Late, so that a board spawned during this frame's updates is seen before it is drawn.
    void LateUpdate() override;

private:
    glm::ivec2 placedFor{0, 0};
};
