/*
 * Registers the model's enumerations, card, game and battle assets, list records and scene
 * components with the engine's reflection registry, so that documents can fill them by name.
 * RegisterModelTypes is the entry point and runs the enumerations first, then the assets with
 * their records, then the components. Wrong input is reported through the ReadContext at three
 * depths: ranges judge single numbers, CheckedField judges a value just read, and the Check on
 * CardInfo judges several fields together. The codec at the top adds a fourth rule, for tables
 * indexed by an enumeration.
 */
#include "model/ModelTypes.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "model/BattleInfo.h"
#include "model/CaptionPlaque.h"
#include "model/CardInfo.h"
#include "model/CardReward.h"
#include "model/DataManager.h"
#include "model/EnumTable.h"
#include "model/GameBoard.h"
#include "model/GameInfo.h"
#include "model/SpriteRef.h"
#include "model/TileDisplay.h"
#include "model/TileInputController.h"

namespace engine::reflect {

namespace {
// One overload for each kind of table entry that needs the test; an entry is empty when its handle
// converts to false. A further overload belongs above the codec too, because ordinary name lookup
// inside the template finds only what is declared before it.
bool IsEmptyEntry(const SpriteRef& v) { return !v; }
bool IsEmptyEntry(const TemplateRef& v) { return !v; }
}  // namespace

// Reads the table as a plain list in which the position is the numeric value of the enumerator.
// The first Required positions must exist and be filled; entries after them are kept without a
// test. With Required 5, a list of 4 fails on its length, and a list of 6 passes when entries 0 to
// 4 are filled.
template <class T, int Required>
struct Codec<EnumTable<T, Required>> {
    static void Read(const Json& j, EnumTable<T, Required>& v, ReadContext& ctx) {
        Codec<std::vector<T>>::Read(j, v.entries, ctx);
        // After a failed read the list may be incomplete for that reason alone, and the length
        // error below would mislead.
        if (ctx.Failed()) return;
        // The length is settled before the loop, which indexes up to Required - 1 without a bounds
        // test of its own.
        if (static_cast<int>(v.entries.size()) < Required)
            return ctx.Fail("needs an entry for each of the first " + std::to_string(Required) +
                            " values of its enumeration, has " + std::to_string(v.entries.size()));
        for (int i = 0; i < Required; ++i)
            if (IsEmptyEntry(v.entries[size_t(i)])) {
                // The scope has to be a named object that lives until Fail has run, so that the
                // error carries the index of the entry. The first empty entry ends the read, so a
                // table with gaps at 1 and 3 reports only [1].
                Scope s(ctx, "[" + std::to_string(i) + "]");
                return ctx.Fail("an entry is required here");
            }
    }
};

}  // namespace engine::reflect

namespace reflect = engine::reflect;

// The bounds of authored numbers: amounts of a resource, counts (of cards, tiles, turns), board sides (what the
// battle camera frames: up to 8 tiles of the board's pitch either way).
constexpr reflect::Range Amount{0, 99};
// For amounts where 0 must be refused: the three starting resources and startingCrownAuthority.
constexpr reflect::Range PositiveAmount{1, 99};
constexpr reflect::Range Count{0, 50};
// For durations that must last at least one turn: tileCooldown and minCrownPowerGrowthDuration.
constexpr reflect::Range PositiveCount{1, 50};
constexpr reflect::Range BoardSide{1, 8};

// The record behind an entry of amountOfTerrains. An amount of 0 is accepted, and the terrain None
// is refused by the check on the battle's field, not here. This specialization and the next stand
// above RegisterAssets because the language wants a member specialized before the first use that
// would instantiate it.
template <>
void Set2<ETerrainType, int32_t>::RegisterType() {
    reflect::Record<Set2<ETerrainType, int32_t>>("TerrainAmount")
        .Field("value1", &Set2<ETerrainType, int32_t>::value1)
        .Field("value2", &Set2<ETerrainType, int32_t>::value2, Count)
        .Require({"value1", "value2"});
}

// Only value2 is required. An entry without value1 passes the record with an empty pointer and is
// then refused by StartingCards, whose message gives the position of the entry in the hand.
template <>
void Set2<std::shared_ptr<CardInfo>, int32_t>::RegisterType() {
    reflect::Record<Set2<std::shared_ptr<CardInfo>, int32_t>>("CardAmount")
        .Field("value1", &Set2<std::shared_ptr<CardInfo>, int32_t>::value1)
        .Field("value2", &Set2<std::shared_ptr<CardInfo>, int32_t>::value2, Count)
        .Require({"value2"});
}

namespace {

// The asset type's entry with its constructors set and no fields yet, for fields read with a check.
template <class T>
reflect::TypeInfo& AssetType(const std::string& name) {
    reflect::Asset<T>(name);
    // Add is called with the name and type that were registered just above, to get a reference to
    // that entry; CheckedField and the builders then add their fields to it.
    return reflect::Registry::Add(name, reflect::TypeKind::Asset, typeid(T));
}

// A field read as usual and then checked: `check` answers an empty text or the error to report.
template <class T, class M, class Check>
void CheckedField(reflect::TypeInfo& info, const char* name, M T::*member, Check check) {
    // The member pointer and the check are captured by value, since the reader runs long after
    // this call has returned. The object arrives as a plain void pointer and is cast back to T, so
    // `info` must be the entry of T itself.
    info.fields.push_back({name, [member, check](const reflect::Json& j, void* o, reflect::ReadContext& ctx) {
                               reflect::Codec<M>::Read(j, static_cast<T*>(o)->*member, ctx);
                               // A value that failed to read is not checked: it may be half
                               // filled, and its own error is already reported.
                               if (ctx.Failed()) return;
                               const std::string error = check(static_cast<T*>(o)->*member);
                               if (!error.empty()) ctx.Fail(error);
                           }});
}

// A field that another field's value makes necessary: without it the face would act on a silent default.
void NeedsField(const reflect::Json& object, const char* field, const std::string& because, reflect::ReadContext& ctx) {
    // Tests whether the key is written, not what it holds, because after reading an authored 0
    // looks the same as a default 0. So "specialBonusNum": 0 satisfies the rule, while leaving the
    // key out does not.
    if (object.contains(field)) return;
    reflect::Scope scope(ctx, field);
    ctx.Fail("missing: CardInfo needs this field " + because);
}

// Every terrain a battle places or a card names needs a tile template; None has none.
std::string BoardTerrain(ETerrainType terrain) {
    return terrain == ETerrainType::None ? "the terrain None has no tile: name one of the board's terrains" : "";
}

// Reports the first bad entry with its index: for Forest, None, None the text starts with "entry
// [1]". An empty list gives the empty text and so passes.
std::string BoardTerrains(const std::vector<Set2<ETerrainType, int32_t>>& amounts) {
    for (size_t i = 0; i < amounts.size(); ++i)
        if (std::string error = BoardTerrain(amounts[i].value1); !error.empty())
            return "entry [" + std::to_string(i) + "]: " + error;
    return "";
}

// An entry without a face would put the empty pair, which means "no card taken", into the collection.
std::string StartingCards(const std::vector<Set2<std::shared_ptr<CardInfo>, int32_t>>& entries) {
    // Looks at the card alone; the amount has already been held to its range by the record, so a
    // card listed 0 times passes.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].value1) return "entry [" + std::to_string(i) + "] names no card (value1)";
    return "";
}

// The strings are the spellings that documents use, so changing one breaks the documents that
// contain it, while renaming the C++ enumerator does not. A new enumerator needs its pair here
// before a document can name it.
void RegisterEnums() {
    reflect::Enum<ECardRarity>("ECardRarity",
                               {{"Common", ECardRarity::Common}, {"Rare", ECardRarity::Rare}, {"None", ECardRarity::None}});
    reflect::Enum<EResourceType>("EResourceType", {{"Food", EResourceType::Food},
                                                   {"Gold", EResourceType::Gold},
                                                   {"Army", EResourceType::Army},
                                                   {"CrownAuthority", EResourceType::CrownAuthority},
                                                   {"CrownPower", EResourceType::CrownPower}});
    // None is a readable name like the others; the fields that need a real tile refuse it
    // afterwards through BoardTerrain.
    reflect::Enum<ETerrainType>("ETerrainType", {{"Meadow", ETerrainType::Meadow},
                                                 {"Wheatfield", ETerrainType::Wheatfield},
                                                 {"Forest", ETerrainType::Forest},
                                                 {"Lake", ETerrainType::Lake},
                                                 {"Mountain", ETerrainType::Mountain},
                                                 {"Town", ETerrainType::Town},
                                                 {"Church", ETerrainType::Church},
                                                 {"None", ETerrainType::None}});
    reflect::Enum<ESpecialCondition>("ESpecialCondition", {{"None", ESpecialCondition::None},
                                                           {"HasTerrain", ESpecialCondition::HasTerrain},
                                                           {"ForEachTerrain", ESpecialCondition::ForEachTerrain}});
    reflect::Enum<ESpecialAction>("ESpecialAction", {{"None", ESpecialAction::None},
                                                     {"TransformTerrain", ESpecialAction::TransformTerrain},
                                                     {"ResetCooldown", ESpecialAction::ResetCooldown},
                                                     {"NoCooldown", ESpecialAction::NoCooldown},
                                                     {"Take2Cards", ESpecialAction::Take2Cards}});
    reflect::Enum<ETooltipType>("ETooltipType", {{"None", ETooltipType::None},
                                                 {"CardDescription", ETooltipType::CardDescription},
                                                 {"ResourceDescription", ETooltipType::ResourceDescription}});
    reflect::Enum<ESfxType>("ESfxType", {{"CardHover", ESfxType::CardHover},
                                         {"CardUse", ESfxType::CardUse},
                                         {"CardPlace", ESfxType::CardPlace},
                                         {"CardDrag", ESfxType::CardDrag},
                                         {"CardFlip", ESfxType::CardFlip},
                                         {"Click", ESfxType::Click},
                                         {"Victory", ESfxType::Victory},
                                         {"GameOver", ESfxType::GameOver},
                                         {"Token", ESfxType::Token},
                                         {"Terraform", ESfxType::Terraform}});
}

void RegisterAssets() {
    // The fields of a card are added in three steps to this one entry: plain fields, the three
    // checked terrains, then the rules about the whole object.
    reflect::TypeInfo& card = AssetType<CardInfo>("CardInfo");
    reflect::TypeBuilder<CardInfo>(card)
        .Field("characterSprite", &CardInfo::characterSprite)
        .Field("id", &CardInfo::id)
        .Field("secondaryCard", &CardInfo::secondaryCard)
        .Field("rarity", &CardInfo::rarity)
        .Field("costNum", &CardInfo::costNum, Amount)
        .Field("costType", &CardInfo::costType)
        .Field("productionNum", &CardInfo::productionNum, Amount)
        .Field("productionType", &CardInfo::productionType)
        .Field("specialCondition", &CardInfo::specialCondition)
        .Field("specialBonusNum", &CardInfo::specialBonusNum, Amount)
        .Field("specialBonusType", &CardInfo::specialBonusType)
        .Field("specialAction", &CardInfo::specialAction);
    CheckedField(card, "terrain", &CardInfo::terrain, BoardTerrain);
    // The check holds whenever the key is written, even on a card without a special condition.
    // Such a card leaves specialTerrainType and transformIntoTerrain out instead of writing None.
    CheckedField(card, "specialTerrainType", &CardInfo::specialTerrainType, BoardTerrain);
    CheckedField(card, "transformIntoTerrain", &CardInfo::transformIntoTerrain, BoardTerrain);
    // A second builder on the same entry, placed after the checked fields because it also requires
    // "terrain", which was added by one of them.
    reflect::TypeBuilder<CardInfo>(card)
        .Require({"characterSprite", "id", "terrain", "rarity", "costNum", "costType", "productionNum",
                  "productionType"})
        .Check([](const reflect::Json& object, const CardInfo& face, reflect::ReadContext& ctx) {
            // This rule needs both arguments: the face tells which condition and action were read,
            // and the JSON object tells which keys were written. HasTerrain and ForEachTerrain
            // alike call for all three bonus fields.
            if (face.specialCondition != ESpecialCondition::None)
                for (const char* field : {"specialTerrainType", "specialBonusNum", "specialBonusType"})
                    NeedsField(object, field, "when specialCondition is not None", ctx);
            if (face.specialAction == ESpecialAction::TransformTerrain)
                NeedsField(object, "transformIntoTerrain", "when specialAction is TransformTerrain", ctx);
        });

    Set2<std::shared_ptr<CardInfo>, int32_t>::RegisterType();
    reflect::TypeInfo& game = AssetType<GameInfo>("GameInfo");
    CheckedField(game, "startingHand", &GameInfo::startingHand, StartingCards);
    reflect::TypeBuilder<GameInfo>(game)
        .Field("numberOfCardsInHand", &GameInfo::numberOfCardsInHand, Count)
        .Field("tileCooldown", &GameInfo::tileCooldown, PositiveCount)
        .Field("startingFood", &GameInfo::startingFood, PositiveAmount)
        .Field("startingGold", &GameInfo::startingGold, PositiveAmount)
        .Field("startingArmy", &GameInfo::startingArmy, PositiveAmount)
        .Field("maxPercentOfResourceIncomeFromTotalPower", &GameInfo::maxPercentOfResourceIncomeFromTotalPower,
               reflect::Range{0, 100});

    Set2<ETerrainType, int32_t>::RegisterType();
    // Numbers are held to their ranges one by one; no rule here relates two fields of a battle to
    // each other.
    reflect::TypeInfo& battle = AssetType<BattleInfo>("BattleInfo");
    CheckedField(battle, "amountOfTerrains", &BattleInfo::amountOfTerrains, BoardTerrains);
    reflect::TypeBuilder<BattleInfo>(battle)
        .Field("boardDimension", &BattleInfo::boardDimension, BoardSide)
        .Field("startingCrownAuthority", &BattleInfo::startingCrownAuthority, PositiveAmount)
        .Field("crownAuthorityBreakingPoints", &BattleInfo::crownAuthorityBreakingPoints, Amount)
        .Field("crownPowerDamage", &BattleInfo::crownPowerDamage, Amount)
        .Field("startingCrownPower", &BattleInfo::startingCrownPower, Amount)
        .Field("crownPowerGrowthDuration", &BattleInfo::crownPowerGrowthDuration, Count)
        .Field("minCrownPowerGrowthDuration", &BattleInfo::minCrownPowerGrowthDuration, PositiveCount)
        .Field("crownPowerGrowthAccelerationDuration", &BattleInfo::crownPowerGrowthAccelerationDuration, Count);

    CardReward::RegisterType();
}

// Lists what a scene or template may author, and the methods that can be reached by name. Runtime
// state stays out: the lock and highlight flags of TileDisplay, for example, have no entry, so a
// document cannot set them.
void RegisterComponents() {
    reflect::Component<DataManager>("DataManager")
        .Field("resourceIcons", &DataManager::resourceIcons)
        .Field("terrainIcons", &DataManager::terrainIcons)
        .Field("commonBackgrounds", &DataManager::commonBackgrounds)
        .Field("rareBackgrounds", &DataManager::rareBackgrounds)
        .Field("cardsInfo", &DataManager::cardsInfo)
        .Method("RefreshData", &DataManager::RefreshData);

    // Sizes, gaps and the duration may not be negative. appearanceYOffset has no lower bound, so
    // tiles can also start from below their resting height.
    reflect::Component<GameBoard>("GameBoard")
        .Field("tileDimension", &GameBoard::tileDimension, reflect::Min(0))
        .Field("spacesBetweenTiles", &GameBoard::spacesBetweenTiles, reflect::Min(0))
        .Field("appearanceYOffset", &GameBoard::appearanceYOffset)
        .Field("appearanceDuration", &GameBoard::appearanceDuration, reflect::Min(0))
        .Field("appearanceType", &GameBoard::appearanceType)
        .Field("holder", &GameBoard::holder)
        .Field("tilePrefabs", &GameBoard::tilePrefabs)
        .Method("CancelHighlightTiles", &GameBoard::CancelHighlightTiles)
        .Method("OnNewTurn", &GameBoard::OnNewTurn)
        .Method("Reset", &GameBoard::Reset);

    reflect::Component<TileDisplay>("TileDisplay")
        .Field("terrainType", &TileDisplay::terrainType)
        .Field("cooldownPrefab", &TileDisplay::cooldownPrefab);

    // Has no fields to author; the entry is there so that the component can be named.
    reflect::Component<TileInputController>("TileInputController");

    reflect::Component<CaptionPlaque>("CaptionPlaque").Field("plaque", &CaptionPlaque::plaque);
}

}  // namespace

// May be called repeatedly: calls after the first return at once. The flag is set before the work,
// so a nested call returns as well, and a registration that was cut short by an exception is not
// tried again. It is a plain bool, so the calls must not overlap on several threads.
void RegisterModelTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEnums();
    RegisterAssets();
    RegisterComponents();
}

// Defined outside the unnamed namespace, since a member must be defined in a namespace that
// encloses its class; RegisterAssets calls it through the declaration in the header. No key is
// required here, so a reward may name only the filters it uses.
void CardReward::RegisterType() {
    engine::reflect::Record<CardReward>("CardReward")
        .Field("amountOfCards", &CardReward::amountOfCards)
        .Field("anyCard", &CardReward::anyCard)
        .Field("cardRarity", &CardReward::cardRarity)
        .Field("terrainTypes", &CardReward::terrainTypes)
        .Field("productionTypes", &CardReward::productionTypes)
        .Field("specialActions", &CardReward::specialActions);
}
