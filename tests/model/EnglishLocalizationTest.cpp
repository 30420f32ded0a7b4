/*
 * Checks the built-in English text table without a scene or data files. The first test fixes the
 * exact set of keys, the second the wording of the short texts and card titles, and the third what
 * a lookup does with other letter cases and with keys the table lacks. The list of card
 * identifiers is shared: it yields the title and flavour keys for the first test and the expected
 * titles for the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/EnglishLocalization.h"

namespace {

using L = EnglishLocalization;

// The 33 identifiers behind the card keys, each giving one title and one flavour key. A new card
// needs an entry here, and the totals below grow by two.
const std::vector<std::string> kCardIds = {
    "ARCHER", "ARCHITECT", "BAKER", "BANDITS", "BEGGAR", "BUTCHER", "DIPLOMAT", "DOG", "FARMER",
    "FISHER", "HERDSMAN", "HIGHLANDERS", "HOLY_ORDER", "HORSECOACH", "HUNTER", "LUMBERJACK", "MERCHANT",
    "MILITIA", "MINER", "MONK", "MUSICIAN", "NOMAD", "PARTISANS", "PEASANT_ARMY", "PLOW", "SAILOR",
    "SETTLERS", "SHIPWRIGHT", "STREETCLEANER", "TEACHER", "WARLORD", "WILD_CATTLE", "WOLF"};

// Proves equality of two key sets in two steps: each listed key is in the table, and the table's
// size equals the length of the list. As the listed keys are distinct, there is no room for an
// extra one.
TEST(EnglishLocalizationTest, TableHoldsEveryGroupAndNothingElse) {
    std::vector<std::string> keys;
    for (const auto& id : kCardIds) {
        keys.push_back("CARD_TITLE_" + id);
        keys.push_back("CARD_FLAVOUR_" + id);
    }
    for (const char* k : {"MEADOW", "WHEATFIELD", "FOREST", "LAKE", "MOUNTAIN", "TOWN", "CHURCH", "FOOD", "GOLD",
                          "ARMY", "CROWNAUTHORITY", "TOOLTIP_ARMY", "TOOLTIP_CROWNAUTHORITY", "TOOLTIP_CROWNPOWER",
                          "TOOLTIP_FOOD", "TOOLTIP_GOLD", "CUTSCENE_INTRO_00", "CUTSCENE_INTRO_10",
                          "CUTSCENE_INTRO_11", "CUTSCENE_INTRO_20", "CUTSCENE_INTRO_30", "CUTSCENE_INTRO_31",
                          "CUTSCENE_VICTORY_00", "CUTSCENE_VICTORY_01", "CUTSCENE_VICTORY_10",
                          "CUTSCENE_VICTORY_20", "CUTSCENE_VICTORY_30", "TUTORIAL_TIPS_0", "TUTORIAL_TIPS_1",
                          "TUTORIAL_TIPS_2", "SHOULD_BE_PLAYED_ON", "CONSUMES", "PRODUCES", "REDUCES",
                          "PRODUCES_EXTRA", "REDUCES_EXTRA", "FOR_EACH", "IF_HAS", "NEARBY", "TRANSFORMS_TILE_INTO",
                          "HAS_NO_COOLDOWN", "RESETS_COOLDOWN", "TAKE_2_CARDS", "CLICK_HERE", "CONTINUE",
                          "LOSS_TEXT", "NEXT_TURN", "NO", "OK", "PICK_A_CARD", "QUIT", "QUIT_THE_GAME", "TAKE",
                          "TAKE_NO_CARDS", "TIP", "TRY_AGAIN", "VICTORY_TEXT", "WHEN", "YES"})
        keys.push_back(k);
    // 33 cards with two keys each make 66, and the 59 names above bring the total to 125. This
    // checks the list itself, so a slip in it stops the test before the table gets the blame.
    ASSERT_EQ(keys.size(), 125u);
    for (const auto& key : keys) {
        EXPECT_TRUE(L::Contains(key)) << key;
        EXPECT_FALSE(L::LocalizeEnglish(key).empty()) << key;
        // Authored texts never read as the fallback of their own key.
        EXPECT_NE(L::LocalizeEnglish(key), key) << key;
    }
    // Catches a key added to the table but not to the list above, which the loop cannot notice.
    EXPECT_EQ(L::Count(), 125u);
    // Crown power has a tooltip but no plain name, so code that shows its name gets the fallback
    // text.
    EXPECT_FALSE(L::Contains("CROWNPOWER"));
    EXPECT_FALSE(L::Contains("NONE"));
}

TEST(EnglishLocalizationTest, FixedTextsReadExactly) {
    // Every text the table fixes, group by group.
    const std::pair<const char*, const char*> fixed[] = {
        {"CARD_TITLE_ARCHER", "Archer"},
        {"CARD_TITLE_HOLY_ORDER", "Holy order"},
        {"CARD_TITLE_PEASANT_ARMY", "Peasant army"},
        {"CARD_TITLE_WILD_CATTLE", "Wild cattle"},
        {"CARD_TITLE_STREETCLEANER", "Streetcleaner"},
        {"CARD_TITLE_BANDITS", "Bandit"},
        {"CARD_TITLE_HIGHLANDERS", "Highlander"},
        {"CARD_TITLE_HORSECOACH", "Horse coach"},
        {"CARD_TITLE_NOMAD", "Vagabond"},
        {"MEADOW", "Meadow"},
        {"WHEATFIELD", "Wheatfield"},
        {"FOREST", "Forest"},
        {"LAKE", "Lake"},
        {"MOUNTAIN", "Mountain"},
        {"TOWN", "Town"},
        {"CHURCH", "Church"},
        {"FOOD", "Food"},
        {"GOLD", "Gold"},
        {"ARMY", "Army"},
        {"CROWNAUTHORITY", "Crown authority"},
        {"SHOULD_BE_PLAYED_ON", "Should be played on"},
        {"CONSUMES", "Costs"},
        {"PRODUCES", "Produces"},
        {"REDUCES", "Reduces"},
        {"PRODUCES_EXTRA", "Produces extra"},
        {"REDUCES_EXTRA", "Reduces extra"},
        {"FOR_EACH", "For each"},
        {"IF_HAS", "If has"},
        {"NEARBY", "nearby"},
        {"TRANSFORMS_TILE_INTO", "Transforms tile into"},
        {"HAS_NO_COOLDOWN", "After playing, the tile has no <sprite name=time> cooldown."},
        {"RESETS_COOLDOWN", "Resets tile <sprite name=time> cooldown."},
        {"TAKE_2_CARDS", "Take <sprite name=card>2 cards."},
        {"CLICK_HERE", "You're here"},
        {"CONTINUE", "Continue"},
        {"LOSS_TEXT", "You lost because some of your resources reached 0."},
        {"NEXT_TURN", "Next turn"},
        {"NO", "No"},
        {"OK", "Ok"},
        {"PICK_A_CARD", "Pick a card"},
        {"QUIT", "Quit"},
        {"QUIT_THE_GAME", "Quit the game?"},
        {"TAKE", "Take"},
        {"TAKE_NO_CARDS", "Take no cards"},
        {"TIP", "Tip"},
        {"TRY_AGAIN", "Try again"},
        {"VICTORY_TEXT", "'You won this encounter, but the main battle lies ahead. '"},
        {"WHEN", "When"},
        {"YES", "Yes"},
        {"CUTSCENE_VICTORY_30", "' '"},
    };
    // The comparison is exact, including sprite tags, punctuation and the single quotes that are
    // part of some texts, such as VICTORY_TEXT.
    for (const auto& [key, text] : fixed) EXPECT_EQ(L::LocalizeEnglish(key), text) << key;

    // Every other title is the identifier in sentence case with blanks for underscores.
    for (const auto& id : kCardIds) {
        // These four titles do not follow from their identifiers, for example NOMAD reads as
        // Vagabond, and the table above fixes them instead. A card with another irregular title
        // has to be added in both places.
        if (id == "BANDITS" || id == "HIGHLANDERS" || id == "HORSECOACH" || id == "NOMAD") continue;
        std::string expected;
        // Keeps the first letter, lowers the others and turns underscores into blanks: HOLY_ORDER
        // becomes "Holy order", with a small o after the blank.
        for (size_t i = 0; i < id.size(); ++i)
            expected += id[i] == '_' ? ' ' : (i == 0 ? id[i] : static_cast<char>(std::tolower(id[i])));
        EXPECT_EQ(L::LocalizeEnglish("CARD_TITLE_" + id), expected);
    }
}

TEST(EnglishLocalizationTest, LookupIgnoresCaseAndMissingKeysReadAsWords) {
    EXPECT_EQ(L::LocalizeEnglish("forest"), "Forest");
    EXPECT_EQ(L::LocalizeEnglish("Forest"), "Forest");
    // Compares two lookups with each other, so the tooltip can be reworded without touching this
    // test.
    EXPECT_EQ(L::LocalizeEnglish("tooltip_CrownPower"), L::LocalizeEnglish("TOOLTIP_CROWNPOWER"));
    // A missing key comes back as text, with no error: underscores turn into blanks and the
    // letters keep the case they were given in. CROWNPOWER has no underscore and so returns
    // unchanged, while Card_Title_Scout_2 keeps its mixed case.
    EXPECT_EQ(L::LocalizeEnglish("CROWNPOWER"), "CROWNPOWER");
    EXPECT_EQ(L::LocalizeEnglish("Card_Title_Scout_2"), "Card Title Scout 2");
    // The prefix is that of real cutscene keys, but there is no partial match: a key that is not
    // in the table falls back as a whole.
    EXPECT_EQ(L::LocalizeEnglish("CUTSCENE_INTRO_40"), "CUTSCENE INTRO 40");
    EXPECT_EQ(L::LocalizeEnglish(""), "");
}

}  // namespace
