/*
 * Checks which prop the patient and animal handlers and the bike lists switch on for the level
 * held in the settings. A test stores the keys first, then builds the component with a list of
 * inactive props and puts it live, so the level is in the store before the component first runs.
 * The handlers choose their prop when PickAnimals is called, the bike lists as soon as they are
 * enabled. The result is read back as the index of the active prop, and the number of console
 * warnings tells a clamped level from a valid one.
 */
#include "MissionScene.h"

#include "mission/Animals_Handler.h"
#include "mission/BikeAnimals.h"
#include "mission/BikeCivilians.h"
#include "mission/Patients_Handler.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace nr::test {

// The mission fixture for its quiet console and fresh shared fields; each test builds its own handler.
class Rescue : public MissionTest {
  protected:
    void setKeys(const std::map<std::string, int>& values) {
        for (auto& [k, v] : values) engine->settings().setInt(k, v);
    }
    // The props start inactive, so an active one found later was switched on by the component
    // under test.
    std::vector<SceneObject*> props(SceneObject* parent, int n) {
        std::vector<SceneObject*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(scene().createDetached("Prop" + std::to_string(i), parent));
            out.back()->setActive(false);
        }
        return out;
    }
    /// Index of the one active prop, -1 for none, -2 for several.
    static int shown(const std::vector<SceneObject*>& list) {
        int found = -1;
        // The first active prop stores its index and a further one turns the result into -2, which
        // then stays: props 3 and 5 active give 3, then -2.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->activeSelf()) found = found == -1 ? int(i) : -2;
        return found;
    }
    template <class H>
    H* handler(int propCount = 10) {
        SceneObject* o = scene().createDetached("Handler");
        H* h = o->addComponent<H>();
        h->stretcher = scene().createDetached("Stretcher", o);
        h->stretcher->setActive(false);
        h->animalPickByRobot = props(o, propCount);
        // The stretcher and the list are set before this call, so the handler has them from its
        // first frame.
        scene().goLive({o});
        frames(1);
        return h;
    }
    size_t warnings() const { return countLines(LogLevel::Warning); }
};

TEST_F(Rescue, PatientsHandlerShowsTheLevelsPatientOnlyForStoryLevels) {
    // Level 9 is the last with a patient of its own and 10 the first without; the stretcher
    // appears in both cases.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {9, 9}, {10, -1}, {12, -1}};
    for (auto [level, prop] : cases) {
        setKeys({{"Clevels", level}});
        auto* h = handler<Patients_Handler>();
        EXPECT_EQ(Patients_Handler::instance, h);
        h->PickAnimals();
        EXPECT_TRUE(h->stretcher->activeSelf()) << level;
        EXPECT_EQ(shown(h->animalPickByRobot), prop) << level;
    }
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(Rescue, PatientListShorterThanTheStoryClampsWithAWarning) {
    setKeys({{"Clevels", 8}});
    // Five props end at index 4, so level 8 falls back to the last one.
    auto* h = handler<Patients_Handler>(5);
    h->PickAnimals();
    EXPECT_EQ(shown(h->animalPickByRobot), 4);
    EXPECT_EQ(warnings(), 1u);
}

// One row: the stored keys, and the level they must give, which is also the index of the prop
// shown.
struct FamilyCase {
    std::map<std::string, int> keys;
    int level;
};

TEST_F(Rescue, AnimalsHandlerTakesItsLevelFromTheFamilyKeys) {
    const FamilyCase cases[] = {
        {{{"PreMode", 2}, {"BikeCurrentLevel", 7}, {"Clevels", 3}}, 7},
        {{{"PreMode", 0}, {"BikeCurrentLevel", 5}}, 5},
        {{{"PreMode", 1}, {"Mode", 1}, {"Clevels", 3}, {"BikeCurrentLevel", 7}}, 3},
        {{{"PreMode", 1}, {"Mode", 2}, {"Clevels", 3}}, 0},  // "Clevels2" is never written
        {{{"PreMode", 1}, {"Mode", 2}, {"Clevels2", 6}}, 6},
        {{{"PreMode", 1}, {"Mode", 3}, {"Clevels3", 8}}, 8},
        {{{"PreMode", 1}, {"Mode", 0}, {"Clevels", 3}, {"BikeCurrentLevel", 7}}, 0},
        {{{"PreMode", 1}, {"Mode", 4}, {"Clevels", 3}}, 0},
    };
    for (const FamilyCase& c : cases) {
        // Without the reset, keys written for one row would still be there for the next and could
        // hide a missing one.
        engine->settings().reset();
        setKeys(c.keys);
        auto* h = handler<Animals_Handler>(12);
        EXPECT_EQ(h->currentLevel, c.level);
        h->PickAnimals();
        EXPECT_EQ(shown(h->animalPickByRobot), c.level);
        EXPECT_EQ(Animals_Handler::instance, h);
    }
}

TEST_F(Rescue, AnimalsHandlerHasNoStoryLimit) {
    setKeys({{"PreMode", 3}, {"BikeCurrentLevel", 11}});
    auto* h = handler<Animals_Handler>(28);
    h->PickAnimals();
    EXPECT_EQ(shown(h->animalPickByRobot), 11);
}

TEST_F(Rescue, BikeListsShowTheirLevelsEntryOnEveryEnable) {
    struct Case {
        int level, animal, civilian;
    };
    // The animal index is the level itself, while the civilians list starts over every ten levels
    // from 10 on: 15 and 25 both give 5, and 7 gives none.
    const Case cases[] = {{15, 15, 5}, {25, 25, 5}, {27, 27, 7}, {10, 10, 0}, {20, 20, 0}, {7, 7, -1}};
    for (const Case& c : cases) {
        setKeys({{"BikeCurrentLevel", c.level}});
        SceneObject* o = scene().createDetached("BikeProps");
        // Kept inactive while going live, so the check for -1 below proves that nothing is shown
        // before the enable.
        o->setActive(false);
        auto* a = o->addComponent<BikeAnimals>();
        auto* v = o->addComponent<BikeCivilians>();
        a->animals = props(o, 28);
        v->civilians = props(o, 10);
        scene().goLive({o});
        EXPECT_EQ(shown(a->animals), -1);
        o->setActive(true);
        EXPECT_EQ(a->currentLevel, c.level);
        EXPECT_EQ(v->currentLevel, c.level);
        EXPECT_EQ(shown(a->animals), c.animal) << c.level;
        EXPECT_EQ(shown(v->civilians), c.civilian) << c.level;
    }
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(Rescue, LowestStoredBikeLevelShowsNoCivilians) {
    // The settings store can hold any int; the lowest must not wrap round into a civilians entry.
    setKeys({{"BikeCurrentLevel", std::numeric_limits<int>::min()}});
    SceneObject* o = scene().createDetached("BikeProps");
    auto* v = o->addComponent<BikeCivilians>();
    v->civilians = props(o, 10);
    scene().goLive({o});
    EXPECT_EQ(shown(v->civilians), -1);
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(Rescue, BikeLevelPastTheListClampsWithAWarning) {
    setKeys({{"BikeCurrentLevel", 40}});
    SceneObject* o = scene().createDetached("BikeProps");
    auto* a = o->addComponent<BikeAnimals>();
    a->animals = props(o, 28);
    // This object is already active, so going live is enough to enable the list. Its 28 entries
    // end at index 27, where level 40 is clamped.
    scene().goLive({o});
    EXPECT_EQ(shown(a->animals), 27);
    EXPECT_EQ(warnings(), 1u);
}

}  // namespace nr::test
