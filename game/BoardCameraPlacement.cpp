/*
 * Moves the camera's transform to the pose authored for the current board size. LateUpdate
 * compares the size with the last one handled, so the lookup and the move happen only when the
 * size changes, and the transform is left alone in between.
 */
#include "game/BoardCameraPlacement.h"

#include <set>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "model/GameBoard.h"

// The first match wins if a size is listed twice. The result points into `poses` and is valid
// until that vector changes.
const BoardCameraPose* BoardCameraPlacement::PoseFor(glm::ivec2 boardDimension) const {
    for (const BoardCameraPose& pose : poses)
        if (pose.boardDimension == boardDimension) return &pose;
    return nullptr;
}

void BoardCameraPlacement::LateUpdate() {
    GameBoard* board = gameBoard.Get();
    if (!board) return;
    const glm::ivec2 size = board->Size();
    if (size == placedFor || size.x <= 0 || size.y <= 0) return;
    // Remembered before the lookup, so a size without a pose is not searched for again every
    // frame.
    placedFor = size;
    if (const BoardCameraPose* pose = PoseFor(size)) {
        GetTransform().SetLocalPosition(pose->position);
        GetTransform().SetLocalEulerAngles(pose->rotation);
        return;
    }
    // Shared by all placements: going from 4 x 4 to 5 x 5 and back warns once per size.
    static std::set<std::pair<int, int>> reported;
    if (reported.insert({size.x, size.y}).second)
        engine::Log::Warning(engine::Format("BoardCameraPlacement: no camera pose for a board of {0} x {1}; the "
                                            "camera stays where it is",
                                            size.x, size.y));
}

void BoardCameraPose::RegisterType() {
    engine::reflect::Record<BoardCameraPose>("BoardCameraPose")
        .Field("boardDimension", &BoardCameraPose::boardDimension)
        .Field("position", &BoardCameraPose::position)
        .Field("rotation", &BoardCameraPose::rotation);
}

void BoardCameraPlacement::RegisterType() {
    BoardCameraPose::RegisterType();
    engine::reflect::Component<BoardCameraPlacement>("BoardCameraPlacement")
        .Field("gameBoard", &BoardCameraPlacement::gameBoard)
        .Field("poses", &BoardCameraPlacement::poses);
}
