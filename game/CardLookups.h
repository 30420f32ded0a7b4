#pragma once
// What the card views, the hand and the popups reach in the scene: the sound player, the card catalogue, the
// pointer. A missing scene singleton is logged once (again only after it was found in between) and the call
// goes on without it.
#include <glm/vec2.hpp>

#include "model/Enums.h"

class CardInfo;
class CardUI;
class DataManager;
class TileDisplay;

namespace cardlookups {

// Plays the effect through the scene's sound player (its effect sink); without one, nothing after one warning.
void PlaySound(ESfxType sound);
// The scene's card catalogue, or none after one warning.
DataManager* Catalogue();
// Logs "<who>: no <what> in the scene" once per missing streak of `what`.
void ReportMissing(const char* who, const char* what, bool found);
// Forgets what was reported, so that the next miss is logged again (tests).
void ForgetReports();
// The pointer helper's answers.
glm::vec2 PointerPosition();
bool IsTouchDevice();

// The game controller's answers; without a controller: false (and nothing is played) after one warning.
bool IsCardAffordable(const CardInfo& cardInfo);
bool TryUseCard(CardUI* cardUI, TileDisplay* tile);
void UseCard(CardUI* cardUI, TileDisplay* tile);

// Who answers the three questions above: the scene's DemoGameManager unless rules are set (tests set their own).
class CardRules {
public:
    virtual ~CardRules() = default;
    virtual bool IsCardAffordable(const CardInfo& cardInfo) = 0;
    virtual bool TryUseCard(CardUI* cardUI, TileDisplay* tile) = 0;
    virtual void UseCard(CardUI* cardUI, TileDisplay* tile) = 0;
};
// None: the scene's controller again. The rules must outlive their use.
void SetRules(CardRules* rules);

}  // namespace cardlookups
