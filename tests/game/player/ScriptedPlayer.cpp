/*
 * Plays a whole run as a loop of small steps, each of which looks at the scene, makes at most one
 * move through mouse input and then lets game time pass. PlayRun owns the loop and the verdict;
 * Act picks the first handler that has something to do, from cutscene down to card play. Greedy
 * and careless styles share the same list of legal plays and differ only in how they pick from it.
 * Handlers leave traces in shared flags, such as lost and finalSpotClicked, which PlayRun reads
 * later to tell a proper ending from a broken one.
 */
#include "tests/game/player/ScriptedPlayer.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CardHandUI.h"
#include "game/CardPickPopup.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GenericPopup.h"
#include "game/MapSpotUI.h"
#include "game/StoryUI.h"
#include "game/UIManager.h"
#include "model/BattleData.h"
#include "model/CardInfo.h"
#include "model/EnglishLocalization.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"

namespace gametest {

namespace {

constexpr double kWait = 0.1;

// What is left of a stock once the damage recorded against it is taken off: food 6 with foodDamage
// 2 counts as 4. The result goes below zero when the damage exceeds the stock, and types without a
// stock count as 0.
int Stock(const BattleData& b, EResourceType type) {
    switch (type) {
        case EResourceType::Food: return b.food - b.foodDamage;
        case EResourceType::Gold: return b.gold - b.goldDamage;
        case EResourceType::Army: return b.army - b.armyDamage;
        default: return 0;
    }
}

// What a face is worth to a player who keeps its stocks: authority first, then the stocks that run low.
int FaceValue(const CardInfo& face, int amount, EResourceType produced, const BattleData* battle) {
    int score = 0;
    if (produced == EResourceType::CrownAuthority) {
        score = 3 * amount;
    } else if (produced == EResourceType::CrownPower) {
        // Producing power counts against a face, so an amount of 2 scores -8 and the greedy style
        // avoids it unless something outweighs that.
        score = -4 * amount;
    } else {
        // Reward picks pass no battle; the assumed stock of 5 falls in the middle band, weight 2.
        // In battle an amount of 3 scores 9 at stock 3, 6 at stock 6 and 3 at stock 7.
        const int stock = battle ? Stock(*battle, produced) : 5;
        score = amount * (stock < 4 ? 3 : stock < 7 ? 2 : 1);
    }
    // The clamp keeps a negative cost from raising the score.
    score -= std::max(0, face.costNum);
    if (face.specialAction == ESpecialAction::Take2Cards) score += 2;
    return score;
}

}  // namespace

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Won: return "won";
        case RunOutcome::Lost: return "lost";
        case RunOutcome::Stuck: return "stuck";
        case RunOutcome::Broken: return "broken";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

RunReport ScriptedRun::PlayRun(const Options& chosen) {
    options = chosen;
    report = RunReport{};
    // This generator drives the player's choices only; the game draws from engine::Random, seeded
    // separately below. The unsigned product wraps, so any seed is valid, and seed 0 gives 17.
    rng.seed(options.seed * 2654435761u + 17u);
    finalSpotClicked = lost = false;
    lastTurnSeen = -1;
    missed.clear();
    // Seeded before the scene loads, so that draws made while loading repeat as well.
    engine::Random::InitState(static_cast<int>(options.seed));
    // A quit request left over from an earlier run would end this one at its first step.
    engine::Application::ClearQuit();

    engine::SceneManager::LoadScene("Game");
    Frames(2);
    // The fresh report already says Broken, so this early return only has to add the detail.
    if (!DemoGameManager::Instance() || !DemoGameManager::Instance()->GetPlayData()) {
        report.detail = "the game scene did not start a run: " + Errors();
        return report;
    }

    std::string last = Signature();
    int idle = 0;
    for (report.steps = 0; report.steps < options.maxSteps; ++report.steps) {
        // Tested before the manager check, so a quit after the final spot still counts as a win if
        // the scene is gone too.
        if (engine::Application::IsQuitRequested()) {
            report.outcome = finalSpotClicked ? RunOutcome::Won : RunOutcome::Broken;
            if (!finalSpotClicked) report.detail = "the game asked to quit before the final spot";
            return report;
        }
        // Must come before anything that calls Manager(), which dereferences the instance. A
        // missing manager is a normal ending only if AnswerQuestion saw the defeat text first.
        if (!DemoGameManager::Instance()) {
            report.outcome = lost ? RunOutcome::Lost : RunOutcome::Broken;
            if (!lost) report.detail = "the game scene went away without a defeat";
            return report;
        }
        // Copied at each step, so the report keeps the last known mission after the scene has
        // gone.
        if (PlayData* run = Manager().GetPlayData()) report.missionIndex = run->currentMissionIndex;
        // A handler that acted has already let time pass itself; otherwise the wait here moves the
        // game on.
        if (!Act()) RunFor(kWait);
        const std::string now = Signature();
        // Counts consecutive steps with an unchanged signature; one change resets it. With the
        // default limit of 400, a run that only waits 0.1 s per step is given up after about 40 s
        // of game time.
        idle = now == last ? idle + 1 : 0;
        last = now;
        if (idle >= options.watchdogSteps) {
            report.outcome = RunOutcome::Stuck;
            report.detail = "no progress for " + std::to_string(idle) + " steps at: " + now;
            return report;
        }
    }
    report.outcome = RunOutcome::Stuck;
    report.detail = "the run did not end within " + std::to_string(options.maxSteps) + " steps";
    return report;
}

// Tries the handlers in order and stops at the first that acts. The order matters: a playing story
// takes the click before anything else, and popups are dealt with before the map or the hand.
bool ScriptedRun::Act() {
    StoryUI* story = Manager().storyUI.Get();
    if (story && story->IsPlaying() && story->GetGameObject().ActiveInHierarchy()) {
        Click(story->GetGameObject());
        RunFor(kWait);
        return true;
    }
    if (AnswerQuestion()) return true;
    if (PickReward()) return true;
    if (ClickCurrentSpot()) return true;
    return PlayTurn();
}

// Recognises the question by comparing the shown text with the English localization, so the popup
// must show exactly that string. Any other popup is left alone and reported as no action.
bool ScriptedRun::AnswerQuestion() {
    GenericPopup* popup = Hub().genericPopup.Get();
    if (!popup || !popup->IsOpen() || popup->answerButtons.empty() || !popup->answerButtons[0]) return false;
    const std::string question = popup->contentText ? popup->contentText->text : "";
    if (question == EnglishLocalization::LocalizeEnglish("LOSS_TEXT")) {
        // Set before the click, because the answer may take the scene away and PlayRun then needs
        // the flag to report Lost.
        lost = true;
    } else if (question == EnglishLocalization::LocalizeEnglish("VICTORY_TEXT")) {
        ++report.battlesWon;
    } else {
        return false;  // not an end-of-battle question
    }
    // "Continue" after a victory, "Try again" after a defeat: both are the first answer.
    Click(popup->answerButtons[0]->GetGameObject());
    RunFor(0.3);
    return true;
}

bool ScriptedRun::PickReward() {
    CardPickPopup* popup = Hub().cardPickPopup.Get();
    if (!popup || !popup->GetGameObject().ActiveInHierarchy()) return false;
    RunFor(0.2);  // let the popup's views settle
    int chosen = -1;
    // Views and buttons are paired by index; the shorter list bounds both.
    const size_t views = std::min(popup->cardUIs.size(), popup->takeButtons.size());
    if (options.style == PlayStyle::Greedy) {
        // Starting from 0 means that offers worth nothing or less leave chosen at -1, which leads
        // to declining.
        int best = 0;
        for (size_t i = 0; i < views; ++i) {
            CardUI* view = popup->cardUIs[i].Get();
            if (!view || !view->GetGameObject().ActiveInHierarchy()) continue;
            // A card is worth its better face, since either can be played later. The null battle
            // makes FaceValue use its assumed stock.
            const CardPair pair = view->GetData();
            int value = 0;
            for (const CardInfoPtr& face : {pair.value1, pair.value2})
                if (face) {
                    const int amount = std::max(0, face->productionNum) + std::max(0, face->specialBonusNum);
                    value = std::max(value, FaceValue(*face, amount, face->productionType, nullptr));
                }
            if (value > best) {
                best = value;
                chosen = static_cast<int>(i);
            }
        }
    } else if (views > 0 && std::uniform_int_distribution<int>(0, 3)(rng) != 0) {
        // Reached on three draws out of four; on the fourth, chosen stays -1 and the offer is
        // declined.
        chosen = std::uniform_int_distribution<int>(0, static_cast<int>(views) - 1)(rng);
    }
    if (chosen >= 0 && popup->takeButtons[size_t(chosen)]) {
        Click(popup->takeButtons[size_t(chosen)]->GetGameObject());
        ++report.cardsTaken;
    } else if (engine::Transform* none = popup->GetTransform().Find("Take None")) {
        Click(none->GetGameObject());
        ++report.cardsDeclined;
    } else {
        return false;
    }
    RunFor(kWait);
    return true;
}

// Clicks the spot of the current mission when the map is showing and neither a turn nor a popup is
// in the way. The index is checked against both ends of mapSpots before use.
bool ScriptedRun::ClickCurrentSpot() {
    GameMapUI* map = Hub().gameMapUI.Get();
    PlayData* run = Manager().GetPlayData();
    if (!map || !run || !map->GetGameObject().ActiveInHierarchy()) return false;
    if (Manager().IsInTurn() || Manager().IsPopupOpen()) return false;
    const int index = run->currentMissionIndex;
    if (index < 0 || index >= static_cast<int>(map->mapSpots.size())) return false;
    MapSpotUI* spot = map->mapSpots[size_t(index)].Get();
    if (!spot || !spot->button || !spot->button->IsInteractable() || !spot->GetGameObject().ActiveInHierarchy())
        return false;
    if (run->battleData && !run->battleData->IsBattleOver()) return false;  // a battle is starting
    // Recorded before the click, since PlayRun reads a later quit request as a win only with this
    // flag set.
    if (spot->spotType == ESpotType::Victory) finalSpotClicked = true;
    report.spotsClicked.push_back(index);
    Click(spot->button->GetGameObject());
    RunFor(spot->spotType == ESpotType::Battle ? 0.7 : kWait);
    return true;
}

// Compares card positions one frame apart, so calling it advances the game by a frame. A shift of
// 0.4 pixels passes and 0.6 does not; an empty hand counts as settled.
bool ScriptedRun::HandSettled() {
    std::vector<glm::vec2> before;
    for (CardUI* card : HandCards()) {
        if (card->IsDead() || card->IsAnimatingRotation()) return false;
        before.push_back(ScreenPointOf(card->GetGameObject()));
    }
    Frames(1);
    std::vector<glm::vec2> after;
    for (CardUI* card : HandCards()) after.push_back(ScreenPointOf(card->GetGameObject()));
    // A card that came or went during the frame means the hand is still changing, and equal sizes
    // keep the indexing below in range.
    if (after.size() != before.size()) return false;
    for (size_t i = 0; i < after.size(); ++i)
        if (glm::length(after[i] - before[i]) > 0.5f) return false;
    return true;
}

// Builds one entry per card, face and tile that fit together and can be paid for, scored as it
// goes. A card whose two faces both fit three tiles yields six entries.
std::vector<ScriptedRun::Play> ScriptedRun::LegalPlays() {
    std::vector<Play> plays;
    PlayData& run = Run();
    if (!run.battleData) return plays;
    const BattleData& battle = *run.battleData;
    for (CardUI* card : HandCards()) {
        if (card->IsDead()) continue;
        const CardPair pair = card->GetData();
        for (int side = 0; side < 2; ++side) {
            const CardInfoPtr& face = side ? pair.value2 : pair.value1;
            if (!face || !Manager().IsCardAffordable(*face)) continue;
            for (TileDisplay* tile : Tiles()) {
                if (tile->IsDead() || !tile->Fits(*face)) continue;
                // A missed pair does not record the face, so after a failed drop both faces of
                // that card are ruled out on that tile.
                if (std::find(missed.begin(), missed.end(), std::make_pair(card, tile)) != missed.end()) continue;
                CardInfo probe = *face;  // GetProduction may rewrite the shared face's production
                const int amount = face->HasProduction() ? probe.GetProduction(Board(), *tile) : 0;
                // The type is read from the probe after GetProduction has run, so the score
                // follows the rewritten production and not the printed one.
                Play play{card, side == 1, tile, FaceValue(*face, amount, probe.productionType, &battle), amount};
                plays.push_back(play);
            }
        }
    }
    return plays;
}

// Needs battleData, which PlayTurn checks first. An empty Play, with a null card, tells PlayTurn
// to end the turn.
ScriptedRun::Play ScriptedRun::ChooseGreedy() {
    Play best;
    const BattleData& battle = *Run().battleData;
    for (const Play& play : LegalPlays()) {
        // With food 5 and foodDamage 2 the stock is 3: a face costing 2 leaves 1 and stays in, one
        // costing 3 leaves 0 and is skipped.
        const CardInfoPtr face = play.sideB ? play.card->GetData().value2 : play.card->GetData().value1;
        // Never spend a stock down to what this turn's damage takes.
        if (face->costNum > 0 && Stock(battle, face->costType) - face->costNum < 1) continue;
        // Strictly greater, so the earliest of equal plays wins; the default score of -1000 lets
        // the first ordinary one in.
        if (play.score > best.score) best = play;
    }
    if (best.score <= 0) return Play{};
    return best;
}

ScriptedRun::Play ScriptedRun::ChooseCareless() {
    std::vector<Play> plays = LegalPlays();
    // One draw in six gives up the turn even though plays remain.
    if (plays.empty() || std::uniform_int_distribution<int>(0, 5)(rng) == 0) return Play{};
    return plays[size_t(std::uniform_int_distribution<int>(0, static_cast<int>(plays.size()) - 1)(rng))];
}

bool ScriptedRun::PlayTurn() {
    if (!Manager().IsInTurn() || Manager().IsPopupOpen()) return false;
    PlayData& run = Run();
    if (!run.battleData || run.battleData->IsBattleOver()) return false;
    // A new turn number makes earlier misses irrelevant, so those card and tile pairs may be tried
    // again.
    if (run.battleData->turnNumber != lastTurnSeen) {
        lastTurnSeen = run.battleData->turnNumber;
        missed.clear();
        RunFor(0.5);  // the hand flies in
    }
    // Aiming at moving cards would miss. Returning false makes PlayRun wait a little and ask
    // again.
    if (!HandSettled()) return false;
    const Play play = options.style == PlayStyle::Greedy ? ChooseGreedy() : ChooseCareless();
    if (play.card) {
        PlayCard(play);
        return true;
    }
    engine::Button* next = Hub().nextTurnButton.Get();
    if (!next || !next->IsInteractable()) return false;
    Click(next->GetGameObject());
    ++report.turns;
    RunFor(0.2);
    return true;
}

void ScriptedRun::PlayCard(const Play& play) {
    // Handles rather than the raw pointers, so that both objects can be tested again after frames
    // have run.
    engine::Ref<CardUI> card(play.card);
    engine::Ref<TileDisplay> tile(play.tile);
    if (play.card->IsSideB() != play.sideB) {
        GrabPoint(*play.card);  // the wheel turns the card under the pointer: over its slot
        engine::Input::Scroll({0.0f, 1.0f});
        Frames(1);
        // Waits out the turning animation with 0.1 s to spare before the drag starts.
        RunFor(play.card->rotationTime + 0.1);
        if (!card || !tile) return;
    }
    const size_t inHand = HandCards().size();
    Drag(*card, *tile);
    // A smaller hand, an emptied handle or a dead card each count as proof that the drop played
    // the card.
    if (HandCards().size() < inHand || !card || card->IsDead()) {
        ++report.plays;
    } else {
        // The drop did not reach the tile: the player tries something else this turn.
        ++report.missedDrops;
        missed.emplace_back(card.Get(), tile.Get());
    }
    // Larger productions get a longer wait: an amount of 0 or 1 waits 1.0 s, an amount of 3 waits
    // 1.3 s.
    RunFor(0.4 + 0.15 * std::max(0, play.amount - 1) + 0.6);
}

// Condenses the visible state into text that PlayRun compares between steps and quotes when stuck.
// What is left out matters: missed drops are absent, so repeated failed drags alone do not count
// as progress.
std::string ScriptedRun::Signature() {
    std::ostringstream s;
    DemoGameManager* manager = DemoGameManager::Instance();
    s << (engine::Application::IsQuitRequested() ? "quit " : "") << (manager ? "" : "no-scene ");
    // Without a manager or play data the rest cannot be read, so the text stops here.
    if (!manager || !manager->GetPlayData()) return s.str();
    PlayData& run = *manager->GetPlayData();
    if (StoryUI* story = manager->storyUI.Get())
        s << "story " << story->IsPlaying() << story->CutsceneIndex() << "." << story->CutsceneSlideIndex() << " ";
    s << "mission " << run.currentMissionIndex << " cards " << run.inventoryCards.size() << " ";
    s << "popup " << manager->IsPopupOpen() << " turn " << manager->IsInTurn() << " plays " << report.plays
      << " hand " << HandCards().size() << " ";
    if (UIManager* hub = UIManager::Instance())
        if (GameMapUI* map = hub->gameMapUI.Get()) s << "map " << map->GetGameObject().ActiveInHierarchy() << " ";
    if (run.battleData) {
        const BattleData& b = *run.battleData;
        s << "battle " << b.turnNumber << " " << b.IsBattleOver() << " authority " << b.crownHealth << " stocks "
          << b.food << "/" << b.gold << "/" << b.army;
    }
    return s.str();
}

}  // namespace gametest
