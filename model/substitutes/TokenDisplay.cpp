/*
 * Records each bonus and queues one callback per unit of its amount, which Update runs when the
 * game clock reaches the arrival time and Flush runs at once.
 */
#include "model/substitutes/TokenDisplay.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"

void TokenDisplay::UpdateData(const PlayData&) { ++refreshes; }

void TokenDisplay::DisplayBonus(EResourceType resourceDisplayed, int amount, glm::vec3 from,
                                EResourceType targetResource, std::function<void()> onCompleteCallback) {
    bonuses.push_back({resourceDisplayed, amount, from, targetResource});
    const double now = engine::Time::GameTime();
    for (int i = 0; i < amount; ++i) {
        if (immediate) {
            onCompleteCallback();
        } else {
            // Three tokens sent at 10.0 s arrive at 10.4, 10.55 and 10.7 s. The running number
            // keeps sending order between equal arrivals.
            inFlight.push_back({now + i * kTokenInterval + kFlightTime, sent++, onCompleteCallback});
        }
    }
}

void TokenDisplay::Update() { Deliver(engine::Time::GameTime()); }

void TokenDisplay::Flush() { Deliver(std::numeric_limits<double>::infinity()); }

void TokenDisplay::Deliver(double upTo) {
    // Arrivals may send new tokens (they never do today); take the due ones out before running them.
    std::stable_sort(inFlight.begin(), inFlight.end(), [](const Token& a, const Token& b) {
        return a.arrival < b.arrival || (a.arrival == b.arrival && a.order < b.order);
    });
    // The list is sorted, so the due tokens form its front part; one arriving exactly at upTo is
    // due.
    auto due = std::find_if(inFlight.begin(), inFlight.end(), [upTo](const Token& t) { return t.arrival > upTo; });
    std::vector<Token> arriving(std::make_move_iterator(inFlight.begin()), std::make_move_iterator(due));
    inFlight.erase(inFlight.begin(), due);
    for (auto& token : arriving) token.action();
}
