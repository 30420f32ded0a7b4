// Registers the components of tooltips, card views, the deck view, the pick popup and the hand.
void RegisterCardTypes() {}
