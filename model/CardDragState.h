#pragma once
// The hand's drag state, which the board reads while a card is dragged. The hand of the scene implements it.
class CardView;

class CardDragState {
public:
    virtual ~CardDragState() = default;

    // A card of the hand is being dragged (from the first accepted drag step to the drop).
    virtual bool IsDragging() const = 0;
    // The view being dragged, or none.
    virtual CardView* CardInDrag() const = 0;

    // The active one in the loaded scenes, or none (then no card is dragged).
    static CardDragState* Instance();
    // Convenience reads through Instance(): not dragging / none without a hand.
    static bool Dragging();
    static CardView* Dragged();
};
