/*
 * Builds text-table keys from the identifier and looks them up on each call, so "knight" is titled
 * by CARD_TITLE_KNIGHT.
 */
#include "model/CardInfo.h"

#include "model/EnglishLocalization.h"

std::string CardInfo::TitleKey() const { return "CARD_TITLE_" + ToUpper(id); }
std::string CardInfo::FlavourTextKey() const { return "CARD_FLAVOUR_" + ToUpper(id); }
std::string CardInfo::Title() const { return EnglishLocalization::LocalizeEnglish(TitleKey()); }
std::string CardInfo::FlavourText() const { return EnglishLocalization::LocalizeEnglish(FlavourTextKey()); }
