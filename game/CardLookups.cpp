/*
 * Forwards requests from the card code to scene singletons, fetched anew on each call, and reports
 * an absent one through ReportMissing. Questions about playing a card go to the rules set by
 * SetRules if there are any, and otherwise to the game manager.
 */
#include "game/CardLookups.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "game/DemoGameManager.h"
#include "game/DemoInputHelper.h"
#include "model/DataManager.h"
#include "model/SfxSink.h"

namespace cardlookups {

namespace {
// A function-local static is built on first use, so it is ready however early a report comes.
std::map<std::string, bool>& Reported() {
    static std::map<std::string, bool> reported;
    return reported;
}
}  // namespace

void ForgetReports() { Reported().clear(); }

void ReportMissing(const char* who, const char* what, bool found) {
    // A name not seen before is inserted as false, meaning not yet reported. The key is `what`
    // alone, so two callers missing the same thing share one warning.
    bool& once = Reported()[what];
    if (found) {
        once = false;
        return;
    }
    if (once) return;
    once = true;
    engine::Log::Warning(std::string(who) + ": no " + what + " in the scene");
}

void PlaySound(ESfxType sound) {
    SfxSink* player = SfxSink::Instance();
    ReportMissing("Cards", "SoundPlayer", player != nullptr);
    if (player) player->PlaySound(sound, 0);
}

DataManager* Catalogue() {
    DataManager* catalogue = DataManager::Instance();
    ReportMissing("Cards", "DataManager", catalogue != nullptr);
    return catalogue;
}

glm::vec2 PointerPosition() { return DemoInputHelper::PointerPosition(); }

bool IsTouchDevice() { return DemoInputHelper::IsTouchDevice(); }

namespace {
// Not owned: the pointer is only stored, and null selects the controller.
CardRules* rules = nullptr;

DemoGameManager* Controller() {
    DemoGameManager* controller = DemoGameManager::Instance();
    ReportMissing("Cards", "DemoGameManager", controller != nullptr);
    return controller;
}
}  // namespace

void SetRules(CardRules* value) { rules = value; }

bool IsCardAffordable(const CardInfo& cardInfo) {
    if (rules) return rules->IsCardAffordable(cardInfo);
    DemoGameManager* controller = Controller();
    // A missing controller makes the && stop at false, so the card counts as not affordable.
    return controller && controller->IsCardAffordable(cardInfo);
}

bool TryUseCard(CardUI* cardUI, TileDisplay* tile) {
    if (rules) return rules->TryUseCard(cardUI, tile);
    DemoGameManager* controller = Controller();
    return controller && controller->TryUseCard(cardUI, tile);
}

void UseCard(CardUI* cardUI, TileDisplay* tile) {
    if (rules) return rules->UseCard(cardUI, tile);
    if (DemoGameManager* controller = Controller()) controller->UseCard(cardUI, tile);
}

}  // namespace cardlookups
