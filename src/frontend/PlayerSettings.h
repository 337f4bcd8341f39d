#pragma once
// The settings screen's keys put to work: each goes to what it drives (the sound's volumes, the controls,
// the picture). Every new engine applies them all when it starts; the screen applies a key again when it
// changes it.

#include "core/GameKeys.h"

namespace nr::playerSettings {

/// Reads `key` (one of keys::kPlayerSettings) and hands its value to what it drives; any other key does
/// nothing. Out-of-range stored values are brought into range first.
void apply(const keys::Key& key);
/// Applies every key of the settings screen.
void applyAll();
/// Stores the value (brought into the key's range) and applies it.
void change(const keys::Key& key, int value);

}  // namespace nr::playerSettings
