#pragma once
// Every settings-store key the game uses, declared once with its default and meaning, and the two
// operations the game uses on the store: read an integer (the key's default when missing) and write one
// at once. The game keeps no copy of any value: each use reads the store again.

#include "platform/services/SettingsKey.h"

#include <array>
#include <limits>
#include <string_view>

namespace nr::keys {

/// Name, default, meaning, then the values it may hold (min, max; 0 and up when not given).
using Key = SettingsKey;

inline constexpr int kAny = std::numeric_limits<int>::max();

// Progression.
inline constexpr Key levels{"levels", 0,
                            "highest unlocked story level, 0-based; grows by 1 per win, at most 9", 0, 9};
inline constexpr Key levelsWon{
    "levelsWon", 0, "story levels won at least once, one bit a level (1 = level 0, 2 = level 1, ...)", 0,
    1023};
inline constexpr Key Clevels{
    "Clevels", 0,
    "story level being played, 0-based; index into the per-level lists (10: the tower, "
    "reached only by hand)",
    0, 10};
inline constexpr Key Clevels2{"Clevels2", 0, "rescue-prop level index of ambulance sub-mode 2", 0, 9};
inline constexpr Key Clevels3{"Clevels3", 0, "rescue-prop level index of ambulance sub-mode 3", 0, 9};
inline constexpr Key BikeLevels{"BikeLevels", 0, "progress of the bike family", 0, kAny};
inline constexpr Key fireLevels{"fireLevels", 0, "progress of the fire family", 0, kAny};
inline constexpr Key PreMode{"PreMode", 0, "game family chosen on the family screen", 0, 5};
inline constexpr Key Mode{"Mode", 0, "sub-mode within the ambulance family (1, 2 or 3)", 0, 3};
inline constexpr Key BikeCurrentLevel{"BikeCurrentLevel", 0,
                                      "level index in the bike and fire families (5 to 27)", 0, 27};
// Economy and garages.
inline constexpr Key Coins{"Coins", 0, "coin balance, whole coins, never below 0", 0, kAny};
inline constexpr Key Charactor1{"Charactor1", 0, "robot 1 owned when 1", 0, 1};
inline constexpr Key Charactor2{"Charactor2", 0, "robot 2 owned when 1", 0, 1};
inline constexpr Key Charactor3{"Charactor3", 0, "robot 3 owned when 1", 0, 1};
inline constexpr Key Charactor4{"Charactor4", 0, "robot 4 owned when 1", 0, 1};
inline constexpr Key Car1{"Car1", 0, "vehicle 1 owned when 1", 0, 1};
inline constexpr Key Car2{"Car2", 0, "vehicle 2 owned when 1", 0, 1};
inline constexpr Key Bike1{"Bike1", 0, "bike 1 owned when 1", 0, 1};
inline constexpr Key Bike2{"Bike2", 0, "bike 2 owned when 1", 0, 1};
// The prize wheel, where coins come from.
inline constexpr Key Diamonds{"Diamonds", 0, "diamonds won on the prize wheel, exchanged into coins", 0,
                              kAny};
inline constexpr Key Gems{"Gems", 0, "gems won on the prize wheel, exchanged into coins", 0, kAny};
inline constexpr Key WheelGift{
    "WheelGift", 0, "1 once the prize wheel's one-time gift of coins was given; never reset", 0, 1};
// Settings and presentation.
inline constexpr Key sound{"sound", 0, "1 = sound muted, 0 = sound on", 0, 1};
inline constexpr Key effectno{"effectno", 0, "index of the chosen power effect", 0, kAny};
// The settings screen. Their defaults are how the game played before there was one.
inline constexpr Key masterVolume{"masterVolume", 100,
                                  "volume of every sound, percent (under the sound switch)", 0, 100};
inline constexpr Key musicVolume{"musicVolume", 100, "volume of the music, percent of the master volume", 0,
                                 100};
inline constexpr Key effectsVolume{"effectsVolume", 100,
                                   "volume of the sound effects, percent of the master volume", 0, 100};
inline constexpr Key renderShare{"renderShare",
                                 0,
                                 "3D view resolution, percent of the window's; 0 = automatic (50 to 100 "
                                 "as the frame rate allows)",
                                 50,
                                 100,
                                 true};
inline constexpr Key fullscreen{"fullscreen", 0, "1 = full screen, 0 = in a window", 0, 1};
inline constexpr Key steerSensitivity{"steerSensitivity", 100,
                                      "steering response, percent: the steering keys reach full lock in "
                                      "0.2 s at 100, twice as fast at 200; the stick's curve bends with it",
                                      50, 200};
inline constexpr Key deadZone{"deadZone", 20, "gamepad sticks' dead zone, percent of their travel", 0, 50};
inline constexpr Key touchSize{"touchSize", 100,
                               "size of the on-screen driving and walking controls, percent", 50, 150};
inline constexpr Key touchLeft{
    "touchLeft", 0, "1 = on-screen controls mirrored for the left hand (stick on the right)", 0, 1};

/// The keys of the settings screen (what its DEFAULTS button puts back).
inline constexpr std::array kPlayerSettings{masterVolume, musicVolume, effectsVolume,
                                            renderShare,  fullscreen,  steerSensitivity,
                                            deadZone,     touchSize,   touchLeft};

inline constexpr std::array kAll{levels,        Clevels,     Clevels2,   Clevels3,         BikeLevels,
                                 fireLevels,    PreMode,     Mode,       BikeCurrentLevel, Coins,
                                 Charactor1,    Charactor2,  Charactor3, Charactor4,       Car1,
                                 Car2,          Bike1,       Bike2,      Diamonds,         Gems,
                                 WheelGift,     sound,       effectno,   masterVolume,     musicVolume,
                                 effectsVolume, renderShare, fullscreen, steerSensitivity, deadZone,
                                 touchSize,     touchLeft,   levelsWon};

// Every default is a value the key may hold. The keys of progress and presentation default to 0, what the
// store reads for a key never written, so that a store written by any earlier build reads as it did.
static_assert([] {
    for (const Key& k : kAll) {
        if (!k.allows(k.defaultValue) || k.min > k.max) return false;
        bool screen = false;
        for (const Key& p : kPlayerSettings) screen = screen || p.name == k.name;
        if (!screen && k.defaultValue != 0) return false;
    }
    return true;
}());

/// The value stored under the key (its default when missing).
int read(const Key& key);
/// The same, brought into the key's range (a store edited by hand or damaged may hold anything).
int readInRange(const Key& key);
/// Stores the value under the key at once.
void write(const Key& key, int value);

/// The coin balance as the economy uses it: a negative stored value (a damaged store) counts as 0.
int coinBalance();
/// Adds to (or, negative, takes from) the balance and stores it at once; the result stays within
/// 0..INT_MAX whatever was stored. Returns the new balance.
int addCoins(int amount);

/// Story level `level` (0 to 9) counts as won: it is in `wonBits`, or a later level is unlocked (a win
/// is how a level unlocks the next, so a store from before the won levels were kept still shows them).
constexpr bool levelWon(int level, int unlocked, int wonBits) {
    return level < unlocked || (level >= 0 && level < 10 && (wonBits >> level & 1) != 0);
}

/// Highest unlocked level after winning `wonLevel` while `unlocked` is stored: one more when the won
/// level is the highest unlocked one and that is at most 8.
constexpr int unlockedAfterWin(int wonLevel, int unlocked) {
    return wonLevel == unlocked && unlocked <= 8 ? unlocked + 1 : unlocked;
}

}  // namespace nr::keys
