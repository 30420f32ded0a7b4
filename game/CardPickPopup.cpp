/*
 * Offers card pairs and hands the choice to one receiver. The stored receiver doubles as the sign
 * that an offer is open: Show sets it, and Close takes it out, so an offer is answered at most
 * once.
 */
#include "game/CardPickPopup.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CardLookups.h"
#include "game/CardUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/EnglishLocalization.h"

void CardPickPopup::Show(const std::vector<CardPair>& cardsToShow, int currentPickIndex, int totaPicks,
                         SelectCallback receiver) {
    if (engine::Text* label = title.Get())
        label->text = engine::Format("{0} [{1}/{2}]", EnglishLocalization::LocalizeEnglish("PICK_A_CARD"),
                                     currentPickIndex, totaPicks);
    onSelectCard = std::move(receiver);
    DataManager* catalogue = cardlookups::Catalogue();
    for (size_t i = 0; i < cardUIs.size(); ++i) {
        // With three views and two pairs, the third view and its button are switched off.
        const bool offered = i < cardsToShow.size();
        if (CardUI* view = cardUIs[i].Get()) {
            view->GetGameObject().SetActive(offered);
            if (offered) view->Init(cardsToShow[i], catalogue, nullptr, nullptr, nullptr, tooltipDisplay.Get());
        }
        if (i < takeButtons.size())
            if (engine::Button* button = takeButtons[i].Get()) button->GetGameObject().SetActive(offered);
    }
    GetGameObject().SetActive(true);
}

CardPickPopup::SelectCallback CardPickPopup::Close() {
    SelectCallback receiver = std::move(onSelectCard);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
    // happens before the receiver runs, which lets the receiver open a new offer.
    onSelectCard = nullptr;
    if (receiver) Hide();
    return receiver;
}

void CardPickPopup::OnCardSelected(CardUI* selectedCard) {
    if (!selectedCard || !onSelectCard) return;
    // Copied before closing, because a receiver that calls Show again gives this view another
    // pair.
    const CardPair pair = selectedCard->GetData();
    if (SelectCallback receiver = Close()) receiver(pair);
}

void CardPickPopup::TakeNoCards() {
    if (SelectCallback receiver = Close()) receiver(CardPair(nullptr, nullptr));
}

void CardPickPopup::Hide() {
    if (TooltipDisplayUI* panel = tooltipDisplay.Get()) panel->Hide();
    GetGameObject().SetActive(false);
}
