/*
 * Turns enumeration values into their declared names and changes the letter case of text. Each
 * EnumName overload holds a name array whose order must match the enumerator numbers, and hands it
 * to one shared range-checked lookup. SpriteName and KeyName in the header pass those names
 * through ToLower and ToUpper, so a changed name here also changes sprite names and text keys.
 */
#include "model/Enums.h"

#include <array>
#include <cctype>

namespace {

template <size_t N, class E>
std::string NameFrom(const std::array<const char*, N>& names, E value) {
    auto index = static_cast<int32_t>(value);
    // N comes from the name array, so an enumerator added without a name yields its number:
    // ESfxType 10 gives "10", and -1 gives "-1".
    if (index < 0 || index >= static_cast<int32_t>(N)) return std::to_string(index);
    return names[static_cast<size_t>(index)];
}

}  // namespace

std::string EnumName(ECardRarity value) {
    static const std::array<const char*, 3> names{"Common", "Rare", "None"};
    return NameFrom(names, value);
}
std::string EnumName(EResourceType value) {
    static const std::array<const char*, 5> names{"Food", "Gold", "Army", "CrownAuthority", "CrownPower"};
    return NameFrom(names, value);
}
std::string EnumName(ETerrainType value) {
    static const std::array<const char*, 8> names{"Meadow", "Wheatfield", "Forest", "Lake",
                                                  "Mountain", "Town", "Church", "None"};
    return NameFrom(names, value);
}
std::string EnumName(ESpecialCondition value) {
    static const std::array<const char*, 3> names{"None", "HasTerrain", "ForEachTerrain"};
    return NameFrom(names, value);
}
std::string EnumName(ESpecialAction value) {
    static const std::array<const char*, 5> names{"None", "TransformTerrain", "ResetCooldown", "NoCooldown",
                                                  "Take2Cards"};
    return NameFrom(names, value);
}
std::string EnumName(ETooltipType value) {
    static const std::array<const char*, 3> names{"None", "CardDescription", "ResourceDescription"};
    return NameFrom(names, value);
}
std::string EnumName(ESfxType value) {
    static const std::array<const char*, 10> names{"CardHover", "CardUse", "CardPlace", "CardDrag", "CardFlip",
                                                   "Click",     "Victory", "GameOver",  "Token",    "Terraform"};
    return NameFrom(names, value);
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
