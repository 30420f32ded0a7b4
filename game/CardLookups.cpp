#include "game/CardLookups.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "model/DataManager.h"
#include "sound/SoundPlayer.h"

namespace cardlookups {

void ReportMissing(const char* who, const char* what, bool found) {
    static std::map<std::string, bool> reported;
    bool& once = reported[what];
    if (found) {
        once = false;
        return;
    }
    if (once) return;
    once = true;
    engine::Log::Warning(std::string(who) + ": no " + what + " in the scene");
}

void PlaySound(ESfxType sound) {
    SoundPlayer* player = SoundPlayer::Instance();
    ReportMissing("Cards", "SoundPlayer", player != nullptr);
    if (player) player->PlaySound(sound, 0);
}

DataManager* Catalogue() {
    DataManager* catalogue = DataManager::Instance();
    ReportMissing("Cards", "DataManager", catalogue != nullptr);
    return catalogue;
}

glm::vec2 PointerPosition() {
    if (engine::Input::TouchCount() > 0) return engine::Input::GetTouch(0).position;
    return engine::Input::MousePosition();
}

bool IsTouchDevice() { return engine::Input::TouchSupported(); }

// Until the controller is in the scene the answers are those of a run without a battle.
bool IsCardAffordable(const CardInfo&) {
    ReportMissing("Cards", "DemoGameManager", false);
    return false;
}

bool TryUseCard(CardUI*, TileDisplay*) {
    ReportMissing("Cards", "DemoGameManager", false);
    return false;
}

void UseCard(CardUI*, TileDisplay*) { ReportMissing("Cards", "DemoGameManager", false); }

}  // namespace cardlookups
