#pragma once
// A stand-in for the battle interface: counts the refreshes and delivers production tokens without drawing
// them. With `immediate` every token arrives inside DisplayBonus; otherwise token i arrives i x 0.15 s + 0.4 s
// after the call on the game clock, in that order, as the flying tokens do.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "model/BattleDisplay.h"

class TokenDisplay : public engine::Component, public BattleDisplay {
public:
    const char* TypeName() const override { return "TokenDisplay"; }

    static constexpr double kTokenInterval = 0.15;
    static constexpr double kFlightTime = 0.4;

    struct Bonus {
        EResourceType resourceDisplayed;
        int amount;
        glm::vec3 from;
        EResourceType targetResource;
    };

    void UpdateData(const PlayData& playData) override;
    void DisplayBonus(EResourceType resourceDisplayed, int amount, glm::vec3 from, EResourceType targetResource,
                      std::function<void()> onCompleteCallback) override;

    // Delivers every token still in flight, in arrival order.
    void Flush();
    int TokensInFlight() const { return static_cast<int>(inFlight.size()); }

    bool immediate = false;
    int refreshes = 0;
    std::vector<Bonus> bonuses;

protected:
    void Update() override;

private:
    struct Token {
        double arrival;
        long long order;
        std::function<void()> action;
    };
    void Deliver(double upTo);

    std::vector<Token> inFlight;
    long long sent = 0;
};
