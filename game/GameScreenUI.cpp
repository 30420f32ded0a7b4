/*
 * Turns the battle's numbers into the stat displays and says where on the screen each resource's
 * icon is. UpdateData rewrites all displays from the run's battle, while SetStatValue and
 * GetResourcePosition pick a single one through DisplayOf. A display that is not wired is skipped,
 * so a partly wired screen shows what it has.
 */
#include "game/GameScreenUI.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "game/StatDisplayUI.h"
#include "model/BattleInfo.h"
#include "model/PlayData.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"

void GameScreenUI::Show(bool animate, Callback callback) {
    // Without a music entry the music is left as it is and the screen still opens.
    if (auto music = SoundPlayer::MusicEntry(BattleMusic)) SoundManager::Play(music, 0, false);
    BaseScreen::Show(animate, std::move(callback));
}

void GameScreenUI::UpdateData(const PlayData& playData) {
    const BattleData* battle = playData.battleData.get();
    // Before the first battle there is nothing to write, and the displays keep what they showed.
    if (!battle) return;
    // Slots a resource does not use are written as 0. Only the crown authority fills all three,
    // and its second value is looked up from the current health, so it has to be written again
    // whenever that health changes.
    auto set = [](const engine::Ref<StatDisplayUI>& display, int32_t a, int32_t b, int32_t c) {
        if (auto* d = display.Get()) d->SetValues(a, b, c);
    };
    set(foodDisplay, battle->food, battle->foodDamage, 0);
    set(goldDisplay, battle->gold, battle->goldDamage, 0);
    set(armyDisplay, battle->army, battle->armyDamage, 0);
    set(crownHealthDisplay, battle->crownHealth, battle->battleInfo->GetNextCrownBreakingPoint(battle->crownHealth),
        battle->battleInfo->crownPowerDamage);
    set(crownPowerDisplay, battle->crownPower, battle->turnsLeftForPowerGrow, 0);
}

StatDisplayUI* GameScreenUI::DisplayOf(EResourceType resource) const {
    switch (resource) {
        case EResourceType::Food: return foodDisplay.Get();
        case EResourceType::Gold: return goldDisplay.Get();
        case EResourceType::Army: return armyDisplay.Get();
        case EResourceType::CrownAuthority: return crownHealthDisplay.Get();
        case EResourceType::CrownPower: return crownPowerDisplay.Get();
    }
    // Reached for a value that no case names; callers treat it like a display that is not wired.
    return nullptr;
}

glm::vec3 GameScreenUI::GetResourcePosition(EResourceType targetResource) const {
    StatDisplayUI* display = DisplayOf(targetResource);
    engine::Image* icon = display ? display->statImage.Get() : nullptr;
    // A display without an icon gives the origin too.
    return icon ? icon->GetTransform().GetPosition() : glm::vec3(0.0f);
}

void GameScreenUI::SetStatValue(EResourceType resourceType, int32_t mainValue, int32_t secondaryValue,
                                int32_t thirdValue) {
    // For example, Food with 5, 2, 3 is written as 5, 2, 0, while CrownAuthority keeps 5, 2, 3;
    // this matches the zeros UpdateData writes.
    if (StatDisplayUI* display = DisplayOf(resourceType))
        display->SetValues(mainValue, secondaryValue, resourceType == EResourceType::CrownAuthority ? thirdValue : 0);
}

void GameScreenUI::RegisterType() {
    auto builder = engine::reflect::Component<GameScreenUI>("GameScreenUI");
    ScreenFields(builder)
        .Field("foodDisplay", &GameScreenUI::foodDisplay)
        .Field("goldDisplay", &GameScreenUI::goldDisplay)
        .Field("armyDisplay", &GameScreenUI::armyDisplay)
        .Field("crownHealthDisplay", &GameScreenUI::crownHealthDisplay)
        .Field("crownPowerDisplay", &GameScreenUI::crownPowerDisplay);
}
