/*
 * Runs a shop screen in which one index picks the model shown, the state of the buttons and the
 * item to buy. Ownership and coins live in stored keys, and the table supplies what differs
 * between garages. Button handlers either change the index at once or start a delayed step, after
 * which the buttons are refreshed from ownership. Selecting shows a loading panel, preloads the
 * scene and schedules the switch, while a separate routine moves the bar.
 */
#include "frontend/Garage.h"

#include "core/SceneRefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace nr {

// Item 0 is free and needs no key. Anything outside the table, or a row without a key, counts as
// not owned, and a key must read exactly 1.
bool Garage::owned(int item) const {
    if (item == 0) return true;
    if (item < 0 || size_t(item) >= table_.items.size()) return false;
    const keys::Key* key = table_.items[size_t(item)].key;
    return key && keys::read(*key) == 1;
}

bool Garage::everythingOwned() {
    for (const keys::Key* k : {&keys::Charactor1, &keys::Charactor2, &keys::Charactor3, &keys::Car1,
                               &keys::Car2, &keys::Bike1, &keys::Bike2})
        if (keys::read(*k) != 1) return false;
    return true;
}

// --- lifecycle -----------------------------------------------------------------------------------------

void Garage::keepIndexInList() {
    // The index may come from an earlier scene, so it is fitted to this model list before use; a
    // negative result leaves it unchanged.
    int i = clampStoredIndex(index_, int(models.size()), *this, table_.modelsField, table_.indexField);
    if (i >= 0) index_ = i;
}

void Garage::onEnable() {
    keepIndexInList();
    if (table_.holderOnEnable) setActiveRef(holder, true, *this, table_.holderField);
    showModel(index_, true);
    // The state always follows the item shown, so a locked item never comes back with its select
    // button, and the balance is read again: it may have grown on the prize wheel meanwhile.
    check();
    writeCash(table_.cashOnFirstFrame);
}

void Garage::start() {
    if (table_.holderOnFirstFrame) setActiveRef(holder, true, *this, table_.holderField);
    writeCash(table_.cashOnFirstFrame);
    if (table_.modelOnFirstFrame) showModel(index_, true);
}

void Garage::onDisable() {
    if (table_.holderOffOnDisable) setActiveRef(holder, false, *this, table_.holderField);
    showModel(index_, false);
}

// --- display -------------------------------------------------------------------------------------------

void Garage::showModel(int i, bool shown) {
    setActiveAt(models, i, shown, *this, table_.modelsField);
}

void Garage::hideAllModels() {
    for (SceneObject* m : models)
        if (alive(m)) m->setActive(false);
}

void Garage::showOwned() {
    setActiveRef(buyButton, false, *this, table_.buyField);
    // With this table option, an active temporary select button keeps the normal one from being
    // switched on.
    if (!table_.selectYieldsToTemp || !alive(tempSelectButton) || !tempSelectButton->activeSelf())
        setActiveRef(selectButton, true, *this, "Selectbtn");
    setActiveRef(lockImage, false, *this, "LockImage");
    if (Text* t = required(cashRequired, *this, "CashRequired")) t->text.clear();
}

void Garage::showLocked(int item) {
    setActiveRef(buyButton, true, *this, table_.buyField);
    setActiveRef(selectButton, false, *this, "Selectbtn");
    setActiveRef(lockImage, true, *this, "LockImage");
    // Only rows from 1 up carry a price to show; for other indices the text stays as it was.
    if (item >= 1 && size_t(item) < table_.items.size())
        if (Text* t = required(cashRequired, *this, "CashRequired"))
            t->text = std::string(table_.items[size_t(item)].priceText);
}

void Garage::check() {
    if (owned(index_))
        showOwned();
    else
        showLocked(index_);
}

// Differs from check() for an index beyond the table: with 3 rows, index 3 is shown as owned here
// but as locked there.
void Garage::refreshForSelect() {
    bool inTable = index_ >= 0 && size_t(index_) < table_.items.size();
    if (inTable && !owned(index_))
        showLocked(index_);
    else
        showOwned();
}

void Garage::writeCash(std::string_view prefix) {
    if (Text* t = required(cash, *this, "cash"))
        t->text = std::string(prefix) + std::to_string(keys::coinBalance());
}

void Garage::textoff() {
    setActiveRef(purchasedText, false, *this, "PurchasedText");
    setActiveRef(lowCashText, false, *this, "LowCashText");
}

void Garage::click() {
    SceneObject* o = object()->scene()->find("ButtonClickSound", true);
    AudioSource* s = o ? o->getComponent<AudioSource>() : nullptr;
    if (s)
        s->play();
    else
        logError("{}: the scene has no object \"ButtonClickSound\" with an AudioSource", describe(*this));
}

// --- the carousel ------------------------------------------------------------------------------------

void Garage::wrapTo(int i, std::string_view line) {
    // Hiding every model clears the old one whichever it was. The index must be set before
    // check(), which reads it.
    hideAllModels();
    showModel(i, true);
    index_ = i;
    if (i == 0) showOwned();
    logInfo("{}{}", line, i);
    check();
}

void Garage::NextModleBtn() {
    if (alive(purchasedText) && purchasedText->activeSelf()) purchasedText->setActive(false);
    if (index_ < lastModel())
        startCoroutine(table_.nextRoutine);
    else
        wrapTo(0, table_.nextLine);
    click();
}

Routine Garage::stepForward() {
    // With three models, two quick presses at index 1 both start a step. The first moves to 2; the
    // second then finds the end and wraps to 0.
    co_await wait(kStepWait);
    // Tested again: an earlier step may have moved on while this one waited.
    if (index_ >= lastModel()) {
        wrapTo(0, table_.nextLine);
        co_return;
    }
    showModel(index_, false);
    ++index_;
    showModel(index_, true);
    check();
    logInfo("{}{}", table_.nextLine, index_);
}

void Garage::PreviousModleBtn() {
    if (alive(purchasedText) && purchasedText->activeSelf()) purchasedText->setActive(false);
    if (index_ > 0)
        startCoroutine(table_.previousRoutine);
    else
        wrapTo(std::min(table_.backFromFirst, lastModel()), table_.previousLine);
    click();
}

Routine Garage::stepBack() {
    // The old model goes before the wait, unlike in stepForward(), so the stand is empty for that
    // moment.
    showModel(index_, false);
    co_await wait(kStepWait);
    if (index_ <= 0 || index_ > lastModel()) {
        // The target is held within the list: with backFromFirst 2 and only two models it becomes
        // 1.
        wrapTo(std::clamp(table_.backFromFirst, 0, std::max(0, lastModel())), table_.previousLine);
        co_return;
    }
    --index_;
    showModel(index_, true);
    check();
    if (index_ == 0) showOwned();
    logInfo("{}{}", table_.previousLine, index_);
}

void Garage::selectItem(int n) {
    if (n < 0 || n > lastModel()) {
        // Binding an index that has no model is scene data the garage cannot show or hand to the mission.
        logError("{}: a direct pick of item {} is outside {} ({} elements); nothing changes", describe(*this),
                 n, table_.modelsField, models.size());
        click();
        return;
    }
    // A direct pick changes the index and the buttons but swaps no models. An owned item above
    // directPickOwnedMax leaves the buttons as they are.
    index_ = n;
    bool inTable = size_t(n) < table_.items.size();
    if (n == 0)
        showOwned();
    else if (inTable && !owned(n))
        showLocked(n);
    else if (inTable && n <= table_.directPickOwnedMax)
        showOwned();
    click();
}

// --- buying --------------------------------------------------------------------------------------------

void Garage::buy() {
    const int item = index_;
    // The price is read only once the row is known to exist. A balance equal to the price is
    // enough: 15000 coins buy a 15000 item and leave 0.
    const bool buyable = item >= 1 && size_t(item) < table_.items.size() && table_.items[size_t(item)].key;
    if (!buyable || keys::coinBalance() < table_.items[size_t(item)].price) {
        setActiveRef(lowCashText, true, *this, "LowCashText");
        invoke("textoff", kNoticeSeconds);
        click();
        return;
    }
    const GarageItem& row = table_.items[size_t(item)];
    keys::addCoins(-row.price);  // the balance first, then the key
    keys::write(*row.key, 1);
    writeCash(row.cashAfterPurchase);
    setActiveRef(buyButton, false, *this, table_.buyField);
    setActiveRef(purchasedText, true, *this, "PurchasedText");
    if (!table_.selectYieldsToTemp || !alive(tempSelectButton) || !tempSelectButton->activeSelf())
        setActiveRef(selectButton, true, *this, "Selectbtn");
    setActiveRef(lockImage, false, *this, "LockImage");
    if (Text* t = required(cashRequired, *this, "CashRequired")) t->text.clear();
    invoke("textoff", kNoticeSeconds);
    click();
}

// --- starting the game -------------------------------------------------------------------------------

void Garage::startLoading() {
    setActiveRef(loadingPanel, true, *this, "loadingPanel");
    // The switch runs on this timer, not on the bar, and the preload uses the time in between.
    invoke("LoadScene", kLoadSeconds);
    preload_.begin(table_.playScene);
    startCoroutine("LoadingFill");
    click();
}

Routine Garage::LoadingFill() {
    for (;;) {
        co_await wait(kFillStep);
        Slider* bar = required(load, *this, "load");
        // Tested before adding, so a bar exactly at the limit still gets one more step. A missing
        // slider ends the routine too.
        if (!bar || bar->value() > kFillLimit) {
            stopCoroutine("LoadingFill");
            co_return;
        }
        bar->setValue(bar->value() + 1);
    }
}

void Garage::LoadScene() {
    if (preload_.go(table_.playScene)) return;
    // Nothing to go to: a loading panel that stayed up would leave the player stuck behind it.
    stopCoroutine("LoadingFill");
    setActiveRef(loadingPanel, false, *this, "loadingPanel");
    // LoadingFill() adds to whatever value the bar holds, so a new attempt needs it back at the
    // minimum.
    if (Slider* bar = load) bar->setValue(bar->minValue);
    if (alive(unavailableNotice)) {
        unavailableNotice->setActive(true);
        invoke("hideUnavailable", kNoticeSeconds);
    }
}

void Garage::hideUnavailable() {
    if (alive(unavailableNotice)) unavailableNotice->setActive(false);
}

}  // namespace nr
