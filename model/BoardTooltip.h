#pragma once
// The board's terrain tooltip, shown at the pointer while a tile is hovered without a card. The game
// controller of the scene implements it.
#include <string>

class BoardTooltip {
public:
    virtual ~BoardTooltip() = default;

    virtual void DisplayTooltip(const std::string& text) = 0;
    virtual void HideTooltip() = 0;

    // The active one in the loaded scenes, or none (then tile hovers show no tooltip).
    static BoardTooltip* Instance();
};
