#pragma once
// What the three garages share (the robots, the vehicles, the bikes): a carousel of models of which one is
// shown, two display states (owned: select button, no lock, no price; locked: buy button, lock, price),
// purchases with coins (the new balance is stored before the ownership key), 3 s notices, and a click
// after every button. They differ only in this table, GarageTable, and in what their select action does:
//
//                           items  back from 0  coin label               enable / first frame / disable
//   Robot_Selected            5       3         " " + balance            holder+model / holder+model / both
//   off Vehicleselect             3       2         balance; " " after       holder+model / model / model off
//                                               buying vehicle 1
//   Bike_Selection            3       2         "$ " + balance           model / - / model off
//
// The index of the item shown is the process-wide field of each class (`c_no`, `b_no`), which the mission
// reads. It is kept inside the model list: a stored or picked index outside it is brought back with one
// console line, and a step that lands while an earlier one still waits is tested again when it runs.

#include "core/GameKeys.h"
#include "frontend/ScenePreload.h"
#include "platform/scene/Component.h"

#include <span>
#include <string_view>
#include <vector>

namespace nr {

class Slider;
class Text;

struct GarageItem {
    /// The ownership key; nullptr for item 0, owned from the start.
    const keys::Key* key;
    int price;
    /// Shown in the price label while the item is locked.
    std::string_view priceText;
    /// Put before the balance in the coin label after this item was bought.
    std::string_view cashAfterPurchase;
};

struct GarageTable {
    /// The class's own names of its holder, buy button, model list and index, for console lines.
    std::string_view holderField, buyField, modelsField, indexField;
    std::span<const GarageItem> items;
    /// Stepping back from item 0 lands here (or on the last model, when the list is shorter).
    int backFromFirst;
    /// A direct pick of an owned item above this index leaves the display as it was.
    int directPickOwnedMax;
    std::string_view nextRoutine, previousRoutine;
    /// Console lines of the steps, followed by the new index.
    std::string_view nextLine, previousLine;
    /// Put before the balance in the coin label on the first frame (and when the garage opens again).
    std::string_view cashOnFirstFrame;
    bool holderOnEnable, holderOnFirstFrame, modelOnFirstFrame, holderOffOnDisable;
    /// The owned state shows the select button only while the alternative select button is hidden.
    bool selectYieldsToTemp;
    /// The scene the select action loads after its wait; empty when it opens a panel instead.
    std::string_view playScene;
};

class Garage : public Behaviour {
  public:
    /// Holder of all the models.
    SceneObject* holder = nullptr;
    SceneObject* buyButton = nullptr;
    /// The models, index = item number.
    std::vector<SceneObject*> models;
    SceneObject* selectButton = nullptr;
    SceneObject* purchasedText = nullptr;
    SceneObject* lowCashText = nullptr;
    SceneObject* lockImage = nullptr;
    Text* cash = nullptr;
    Text* cashRequired = nullptr;
    /// The bike garage's alternative select button (unset elsewhere).
    SceneObject* tempSelectButton = nullptr;
    /// The loading panel and its bar, of the garages whose select action starts the game.
    SceneObject* loadingPanel = nullptr;
    Slider* load = nullptr;
    /// Shown for 3 s in place of the loading panel when this build has no play scene to start.
    SceneObject* unavailableNotice = nullptr;

    static constexpr float kNoticeSeconds = 3;
    static constexpr float kStepWait = 0.001f;
    static constexpr float kLoadSeconds = 8;
    static constexpr float kFillStep = 0.5f;
    static constexpr float kFillLimit = 10;

    void onEnable() override;
    void start() override;
    void onDisable() override;

    /// The next and previous buttons.
    void NextModleBtn();
    void PreviousModleBtn();
    /// The delayed halves of a step, started by name.
    Routine stepForward();
    Routine stepBack();
    /// Shows item `n`'s state and makes it the chosen one; the model shown stays.
    void selectItem(int n);
    /// The buy button: buys the item shown when the balance covers its price.
    void buy();
    /// The display refresh: owned or locked state for the item shown.
    void check();
    /// Hides both notices.
    void textoff();
    /// The select action of the garages that start the game: the loading panel, the play scene 8 s later.
    void startLoading();
    /// Adds 1 to the bar every 0.5 s while it reads at most 10.
    Routine LoadingFill();
    /// Loads the play scene (built in the background since the select action); when the build has none,
    /// the loading panel goes again and the garage stays usable.
    void LoadScene();
    void hideUnavailable();

    /// The item shown (and chosen).
    int index() const { return index_; }
    const GarageTable& table() const { return table_; }
    /// True when the item is owned: item 0, or an item whose key holds 1.
    bool owned(int item) const;
    /// True when every coin-bought robot, vehicle and bike is owned.
    static bool everythingOwned();

  protected:
    Garage(const GarageTable& table, int& index) : table_(table), index_(index) {}

    /// The select button's refresh before the garage's own select action.
    void refreshForSelect();
    /// Plays the audio source of the scene object "ButtonClickSound".
    void click();

  private:
    void showOwned();
    void showLocked(int item);
    void showModel(int i, bool shown);
    void hideAllModels();
    void wrapTo(int i, std::string_view line);
    void writeCash(std::string_view prefix);
    int lastModel() const { return int(models.size()) - 1; }
    void keepIndexInList();

    const GarageTable& table_;
    int& index_;
    ScenePreload preload_;
};

}  // namespace nr
