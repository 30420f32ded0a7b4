/*
 * Compares the whole rich-text description of a card face, character by character, with what its
 * fields should produce. The text is put together in a fixed order: title and terrain, then
 * sentences for cost, production, bonus and special action where they apply, then the flavour
 * line. The tests set one group of fields at a time on a plain face, so that just the middle part
 * changes. Titles and flavours are looked up by keys made from the identifier.
 */
#include <gtest/gtest.h>

#include "model/CardInfo.h"

namespace {

// The parts around the sentences are shared by the Dog tests. The head ends with an empty line and
// the flavour starts with one, so both stay when there is no sentence between them.
const std::string kDogHead =
    "<line-height=120%><align=center><size=120%>Dog</size></align>\n<line-height=100%><i>Should be played on "
    "<sprite name=meadow> <color=yellow>Meadow</color>.</i>\n\n";
const std::string kDogFlavour = "\n\n<i>\"Sniffs out what everyone else missed.\"</i>";

// A face with nothing but a title and a terrain. The title reads "Dog" although the identifier is
// in capitals, because it comes from the text table.
CardInfo Dog() {
    CardInfo face;
    face.id = "DOG";
    face.terrain = ETerrainType::Meadow;
    return face;
}

TEST(CardDescriptionTest, PlainFaceHasTitleTerrainAndFlavourOnly) {
    EXPECT_EQ(Dog().GetDescription(), kDogHead + kDogFlavour);
}

// Numbers paid are red and numbers gained green. Each sentence ends with a space, so one remains
// before the flavour line. The identifier in small letters still finds its texts.
TEST(CardDescriptionTest, CostProductionAndNeighbourBonus) {
    CardInfo face;
    face.id = "farmer";
    face.terrain = ETerrainType::Wheatfield;
    face.costNum = 1;
    face.costType = EResourceType::Gold;
    face.productionNum = 2;
    face.productionType = EResourceType::Food;
    face.specialCondition = ESpecialCondition::ForEachTerrain;
    face.specialTerrainType = ETerrainType::Wheatfield;
    face.specialBonusNum = 1;
    face.specialBonusType = EResourceType::Food;
    EXPECT_EQ(face.GetDescription(),
              "<line-height=120%><align=center><size=120%>Farmer</size></align>\n<line-height=100%><i>Should be "
              "played on <sprite name=wheatfield> <color=yellow>Wheatfield</color>.</i>\n\n"
              "Costs <sprite name=gold><color=red>1</color> gold. "
              "Produces <sprite name=food><color=green>2</color> food. "
              "Produces extra <sprite name=food><color=green>1</color> food <u>FOR EACH</u> <sprite "
              "name=wheatfield> <color=yellow>Wheatfield</color> nearby. "
              "\n\n<i>\"Rain, sun and sweat, in that order.\"</i>");
}

// The verb of the production follows its own resource: both crown values read "Reduces". The bonus
// reads "Reduces extra" when the production is a crown value or the bonus itself is authority; a
// crown power bonus on a gold production stays with "Produces extra".
TEST(CardDescriptionTest, VerbsFollowTheCrownResources) {
    struct Case {
        const char* name;
        int productionNum;
        EResourceType production;
        EResourceType bonus;
        std::string body;
    };
    // In the first case a production of 0 is still spelled out, unlike on the plain face, which
    // has no production sentence.
    const Case cases[] = {
        {"bonus only, against the authority", 0, EResourceType::CrownAuthority, EResourceType::CrownAuthority,
         "Reduces <sprite name=crownauthority><color=green>0</color> crown authority. "
         "Reduces extra <sprite name=crownauthority><color=green>2</color> crown authority <u>IF HAS</u> "
         "<sprite name=forest> <color=yellow>Forest</color> nearby. "},
        {"crown power production reads reduces both times", 1, EResourceType::CrownPower, EResourceType::Food,
         "Reduces <sprite name=crownpower><color=green>1</color> crownpower. "
         "Reduces extra <sprite name=food><color=green>2</color> food <u>IF HAS</u> "
         "<sprite name=forest> <color=yellow>Forest</color> nearby. "},
        {"authority bonus on another production reads reduces extra", 1, EResourceType::Gold,
         EResourceType::CrownAuthority,
         "Produces <sprite name=gold><color=green>1</color> gold. "
         "Reduces extra <sprite name=crownauthority><color=green>2</color> crown authority <u>IF HAS</u> "
         "<sprite name=forest> <color=yellow>Forest</color> nearby. "},
        {"crown power bonus on another production reads produces", 1, EResourceType::Gold,
         EResourceType::CrownPower,
         "Produces <sprite name=gold><color=green>1</color> gold. "
         "Produces extra <sprite name=crownpower><color=green>2</color> crownpower <u>IF HAS</u> "
         "<sprite name=forest> <color=yellow>Forest</color> nearby. "},
    };
    for (const Case& c : cases) {
        CardInfo face = Dog();
        face.productionNum = c.productionNum;
        face.productionType = c.production;
        // The condition and the bonus of 2 are the same in all cases, so only the resources and
        // the production number can change the wording.
        face.specialCondition = ESpecialCondition::HasTerrain;
        face.specialTerrainType = ETerrainType::Forest;
        face.specialBonusNum = 2;
        face.specialBonusType = c.bonus;
        EXPECT_EQ(face.GetDescription(), kDogHead + c.body + kDogFlavour) << c.name;
    }
}

TEST(CardDescriptionTest, SpecialActionSentences) {
    const std::pair<ESpecialAction, std::string> cases[] = {
        {ESpecialAction::TransformTerrain, "Transforms tile into <sprite name=town> <color=yellow>Town</color>. "},
        {ESpecialAction::NoCooldown, "After playing, the tile has no <sprite name=time> cooldown. "},
        {ESpecialAction::ResetCooldown, "Resets tile <sprite name=time> cooldown. "},
        {ESpecialAction::Take2Cards, "Take <sprite name=card>2 cards. "},
    };
    for (const auto& [action, sentence] : cases) {
        CardInfo face = Dog();
        face.specialAction = action;
        // Set for all four actions, though only TransformTerrain may mention the town; the other
        // sentences must ignore it.
        face.transformIntoTerrain = ETerrainType::Town;
        EXPECT_EQ(face.GetDescription(), kDogHead + sentence + kDogFlavour) << EnumName(action);
    }
}

// A key without a text is shown as the key itself, so a missing entry gives a readable "CARD TITLE
// SCOUT" and not an empty title. The terrain name falls back to "NONE", while its sprite tag is in
// small letters.
TEST(CardDescriptionTest, UnknownIdentifierAndNoneTerrainFallBackToTheirKeys) {
    CardInfo face;
    face.id = "Scout";
    face.terrain = ETerrainType::None;
    EXPECT_EQ(face.GetDescription(),
              "<line-height=120%><align=center><size=120%>CARD TITLE SCOUT</size></align>\n<line-height=100%><i>"
              "Should be played on <sprite name=none> <color=yellow>NONE</color>.</i>\n\n\n\n<i>\"CARD FLAVOUR "
              "SCOUT\"</i>");
    // Identifiers differing only in case share their texts.
    CardInfo lower = face;
    lower.id = "scout";
    EXPECT_EQ(lower.TitleKey(), face.TitleKey());
}

}  // namespace
