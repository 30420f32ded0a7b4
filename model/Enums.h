#pragma once
// The enumerations the whole card game shares. Their names matter: the lower-case name of a value names an
// inline sprite ("crownauthority") and the upper-case name is a text key ("CROWNAUTHORITY").
#include <cstdint>
#include <string>
#include <string_view>

enum class ECardRarity : int32_t { Common = 0, Rare = 1, None = 2 };
enum class EResourceType : int32_t { Food = 0, Gold = 1, Army = 2, CrownAuthority = 3, CrownPower = 4 };
enum class ETerrainType : int32_t {
    Meadow = 0, Wheatfield = 1, Forest = 2, Lake = 3, Mountain = 4, Town = 5, Church = 6, None = 7
};
enum class ESpecialCondition : int32_t { None = 0, HasTerrain = 1, ForEachTerrain = 2 };
enum class ESpecialAction : int32_t { None = 0, TransformTerrain = 1, ResetCooldown = 2, NoCooldown = 3, Take2Cards = 4 };
enum class ETooltipType : int32_t { None = 0, CardDescription = 1, ResourceDescription = 2 };
// Every effect the game plays is named by one of these; the sound player's effects table is indexed by it.
enum class ESfxType : int32_t {
    CardHover = 0, CardUse = 1, CardPlace = 2, CardDrag = 3, CardFlip = 4,
    Click = 5, Victory = 6, GameOver = 7, Token = 8, Terraform = 9
};

// Number of values of each enumeration (the size a table indexed by it must have).
inline constexpr int kResourceTypeCount = 5;
inline constexpr int kTerrainTypeCount = 8;
inline constexpr int kSfxTypeCount = 10;

// The value's name exactly as declared ("CrownAuthority", "Wheatfield"); a value outside the enumeration gives
// its number as text.
std::string EnumName(ECardRarity value);
std::string EnumName(EResourceType value);
std::string EnumName(ETerrainType value);
std::string EnumName(ESpecialCondition value);
std::string EnumName(ESpecialAction value);
std::string EnumName(ETooltipType value);
std::string EnumName(ESfxType value);

// The name in lower case (an inline sprite name) and in upper case (a text key).
template <class E>
std::string SpriteName(E value);
template <class E>
std::string KeyName(E value);

std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

template <class E>
std::string SpriteName(E value) {
    return ToLower(EnumName(value));
}
template <class E>
std::string KeyName(E value) {
    return ToUpper(EnumName(value));
}
