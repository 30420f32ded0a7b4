/*
 * Turns a text key into the English text shown to the player. All lookups go through one constant
 * table that is built on first use and shared from then on. A key is upper-cased before it is
 * searched, so the stored keys must be upper case; a key that is not found is made readable by
 * changing its underscores to blanks, and no error is logged. Texts come back exactly as stored,
 * inline sprite marks included, so whoever draws them has to interpret those marks.
 */
#include "model/EnglishLocalization.h"

#include <unordered_map>

#include "model/Enums.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

// Keys are stored in upper case; lookups upper-case the key first.
const Table& Terms() {
    // The lambda runs once, on the first call of Terms, and C++ makes other threads wait until it
    // is done. After that the table is const, so references into it stay valid until the program's
    // static objects are destroyed. Building it on demand also lets static initialisers elsewhere
    // ask for a text without depending on the order in which they run.
    static const Table terms = [] {
        // A new key must be written in upper case: a row spelled Food could not be found, since
        // the lookup turns any spelling into FOOD. Keys must also be unique, because the map keeps
        // one entry per key and silently drops the other row. Terrain and resource keys have to
        // equal KeyName of the value, so Wheatfield needs WHEATFIELD and CrownAuthority needs
        // CROWNAUTHORITY without an underscore. The resource sprite names inside the texts use the
        // lower-case form, as in crownauthority, so renaming a resource means changing both.
        Table t{
            // Card titles.
            {"CARD_TITLE_ARCHER", "Archer"},
            {"CARD_TITLE_ARCHITECT", "Architect"},
            {"CARD_TITLE_BAKER", "Baker"},
            {"CARD_TITLE_BANDITS", "Bandit"},
            {"CARD_TITLE_BEGGAR", "Beggar"},
            {"CARD_TITLE_BUTCHER", "Butcher"},
            {"CARD_TITLE_DIPLOMAT", "Diplomat"},
            {"CARD_TITLE_DOG", "Dog"},
            {"CARD_TITLE_FARMER", "Farmer"},
            {"CARD_TITLE_FISHER", "Fisher"},
            {"CARD_TITLE_HERDSMAN", "Herdsman"},
            {"CARD_TITLE_HIGHLANDERS", "Highlander"},
            {"CARD_TITLE_HOLY_ORDER", "Holy order"},
            {"CARD_TITLE_HORSECOACH", "Horse coach"},
            {"CARD_TITLE_HUNTER", "Hunter"},
            {"CARD_TITLE_LUMBERJACK", "Lumberjack"},
            {"CARD_TITLE_MERCHANT", "Merchant"},
            {"CARD_TITLE_MILITIA", "Militia"},
            {"CARD_TITLE_MINER", "Miner"},
            {"CARD_TITLE_MONK", "Monk"},
            {"CARD_TITLE_MUSICIAN", "Musician"},
            {"CARD_TITLE_NOMAD", "Vagabond"},
            {"CARD_TITLE_PARTISANS", "Partisans"},
            {"CARD_TITLE_PEASANT_ARMY", "Peasant army"},
            {"CARD_TITLE_PLOW", "Plow"},
            {"CARD_TITLE_SAILOR", "Sailor"},
            {"CARD_TITLE_SETTLERS", "Settlers"},
            {"CARD_TITLE_SHIPWRIGHT", "Shipwright"},
            {"CARD_TITLE_STREETCLEANER", "Streetcleaner"},
            {"CARD_TITLE_TEACHER", "Teacher"},
            {"CARD_TITLE_WARLORD", "Warlord"},
            {"CARD_TITLE_WILD_CATTLE", "Wild cattle"},
            {"CARD_TITLE_WOLF", "Wolf"},

            // Card flavour texts.
            {"CARD_FLAVOUR_ARCHER", "One arrow is a warning. A hundred are an argument."},
            {"CARD_FLAVOUR_ARCHITECT", "Every town begins as a line drawn in the mud."},
            {"CARD_FLAVOUR_BAKER", "Bread first, politics after."},
            {"CARD_FLAVOUR_BANDITS", "The crown taxes the road. So do we."},
            {"CARD_FLAVOUR_BEGGAR", "He sees everything, and everyone forgets he was there."},
            {"CARD_FLAVOUR_BUTCHER", "Nothing goes to waste on the block."},
            {"CARD_FLAVOUR_DIPLOMAT", "A soft word at court cuts deeper than a sword."},
            {"CARD_FLAVOUR_DOG", "Sniffs out what everyone else missed."},
            {"CARD_FLAVOUR_FARMER", "Rain, sun and sweat, in that order."},
            {"CARD_FLAVOUR_FISHER", "Patience is the best bait."},
            {"CARD_FLAVOUR_HERDSMAN", "Open grass and a full flock."},
            {"CARD_FLAVOUR_HIGHLANDERS", "They come down from the peaks only when it matters."},
            {"CARD_FLAVOUR_HOLY_ORDER", "Faith with a shield arm."},
            {"CARD_FLAVOUR_HORSECOACH", "News, goods and gold, all at a gallop."},
            {"CARD_FLAVOUR_HUNTER", "The forest feeds those who know its paths."},
            {"CARD_FLAVOUR_LUMBERJACK", "Every beam in town was once a tree."},
            {"CARD_FLAVOUR_MERCHANT", "Buy at the harbour, sell at the fair."},
            {"CARD_FLAVOUR_MILITIA", "Pitchforks today, pikes tomorrow."},
            {"CARD_FLAVOUR_MINER", "Deep in the dark, the mountain pays its dues."},
            {"CARD_FLAVOUR_MONK", "Quiet prayers carry far beyond the cloister."},
            {"CARD_FLAVOUR_MUSICIAN", "A good song is worth a week of wages."},
            {"CARD_FLAVOUR_NOMAD", "Here today, over the next hill tomorrow."},
            {"CARD_FLAVOUR_PARTISANS", "The crown's patrols never come back from the woods."},
            {"CARD_FLAVOUR_PEASANT_ARMY", "They were farmers last spring."},
            {"CARD_FLAVOUR_PLOW", "Turn the sod, and the land turns with you."},
            {"CARD_FLAVOUR_SAILOR", "Every harbour has a market, and every market has a price."},
            {"CARD_FLAVOUR_SETTLERS", "Where the axe goes, the wheat follows."},
            {"CARD_FLAVOUR_SHIPWRIGHT", "Oak from the shore, pitch from the pines."},
            {"CARD_FLAVOUR_STREETCLEANER", "Clean streets, quick hands, ready tools."},
            {"CARD_FLAVOUR_TEACHER", "Letters today, leaders tomorrow."},
            {"CARD_FLAVOUR_WARLORD", "He has never lost a battle he chose to fight."},
            {"CARD_FLAVOUR_WILD_CATTLE", "Nobody owns them. Everybody eats them."},
            {"CARD_FLAVOUR_WOLF", "The pack hunts where the crown's men dare not."},

            // Terrain names.
            {"MEADOW", "Meadow"},
            {"WHEATFIELD", "Wheatfield"},
            {"FOREST", "Forest"},
            {"LAKE", "Lake"},
            {"MOUNTAIN", "Mountain"},
            {"TOWN", "Town"},
            {"CHURCH", "Church"},

            // Resource names (crown power has none on purpose).
            {"FOOD", "Food"},
            {"GOLD", "Gold"},
            {"ARMY", "Army"},
            {"CROWNAUTHORITY", "Crown authority"},

            // Words of the card descriptions.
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

            // Interface words.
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

            // Resource tooltips.
            {"TOOLTIP_ARMY",
             "<sprite name=army> Army pays for attacks and defends the land. Keep it at 1 or more at the end of "
             "every turn."},
            {"TOOLTIP_CROWNAUTHORITY",
             "<sprite name=crownauthority> The crown's hold over this land. Bring it down to 0 to win the battle; "
             "each breaking point it passes weakens the crown's power."},
            {"TOOLTIP_CROWNPOWER",
             "<sprite name=crownpower> The damage the crown deals to your food, gold and army at the end of every "
             "turn. It grows as the turns go by."},
            {"TOOLTIP_FOOD",
             "<sprite name=food> Food feeds your people. Keep it at 1 or more at the end of every turn."},
            {"TOOLTIP_GOLD",
             "<sprite name=gold> Gold pays for most cards. Keep it at 1 or more at the end of every turn."},

            // Cutscene captions: cutscene index, then slide index.
            {"CUTSCENE_INTRO_00", "The old king is dead, and a regent rules the valley from behind high walls."},
            {"CUTSCENE_INTRO_10", "Taxes doubled, then doubled again, and the granaries stood empty."},
            {"CUTSCENE_INTRO_11", "Wherever the people gathered, the crown's soldiers were already waiting."},
            {"CUTSCENE_INTRO_20", "But the farmers, the hunters and the monks still remember the old freedoms."},
            {"CUTSCENE_INTRO_30", "You are the one they have chosen to lead them."},
            {"CUTSCENE_INTRO_31", "Win back the valley, battle by battle, until the crown has no hold left."},
            {"CUTSCENE_VICTORY_00", "The last banner of the regent falls from the walls."},
            {"CUTSCENE_VICTORY_01", "Across the valley the bells ring for the first time in years."},
            {"CUTSCENE_VICTORY_10", "The granaries fill again, and the roads are safe to travel."},
            {"CUTSCENE_VICTORY_20", "The people will remember who stood with them when it mattered."},
            {"CUTSCENE_VICTORY_30", "' '"},

            // Tutorial tips.
            {"TUTORIAL_TIPS_0",
             "Drag a card onto a tile of its terrain to play it. Cards cost resources and produce new ones."},
            {"TUTORIAL_TIPS_1",
             "Every card has a second face: turn it over with the mouse wheel or a swipe before you play it."},
            {"TUTORIAL_TIPS_2",
             "A tile rests for a few <sprite name=time> turns after a card was played on it. Neighbouring tiles "
             "can add a bonus: watch the green numbers."},
        };
        // The local map is built in place or moved into the static one, not copied.
        return t;
    }();
    // Returned by reference so that a lookup does not copy the whole map.
    return terms;
}

}  // namespace

// Gives the stored text for any letter case of the key: next_turn, Next_Turn and NEXT_TURN all
// give "Next turn". The result is a new string that the caller owns, so it depends on neither the
// key's buffer nor the table. A result equal to the key does not prove that the key is missing,
// since Food gives the stored text "Food"; Contains settles that.
std::string EnglishLocalization::LocalizeEnglish(std::string_view key) {
    // No entry has an empty key and there is nothing to reword, so the table is not touched.
    if (key.empty()) return std::string(key);
    const auto& terms = Terms();
    // Only the search uses the upper-cased copy; the original key is kept for the fallback below.
    if (auto it = terms.find(ToUpper(key)); it != terms.end()) return it->second;
    // Works on the key as given, so its letter case survives: Old_Mill becomes "Old Mill". A key
    // without underscores comes back as it is, which is what happens to CROWNPOWER, the resource
    // name that has no entry.
    std::string words(key);
    for (char& c : words)
        if (c == '_') c = ' ';
    return words;
}

// Counts distinct keys, not rows: a repeated key would add nothing. This call builds the table if
// no lookup has done so yet.
size_t EnglishLocalization::Count() { return Terms().size(); }

// Tells a stored text from a fallback, which LocalizeEnglish does not report. The key is
// upper-cased in the same way, so both agree on what is present: crownpower gives false while
// tooltip_crownpower gives true. An empty key gives false as well.
bool EnglishLocalization::Contains(std::string_view key) { return Terms().count(ToUpper(key)) != 0; }
