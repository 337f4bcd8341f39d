/*
 * Runs a wheel whose result is settled before it turns: Spin takes the cost, draws a wedge, stores
 * the prize and works out the final angle, and update merely animates towards it until land
 * finishes the spin. Until then the prize is held back from the counters, so the labels do not
 * give it away. Opening may first grant the one-time gift, and closing lands a running spin.
 * Exchanges empty a stored count into coins and are ignored while the wheel turns. Layers and
 * captions are both placed from the odds and the current angle.
 */
#include "frontend/PrizeWheel.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/WheelPie.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace nr {

namespace {

// The null result steers Spin twice: it makes the amount a random draw and sends the prize to the
// coin balance instead of a counter.
const keys::Key* keyOf(const std::string& prize) {
    if (prize == "diamonds") return &keys::Diamonds;
    if (prize == "gems") return &keys::Gems;
    return nullptr;  // coins
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string prizeText(const std::string& prize, int n) {
    if (prize == "diamonds") return "+" + plural(n, "DIAMOND", "DIAMONDS");
    if (prize == "gems") return "+" + plural(n, "GEM", "GEMS");
    return "+" + plural(n, "COIN", "COINS");
}

// Adds to a count of the store that only the wheel writes, within 0..INT_MAX whatever it held.
void addTo(const keys::Key& key, int n) {
    // The sum is formed in 64 bits, so INT_MAX plus 5 stays at INT_MAX instead of overflowing, and
    // a negative stored count starts from 0.
    int64_t next = std::clamp<int64_t>(int64_t(std::max(0, keys::read(key))) + n, 0, INT_MAX);
    keys::write(key, int(next));
}

}  // namespace

// Returns the first problem found as text, or an empty string when the setup can be used. The
// per-wedge lists must match in length because Spin and drawWedge use one index across them.
std::string PrizeWheel::validate() const {
    const size_t n = prizes.size();
    if (n == 0) return "field 'prizes': the wheel needs at least one wedge";
    for (const std::string& p : prizes)
        if (p != "coins" && p != "diamonds" && p != "gems")
            return "field 'prizes': \"" + p + "\" is not \"coins\", \"diamonds\" or \"gems\"";
    if (amounts.size() != n || odds.size() != n || colors.size() != n || labels.size() != n)
        return "fields 'amounts', 'odds', 'colors' and 'labels' need one entry per wedge (" +
               std::to_string(n) + ")";
    if (pieces.size() != n + 1)
        return "field 'pieces': one more picture than wedges (" + std::to_string(n + 1) + ")";
    float sum = 0;
    for (float o : odds) {
        // Written as a negation so that NaN is refused too.
        if (!(o > 0)) return "field 'odds': every wedge needs a share above 0";
        sum += o;
    }
    // Float shares rarely add up to exactly 1, so a difference up to 0.001 passes; drawWedge
    // scales by the real sum to match.
    if (std::fabs(sum - 1) > 1e-3f)
        return "field 'odds': the shares sum to " + std::to_string(sum) + ", not 1";
    if (coinPrizeMin < 0 || coinPrizeMin > coinPrizeMax)
        return "field 'coinPrizeMin': must be 0..coinPrizeMax";
    if (spinCost < 0 || diamondRate < 0 || gemRate < 0 || firstRunGift < 0)
        return "fields 'spinCost', 'diamondRate', 'gemRate' and 'firstRunGift' must not be negative";
    return {};
}

void PrizeWheel::start() {
    layout();
    showCounters(keys::coinBalance());
    setText(ratesText, "ratesText",
            "1 DIAMOND = " + std::to_string(diamondRate) + " COINS     1 GEM = " + std::to_string(gemRate) +
                " COINS");
    // Badges are found while they are shown, as the scene starts; the wheel hides them later.
    if (!giftTag.empty()) {
        const std::vector<SceneObject*> found = object()->scene()->findAllWithTag(giftTag);
        badges_.assign(found.begin(), found.end());
    }
    showGiftBadges(keys::read(keys::WheelGift) == 0);
}

void PrizeWheel::showGiftBadges(bool shown) {
    for (SceneObject* b : badges_)
        if (alive(b)) b->setActive(shown);
}

// --- opening and closing -------------------------------------------------------------------------------

void PrizeWheel::Open() {
    setActiveRef(panel, true, *this, "panel");
    grantGift();
    // Read after the gift, so the labels include it.
    showCounters(keys::coinBalance());
}

void PrizeWheel::OpenFrom(SceneObject* from) {
    returnTo_ = from;
    Open();
    if (alive(from)) from->setActive(false);
}

void PrizeWheel::Close() {
    // Landing first settles the angle, the held-back prize and the spin button, so the next
    // opening does not find a half-finished spin.
    if (spinning) land();
    setActiveRef(panel, false, *this, "panel");
    if (alive(returnTo_)) returnTo_->setActive(true);
    // Forgotten here, or a later plain Open and Close would bring this object back again.
    returnTo_ = nullptr;
}

void PrizeWheel::grantGift() {
    // Any mark other than 0 counts as given.
    if (keys::read(keys::WheelGift) != 0) return;
    // The mark first: a gift interrupted between the two writes is lost rather than given twice.
    keys::write(keys::WheelGift, 1);
    keys::addCoins(firstRunGift);
    setText(resultText, "resultText", "WELCOME GIFT: +" + std::to_string(firstRunGift) + " COINS");
    showGiftBadges(false);
    play(winClip);
}

// --- spinning ------------------------------------------------------------------------------------------

int PrizeWheel::drawWedge() {
    const float sum = std::accumulate(odds.begin(), odds.end(), 0.0f);
    // Walks the wedges, taking each share off r until r falls inside one. With odds 0.5, 0.3, 0.2
    // and r = 0.6, wedge 0 is passed, r becomes 0.1, and that is below 0.3, so wedge 1 is drawn.
    float r = Engine::current().randomRange(0.0f, 1.0f) * sum;
    for (size_t k = 0; k < odds.size(); ++k) {
        if (r < odds[k]) return int(k);
        r -= odds[k];
    }
    // Reached when r equals the sum or rounding leaves a remainder; the last wedge takes it.
    return int(odds.size()) - 1;
}

void PrizeWheel::Spin() {
    if (spinning || prizes.empty()) return;
    if (keys::coinBalance() < spinCost) {
        showNotice("Not enough coins: a spin costs " + std::to_string(spinCost));
        return;
    }
    keys::addCoins(-spinCost);  // paid first, then the prize is stored
    Engine& e = Engine::current();
    const int k = drawWedge();
    const std::string& prize = prizes[size_t(k)];
    const int n = keyOf(prize) ? amounts[size_t(k)] : e.randomRange(coinPrizeMin, coinPrizeMax + 1);
    if (const keys::Key* key = keyOf(prize))
        addTo(*key, n);
    else
        keys::addCoins(n);
    lastSlice = k;
    lastAmount = n;
    // Tells showCounters what to hold back. From 1000 coins, a spin costing 250 that wins 400
    // stores 1150, but the label reads 750 until land clears these two fields.
    pendingPrize_ = prize;
    pendingAmount_ = n;

    from_ = angle;
    // The target comes from the wedge already drawn, so the animation cannot change the prize.
    to_ = turnToLand(odds, k, e.randomRange(0.15f, 0.85f), angle, spinTurns, pointerTurn);
    elapsed_ = 0;
    spinning = true;
    // Set to the starting wedge, so a tick sounds on a change of wedge and not merely because a
    // spin began.
    underPointer_ = wedgeAtPointer(odds, angle, pointerTurn);
    if (spinButton) spinButton->interactable = false;
    setText(resultText, "resultText", "");
    showCounters(keys::coinBalance());
}

void PrizeWheel::update() {
    if (!spinning) return;
    elapsed_ += gameTime().deltaTime();
    // A duration of 0 or less lands on the first update and avoids the division.
    const float u = spinSeconds > 0 ? std::min(1.0f, elapsed_ / spinSeconds) : 1.0f;
    // Fast start, slow finish: halfway through the time, u = 0.5 gives 1 - 0.125 = 0.875 of the
    // turn.
    const float eased = 1 - (1 - u) * (1 - u) * (1 - u);
    angle = from_ + (to_ - from_) * eased;
    layout();
    // Compared once per frame, so a frame that sweeps past several wedges ticks at most once.
    int under = wedgeAtPointer(odds, angle, pointerTurn);
    if (under != underPointer_) {
        underPointer_ = under;
        play(tickClip);
    }
    if (u >= 1) land();
}

void PrizeWheel::land() {
    // Drops the whole turns, so 5.3 becomes 0.3 and the angle does not grow from spin to spin.
    angle = to_ - std::floor(to_);
    spinning = false;
    layout();
    // Cleared before the counters are refreshed, otherwise the labels would still hold the prize
    // back.
    pendingPrize_.clear();
    pendingAmount_ = 0;
    showCounters(keys::coinBalance());
    if (lastSlice >= 0) setText(resultText, "resultText", prizeText(prizes[size_t(lastSlice)], lastAmount));
    if (spinButton) spinButton->interactable = true;
    play(winClip);
}

// --- exchange ------------------------------------------------------------------------------------------

void PrizeWheel::ExchangeDiamonds() {
    exchange("diamonds");
}

void PrizeWheel::ExchangeGems() {
    exchange("gems");
}

void PrizeWheel::exchange(const char* what) {
    // During a spin the stored count already contains the prize the labels hide, and an exchange
    // would cash it in early.
    if (spinning) return;
    // Needs a name that keyOf knows; "coins" would give null here. The two callers pass "diamonds"
    // and "gems".
    const keys::Key& key = *keyOf(what);
    // Comparing addresses works because keyOf returns the address of the key object itself.
    const int rate = &key == &keys::Diamonds ? diamondRate : gemRate;
    const int count = std::max(0, keys::read(key));
    if (count == 0) {
        showNotice(std::string("No ") + what + " to exchange yet: win some on the wheel");
        return;
    }
    // Multiplied in 64 bits and then capped: 2,000,000 diamonds at 2000 make 4,000,000,000, which
    // is paid as INT_MAX.
    const int64_t coins = std::min<int64_t>(int64_t(count) * rate, INT_MAX);
    keys::write(key, 0);  // taken first, then paid
    keys::addCoins(int(coins));
    setText(resultText, "resultText", "+" + std::to_string(coins) + " COINS");
    showCounters(keys::coinBalance());
    play(winClip);
}

// --- display -------------------------------------------------------------------------------------------

void PrizeWheel::layout() {
    if (pieces.size() != prizes.size() + 1) return;  // refused at load; a wheel built in code may lack them
    std::vector<PieLayer> layers = pieLayers(odds, angle);
    for (size_t i = 0; i < layers.size(); ++i) {
        Image* img = pieces[i];
        if (!img) continue;
        img->filled = true;
        img->fillMethod = FillMethod::Radial360;
        img->setFillAmount(layers[i].amount);
        // The colour follows the wedge the layer names, not the layer's own index, as there is one
        // more layer than wedges.
        if (size_t(layers[i].wedge) < colors.size()) img->color = colors[size_t(layers[i].wedge)];
    }
    for (size_t k = 0; k < labels.size() && k < odds.size(); ++k) {
        if (!labels[k]) continue;
        // Turns become radians clockwise from twelve o'clock, hence sine for x and cosine for y: a
        // middle at 0.25 puts the caption at (labelRadius, 0), three o'clock.
        const float a = wedgeMiddle(odds, int(k), angle) * 2 * kPi;
        labels[k]->anchoredPosition = {labelRadius * std::sin(a), labelRadius * std::cos(a)};
    }
}

void PrizeWheel::showCounters(int coins) {
    auto shown = [&](const char* prize, int stored) {
        return std::to_string(std::max(0, stored - (pendingPrize_ == prize ? pendingAmount_ : 0)));
    };
    setText(coinsText, "coinsText", shown("coins", coins));
    setText(diamondsText, "diamondsText", shown("diamonds", keys::read(keys::Diamonds)));
    setText(gemsText, "gemsText", shown("gems", keys::read(keys::Gems)));
}

void PrizeWheel::showNotice(const std::string& text) {
    setText(noticeText, "noticeText", text);
    setActiveRef(notice, true, *this, "notice");
    // Restarts the wait: a second refusal 2 s after the first stays up for its full 3 s instead of
    // vanishing after 1.
    cancelInvoke("hideNotice");
    invoke("hideNotice", kNoticeSeconds);
}

void PrizeWheel::hideNotice() {
    setActiveRef(notice, false, *this, "notice");
}

void PrizeWheel::setText(Text* t, const char* field, const std::string& s) {
    if (Text* x = required(t, *this, field)) x->text = s;
}

void PrizeWheel::play(const std::string& clip) {
    // The sound source is optional; without one the wheel runs silently.
    if (sound) sound->playOneShot(clip);
}

}  // namespace nr

using nr::PrizeWheel;

NR_REGISTER(PrizeWheel, c) {
    c.field("panel", &PrizeWheel::panel);
    c.field("prizes", &PrizeWheel::prizes);
    c.field("amounts", &PrizeWheel::amounts);
    c.field("odds", &PrizeWheel::odds);
    c.field("colors", &PrizeWheel::colors);
    c.field("pieces", &PrizeWheel::pieces);
    c.field("labels", &PrizeWheel::labels);
    c.field("labelRadius", &PrizeWheel::labelRadius);
    c.field("pointerTurn", &PrizeWheel::pointerTurn);
    c.field("spinCost", &PrizeWheel::spinCost);
    c.field("firstRunGift", &PrizeWheel::firstRunGift);
    c.field("coinPrizeMin", &PrizeWheel::coinPrizeMin);
    c.field("coinPrizeMax", &PrizeWheel::coinPrizeMax);
    c.field("diamondRate", &PrizeWheel::diamondRate);
    c.field("gemRate", &PrizeWheel::gemRate);
    c.field("spinSeconds", &PrizeWheel::spinSeconds);
    c.field("spinTurns", &PrizeWheel::spinTurns);
    c.field("spinButton", &PrizeWheel::spinButton);
    c.field("coinsText", &PrizeWheel::coinsText);
    c.field("diamondsText", &PrizeWheel::diamondsText);
    c.field("gemsText", &PrizeWheel::gemsText);
    c.field("resultText", &PrizeWheel::resultText);
    c.field("ratesText", &PrizeWheel::ratesText);
    c.field("notice", &PrizeWheel::notice);
    c.field("noticeText", &PrizeWheel::noticeText);
    c.field("giftTag", &PrizeWheel::giftTag);
    c.field("sound", &PrizeWheel::sound);
    c.field("tickClip", &PrizeWheel::tickClip);
    c.field("winClip", &PrizeWheel::winClip);
    c.field("angle", &PrizeWheel::angle);
    c.field("spinning", &PrizeWheel::spinning);
    c.field("lastSlice", &PrizeWheel::lastSlice);
    c.field("lastAmount", &PrizeWheel::lastAmount);
    c.op("Open", &PrizeWheel::Open);
    c.op("OpenFrom", &PrizeWheel::OpenFrom);
    c.op("Close", &PrizeWheel::Close);
    c.op("Spin", &PrizeWheel::Spin);
    c.op("ExchangeDiamonds", &PrizeWheel::ExchangeDiamonds);
    c.op("ExchangeGems", &PrizeWheel::ExchangeGems);
    // showNotice schedules this operation by its name as text, so the two spellings must stay the
    // same.
    c.op("hideNotice", &PrizeWheel::hideNotice);
}
