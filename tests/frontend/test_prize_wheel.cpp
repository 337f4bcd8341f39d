// The prize wheel: the one-time gift, a refused spin, what a spin pays and stores, where the wheel lands,
// the exchange, the seeded draw, and the pie drawn with layers that fill from twelve o'clock.

#include "../platform/EngineFixture.h"

#include "frontend/PrizeWheel.h"
#include "frontend/WheelPie.h"
#include "platform/scene/Registry.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// --- the pie ---------------------------------------------------------------------------------------------

/// The wedge seen at `x` (turns from twelve o'clock) once the layers are drawn in order.
int seenAt(const std::vector<PieLayer>& layers, float x) {
    // Each layer fills from twelve o'clock up to its amount and later ones cover earlier ones, so
    // the last layer reaching past x is the visible one. A result of -1 means that no layer covers
    // x.
    int w = -1;
    for (const PieLayer& l : layers)
        if (x < l.amount) w = l.wedge;
    return w;
}

/// The wedge that covers `x` on the wheel turned by `turn`, from the shares alone.
int expectedAt(const std::vector<float>& shares, float turn, float x) {
    // Takes the turn back out, and the floor below wraps the result into one turn, also when it is
    // negative. With turn 0.93 and x 0.03 this gives -0.9, then 0.1, which lies in a first wedge
    // of 0.15.
    float onWheel = x - turn;
    onWheel -= std::floor(onWheel);
    float start = 0;
    for (size_t k = 0; k < shares.size(); ++k) {
        if (onWheel < start + shares[k]) return int(k);
        start += shares[k];
    }
    // Reached when rounding leaves the sum of the shares slightly below a position close to 1; the
    // last wedge owns that remainder.
    return int(shares.size()) - 1;
}

TEST(WheelPie, TheLayersShowEveryWedgeWhereTheTurnedWheelHasIt) {
    const std::vector<float> shares{0.15f, 0.1f, 0.15f, 0.1f, 0.15f, 0.05f, 0.15f, 0.15f};
    // Covers no turn, turns within one round, more than three rounds and a backward turn, so the
    // wrapping is tested in both directions.
    for (float turn : {0.0f, 0.03f, 0.5f, 0.93f, 3.27f, -0.4f}) {
        std::vector<PieLayer> layers = pieLayers(shares, turn);
        // One layer more than there are wedges, because the wedge lying across twelve o'clock
        // shows at both ends of the circle. At turn 0.03 the last wedge runs from 0.88 to 1.03, so
        // it is seen from 0.88 to 1 and again from 0 to 0.03.
        ASSERT_EQ(layers.size(), shares.size() + 1);
        for (int i = 0; i < 200; ++i) {
            float x = (float(i) + 0.5f) / 200;
            bool onEdge = false;  // a sample right on a boundary may go either way
            for (float start : wedgeStarts(shares)) {
                float edge = turn + start - std::floor(turn + start);
                // A distance close to 1 also counts as near, since 0 and 1 are the same place on
                // the circle.
                onEdge = onEdge || std::fabs(edge - x) < 1e-3f || std::fabs(edge - x) > 1 - 1e-3f;
            }
            if (!onEdge)
                EXPECT_EQ(seenAt(layers, x), expectedAt(shares, turn, x)) << "turn " << turn << " at " << x;
        }
    }
}

TEST(WheelPie, ALandingTurnBringsTheChosenWedgeUnderThePointerAfterTheFullTurns) {
    const std::vector<float> shares{0.5f, 0.2f, 0.3f};
    for (float pointer : {0.0f, 0.75f})
        for (float from : {0.0f, 0.37f, 0.99f})
            for (int k = 0; k < 3; ++k)
                for (float at : {0.05f, 0.5f, 0.95f}) {
                    // The fourth argument is where the wheel stands now, and `at` is the place
                    // inside the wedge, from its start to its end. For wedge 1, at 0.5, from 0 and
                    // pointer 0, the aim is 0.5 + 0.1 = 0.6 on the wheel, so the turn must end in
                    // 0.4 and the result is 5.4.
                    float to = turnToLand(shares, k, at, from, 5, pointer);
                    // Five full turns plus less than one more: the wheel never goes backwards and
                    // never adds a needless round.
                    EXPECT_GE(to, from + 5);
                    EXPECT_LT(to, from + 6);
                    EXPECT_EQ(wedgeAtPointer(shares, to, pointer), k) << pointer << " " << from << " " << k;
                }
}

// --- the wheel -------------------------------------------------------------------------------------------

class WheelTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        Registry::get().resetSharedFields();
    }

    /// The wheel with the game's wedges (or those given), its panel closed, run to its first frame.
    PrizeWheel& build(std::vector<std::string> prizes = {"coins", "diamonds", "coins", "gems", "coins",
                                                         "diamonds", "coins", "gems"},
                      std::vector<int> amounts = {0, 1, 0, 3, 0, 2, 0, 5},
                      std::vector<float> odds = {0.15f, 0.1f, 0.15f, 0.1f, 0.15f, 0.05f, 0.15f, 0.15f}) {
        SceneObject* root = scene().createDetached("Wheel");
        wheel = root->addComponent<PrizeWheel>();
        wheel->prizes = std::move(prizes);
        wheel->amounts = std::move(amounts);
        wheel->odds = std::move(odds);
        // The landing checks pass 0.75f to wedgeAtPointer themselves, so a change here must be
        // made there too.
        wheel->pointerTurn = 0.75f;
        wheel->panel = scene().createDetached("Panel", root);
        wheel->panel->setActive(false);
        for (size_t k = 0; k < wheel->prizes.size(); ++k) {
            wheel->colors.push_back(Color{float(k) / 8, 0, 0, 1});
            wheel->labels.push_back(scene().createDetached("Label", wheel->panel)->addComponent<UIRect>());
        }
        // Runs one past the last wedge, because pieLayers() returns one layer more than there are
        // wedges and each needs an Image.
        for (size_t k = 0; k <= wheel->prizes.size(); ++k)
            wheel->pieces.push_back(scene().createDetached("Piece", wheel->panel)->addComponent<Image>());
        wheel->spinButton = scene().createDetached("Spin", wheel->panel)->addComponent<Button>();
        auto text = [&](const char* name) {
            return scene().createDetached(name, wheel->panel)->addComponent<Text>();
        };
        wheel->coinsText = text("Coins");
        wheel->diamondsText = text("Diamonds");
        wheel->gemsText = text("Gems");
        wheel->resultText = text("Result");
        wheel->ratesText = text("Rates");
        wheel->notice = scene().createDetached("Notice", wheel->panel);
        wheel->notice->setActive(false);
        wheel->noticeText = text("Notice Text");
        badge = scene().createDetached("Badge", root);
        // No field of the wheel points at the badge; the tag is what marks it out.
        badge->setTag("WheelGift");
        // An empty string means that the data was accepted. Checked before going live, so a
        // wrongly wired fixture shows up here and not as an odd failure later.
        EXPECT_EQ(wheel->validate(), "");
        scene().goLive({root});
        frames(1);
        return *wheel;
    }
    int coins() { return engine->settings().getInt("Coins"); }
    SettingsStore& settings() { return engine->settings(); }

    PrizeWheel* wheel = nullptr;
    SceneObject* badge = nullptr;
};

TEST_F(WheelTest, TheFirstOpeningGivesTwoThousandCoinsOnceForThisDataFolder) {
    build();
    EXPECT_TRUE(badge->activeSelf());
    wheel->Open();
    EXPECT_TRUE(wheel->panel->activeSelf());
    // Nothing was stored before, so the whole balance is the gift.
    EXPECT_EQ(coins(), 2000);
    EXPECT_EQ(settings().getInt("WheelGift"), 1);
    EXPECT_EQ(wheel->coinsText->text, "2000");
    EXPECT_EQ(wheel->resultText->text, "WELCOME GIFT: +2000 COINS");
    EXPECT_FALSE(badge->activeSelf());
    wheel->Close();
    // The second opening finds the stored "WheelGift" of 1 and must leave the balance alone.
    wheel->Open();
    EXPECT_EQ(coins(), 2000);
}

TEST_F(WheelTest, AWheelThatGaveItsGiftBeforeGivesNothingAgain) {
    // Stored before build(), so the badge is already hidden after the first frame, without the
    // panel being opened.
    settings().setInt("WheelGift", 1);
    settings().setInt("Coins", 40);
    build();
    EXPECT_FALSE(badge->activeSelf());
    wheel->Open();
    EXPECT_EQ(coins(), 40);
}

TEST_F(WheelTest, ASpinWithTooFewCoinsIsRefusedStoresNothingAndCostsNothing) {
    // Without this mark, opening the wheel would add 2000 coins and the spin would be affordable.
    settings().setInt("WheelGift", 1);
    // 249 is one coin short of the price, and -30 checks that a negative balance is refused and
    // left as it is.
    for (int stored : {249, -30}) {
        settings().setInt("Coins", stored);
        build();
        wheel->Open();
        wheel->Spin();
        EXPECT_FALSE(wheel->spinning);
        // -1 means that no wedge was drawn, so the refusal comes before the draw.
        EXPECT_EQ(wheel->lastSlice, -1);
        EXPECT_EQ(coins(), stored);
        EXPECT_EQ(settings().getInt("Diamonds"), 0);
        EXPECT_EQ(settings().getInt("Gems"), 0);
        EXPECT_TRUE(wheel->notice->activeSelf());
        EXPECT_EQ(wheel->noticeText->text, "Not enough coins: a spin costs 250");
        runFor(3.1);
        EXPECT_FALSE(wheel->notice->activeSelf());
        // Clears the scene for the next round's build(). The settings belong to the engine and
        // stay, which is why the coins are set anew each time.
        scene().teardown();
    }
}

TEST_F(WheelTest, ASpinPaysAndStoresItsPrizeAtOnceThenLandsOnIt) {
    settings().setInt("WheelGift", 1);
    settings().setInt("Coins", 3000);
    build();
    wheel->Open();
    // Twelve spins cost at most 12 x 250 = 3000, the starting balance, so each one can be paid for
    // even if no coins are won.
    for (int spin = 0; spin < 12; ++spin) {
        const int before = coins();
        const int diamonds = settings().getInt("Diamonds"), gems = settings().getInt("Gems");
        wheel->Spin();
        ASSERT_TRUE(wheel->spinning);
        ASSERT_GE(wheel->lastSlice, 0);
        const std::string& prize = wheel->prizes[size_t(wheel->lastSlice)];
        const int n = wheel->lastAmount;
        if (prize == "coins") {
            EXPECT_GE(n, 100);
            EXPECT_LE(n, 1499);
            // Price and prize are both in the store as soon as Spin() returns. From 3000 coins, a
            // win of 500 leaves 3250 stored, while the text shows 2750 until the wheel lands.
            EXPECT_EQ(coins(), before - 250 + n);
        } else {
            EXPECT_EQ(n, wheel->amounts[size_t(wheel->lastSlice)]);
            EXPECT_EQ(coins(), before - 250);
            EXPECT_EQ(settings().getInt("Diamonds"), diamonds + (prize == "diamonds" ? n : 0));
            EXPECT_EQ(settings().getInt("Gems"), gems + (prize == "gems" ? n : 0));
        }
        EXPECT_EQ(wheel->coinsText->text, std::to_string(before - 250))
            << "the win shows when the wheel lands";
        EXPECT_FALSE(wheel->spinButton->interactable);
        // A second draw or payment here would show up after the landing, where the result text is
        // compared with the amount saved from the first press.
        wheel->Spin();  // a press while it turns does nothing
        // Brackets the turning time: still spinning after 3.9 s, landed by 4.1 s.
        runFor(3.9);
        EXPECT_TRUE(wheel->spinning);
        runFor(0.2);
        ASSERT_FALSE(wheel->spinning);
        // Works the wedge out from the final angle, so the picture must agree with the prize that
        // was paid at the start.
        EXPECT_EQ(wedgeAtPointer(wheel->odds, wheel->angle, 0.75f), wheel->lastSlice);
        EXPECT_EQ(wheel->coinsText->text, std::to_string(coins()));
        // Compares only the plus sign and the number, leaving the wording after them free.
        EXPECT_EQ(wheel->resultText->text.substr(0, 1 + std::to_string(n).size()), "+" + std::to_string(n));
        EXPECT_TRUE(wheel->spinButton->interactable);
    }
}

TEST_F(WheelTest, ClosingWhileTheWheelTurnsLandsItAtOnceAndBringsBackWhatItCoveredMeanwhile) {
    settings().setInt("Coins", 250);
    build();
    SceneObject* garage = scene().createObject("Garage");
    // The wheel hides the object it is given and must remember it, because Close() takes no
    // argument and still has to show it again.
    wheel->OpenFrom(garage);
    EXPECT_FALSE(garage->activeSelf());
    wheel->Spin();
    frames(5);
    wheel->Close();
    EXPECT_FALSE(wheel->spinning);
    EXPECT_EQ(wedgeAtPointer(wheel->odds, wheel->angle, 0.75f), wheel->lastSlice);
    EXPECT_FALSE(wheel->panel->activeSelf());
    EXPECT_TRUE(garage->activeSelf());
}

TEST_F(WheelTest, TheOddsAreTheWedgesSharesAndCoinPrizesCoverTheirWholeRange) {
    settings().setInt("WheelGift", 1);
    // Enough for 4000 spins at 250, and low enough that 4000 wins of 1499, about 6 million, keep
    // the balance within an int.
    settings().setInt("Coins", 2000000000);
    build();
    std::map<int, int> hits;
    // Each starts beyond the opposite end of the prize range, so the first coin prize replaces
    // both.
    int lo = 10000, hi = 0;
    const int spins = 4000;
    for (int i = 0; i < spins; ++i) {
        wheel->Spin();
        wheel->Close();  // lands at once
        ++hits[wheel->lastSlice];
        if (wheel->prizes[size_t(wheel->lastSlice)] == "coins") {
            lo = std::min(lo, wheel->lastAmount);
            hi = std::max(hi, wheel->lastAmount);
        }
    }
    // For a share of 0.15 the standard error over 4000 spins is about 0.0056, so a tolerance of
    // 0.025 is more than four times that. A wedge that was never hit reads as 0 from the map and
    // fails.
    for (size_t k = 0; k < wheel->odds.size(); ++k)
        EXPECT_NEAR(double(hits[int(k)]) / spins, wheel->odds[k], 0.025) << "wedge " << k;
    // The four coin wedges hold 0.6 of the wheel, so about 2400 spins pay coins. That is enough to
    // expect a value among the eleven lowest and the eleven highest of the 1400 possible ones.
    EXPECT_LE(lo, 110);
    EXPECT_GE(lo, 100);
    EXPECT_GE(hi, 1489);
    EXPECT_LE(hi, 1499);
}

TEST_F(WheelTest, TheSameSeedDrawsTheSameSpins) {
    auto draws = [&] {
        // Destroys the old engine first; otherwise the new one would be constructed while the old
        // one still exists.
        engine.reset();
        engine = std::make_unique<Engine>(EngineOptions{.seed = 7});
        // SetUp() runs once per test, but this lambda builds two engines, so the shared fields are
        // reset for each of them.
        Registry::get().resetSharedFields();
        settings().setInt("Coins", 5000);
        build();
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) {
            wheel->Spin();
            wheel->Close();
            // Packs wedge and amount into one number. Amounts stay below 10000, so wedge 3 with 3
            // gems becomes 30003 and cannot be confused with another pair.
            out.push_back(wheel->lastSlice * 10000 + wheel->lastAmount);
        }
        return out;
    };
    EXPECT_EQ(draws(), draws());
}

TEST_F(WheelTest, DiamondsAndGemsExchangeIntoCoinsAtTheRatesShown) {
    settings().setInt("WheelGift", 1);
    settings().setInt("Coins", 100);
    settings().setInt("Diamonds", 3);
    settings().setInt("Gems", -2);  // a damaged store has none
    build();
    EXPECT_EQ(wheel->ratesText->text, "1 DIAMOND = 2000 COINS     1 GEM = 400 COINS");
    wheel->Open();
    EXPECT_EQ(wheel->diamondsText->text, "3");
    // The text shows 0 for the stored -2, while the store keeps its value, as the check after the
    // refused exchange confirms.
    EXPECT_EQ(wheel->gemsText->text, "0");
    wheel->ExchangeDiamonds();
    EXPECT_EQ(settings().getInt("Diamonds"), 0);
    // Takes the whole stock at once: 3 x 2000 + 100 = 6100.
    EXPECT_EQ(coins(), 6100);
    EXPECT_EQ(wheel->coinsText->text, "6100");
    EXPECT_EQ(wheel->resultText->text, "+6000 COINS");
    wheel->ExchangeGems();
    EXPECT_EQ(coins(), 6100);
    EXPECT_EQ(settings().getInt("Gems"), -2);
    EXPECT_EQ(wheel->noticeText->text, "No gems to exchange yet: win some on the wheel");
    settings().setInt("Gems", 5);
    wheel->ExchangeGems();
    // 5 x 400 = 2000 on top of 6100, which also shows that the earlier refusal does not block a
    // later exchange.
    EXPECT_EQ(coins(), 8100);
    EXPECT_EQ(settings().getInt("Gems"), 0);
}

// Wedge data with one rule broken, and the exact message that validate() must return for it.
struct BadWheel {
    std::vector<std::string> prizes;
    std::vector<int> amounts;
    std::vector<float> odds;
    const char* message;
};

class WheelData : public WheelTest, public ::testing::WithParamInterface<BadWheel> {};

TEST_P(WheelData, BadWedgesAreRefusedAtLoadWithWhatIsWrong) {
    // A bare wheel outside any scene: validate() is called directly, so no frame or engine work
    // takes part in the result.
    PrizeWheel w;
    w.prizes = GetParam().prizes;
    w.amounts = GetParam().amounts;
    w.odds = GetParam().odds;
    // Colors, labels and pieces are sized to match the prizes, so the fault in each row comes from
    // its own three lists. The labels and pieces hold null pointers, since only their number is
    // set.
    w.colors.resize(w.prizes.size());
    w.labels.resize(w.prizes.size());
    w.pieces.resize(w.prizes.size() + 1);
    EXPECT_EQ(w.validate(), GetParam().message);
}

// Each row must pass the checks on the others' faults to get its own message. The zero-share row,
// for example, still sums to exactly 1, so it cannot be refused for its sum.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelData,
    ::testing::Values(
        BadWheel{{}, {}, {}, "field 'prizes': the wheel needs at least one wedge"},
        BadWheel{{"coins", "rubies"},
                 {0, 1},
                 {0.5f, 0.5f},
                 "field 'prizes': \"rubies\" is not \"coins\", \"diamonds\" or \"gems\""},
        BadWheel{{"coins", "gems"}, {0, 1}, {0.5f, 0.4f}, "field 'odds': the shares sum to 0.900000, not 1"},
        BadWheel{{"coins", "gems"}, {0, 1}, {1.0f, 0.0f}, "field 'odds': every wedge needs a share above 0"},
        BadWheel{{"coins", "gems"},
                 {0},
                 {0.5f, 0.5f},
                 "fields 'amounts', 'odds', 'colors' and 'labels' need one entry per wedge (2)"}));

}  // namespace
}  // namespace nr::test
