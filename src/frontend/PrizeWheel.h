#pragma once
// The prize wheel, where coins come from: a one-time gift of coins the first time it opens (remembered
// in the store, so never twice for one data folder), spins that cost coins and land on a wedge of coins
// (a uniform amount), diamonds or gems, each wedge as wide as its odds, and an exchange of diamonds and
// gems into coins at the rates the screen shows. Every draw comes from the engine's seeded random
// source. A spin pays first and stores its prize at once; the wheel then turns for a few seconds,
// ticking past each wedge, and lands on the prize it drew.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>
#include <vector>

namespace nr {

class AudioSource;
class Button;
class Image;
class Text;
class UIRect;

class PrizeWheel : public Behaviour {
  public:
    /// The wheel's screen, shown by Open and hidden by Close.
    SceneObject* panel = nullptr;
    /// Per wedge, clockwise from twelve o'clock: "coins", "diamonds" or "gems"; how many (a coin wedge
    /// draws its amount instead); its share of the wheel, which is its odds (the shares sum to 1); its
    /// colour.
    std::vector<std::string> prizes;
    std::vector<int> amounts;
    std::vector<float> odds;
    std::vector<Color> colors;
    /// One more round-filled picture than there are wedges: the layers that draw them, first at the back.
    std::vector<Image*> pieces;
    /// Per wedge, its caption, kept upright at the wedge's middle, `labelRadius` from the hub.
    std::vector<UIRect*> labels;
    float labelRadius = 300;
    /// Where the pointer stands, in turns clockwise from twelve o'clock (0.75: nine o'clock).
    float pointerTurn = 0;

    int spinCost = 250;
    int firstRunGift = 2000;
    int coinPrizeMin = 100;
    int coinPrizeMax = 1499;
    /// Coins for one diamond, for one gem.
    int diamondRate = 2000;
    int gemRate = 400;
    float spinSeconds = 4;
    int spinTurns = 5;

    Button* spinButton = nullptr;
    Text* coinsText = nullptr;
    Text* diamondsText = nullptr;
    Text* gemsText = nullptr;
    /// What the last spin (or the gift) gave.
    Text* resultText = nullptr;
    /// The exchange rates, written from the two rates.
    Text* ratesText = nullptr;
    /// A refusal, shown for 3 s.
    SceneObject* notice = nullptr;
    Text* noticeText = nullptr;
    /// Objects of the scene with this tag (badges on the buttons that open the wheel) are shown while
    /// the gift is still to be had.
    std::string giftTag = "WheelGift";
    AudioSource* sound = nullptr;
    std::string tickClip = "click";
    std::string winClip = "coin";

    // readable state
    /// The wheel's turn, in turns clockwise.
    float angle = 0;
    bool spinning = false;
    /// The wedge and the amount of the last spin; -1 before any.
    int lastSlice = -1;
    int lastAmount = 0;

    static constexpr float kNoticeSeconds = 3;

    std::string validate() const override;
    void start() override;
    void update() override;

    /// Shows the wheel (and gives the first-run gift).
    void Open();
    /// Shows the wheel in place of `from`, which comes back when the wheel closes.
    void OpenFrom(SceneObject* from);
    /// Hides the wheel; a spin still turning lands at once.
    void Close();
    /// Pays for a spin and turns the wheel; refused, with the notice, when the balance is short.
    void Spin();
    /// Every diamond (every gem) into coins.
    void ExchangeDiamonds();
    void ExchangeGems();
    void hideNotice();

  private:
    void grantGift();
    int drawWedge();
    void exchange(const char* what);
    void layout();
    void land();
    void showCounters(int coins);
    void showNotice(const std::string& text);
    void setText(Text* t, const char* field, const std::string& s);
    void play(const std::string& clip);

    void showGiftBadges(bool shown);

    // Found in the scene or handed over by a button: they may be destroyed while the wheel lives on.
    std::vector<Weak<SceneObject>> badges_;
    Weak<SceneObject> returnTo_;
    float from_ = 0, to_ = 0, elapsed_ = 0;
    int underPointer_ = -1;
    // The prize not yet counted on the labels while the wheel turns: of which kind, how many.
    std::string pendingPrize_;
    int pendingAmount_ = 0;
};

}  // namespace nr
